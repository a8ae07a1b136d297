#pragma once
// The choices of the time-study report: one member per control of the print dialog that the
// report reads, named as the control, with the dialog's defaults. The report document and its
// pages hold a pointer to one object and read it when they are drawn, so a rebuild from the
// preview always sees the current choices; the dialog keeps the object in step with its
// controls.
#include <QImage>
#include <cstdint>

#include "dataengine/formprint/formularprinting.h"
#include "reports/aaparts.h"
#include "reports/erfassbogenprinting.h"

class tVersionInfos;

struct tReportChoices {
  tReportChoices();

  // Section check boxes.
  bool CBoxDeckblatt = false;
  bool CBoxFormular = false;
  bool CBoxErfassbogen = false;
  bool CBoxBemerkungsseite = false;
  bool CBoxStartEndTime = false;
  bool CBoxErgebnisse = false;
  bool CBoxAbschnitte = false;
  bool CBoxChronologie = false;
  bool CBoxZAAnteil = false;
  bool CBoxVerteilzeit = false;
  bool CBoxZuszeit = false;
  bool CBoxKen = false;
  bool CBoxAendProto = false;
  bool CBoxUrprotokoll = false;
  bool CBoxAblauftexte = true;
  bool CBoxTextliste = false;

  // Options of the sections.
  bool CBoxRotateErfassbogen = false;
  bool CBoxAAAll = true;
  bool CBoxAAList = true;
  int RGrpOrder = 0;         // 0 by progress times, 1 by sequence numbers
  uint16_t Zeiteinheit = 0;  // CBoxZE: unit number of the sequence-section printouts
  bool CBoxBasicTimesOnly = false;
  int RGrpMitUB = 0;    // 0 with interruptions, 1 without
  int RGrpMPOrder = 0;  // 0 by time, 1 by section number
  bool CBoxMPBem = false;
  bool CBoxMPNr = false;  // running number within the section; only without interruptions
  bool CBoxTextlisteBemerkungen = false;
  int Balkenfeld = 20;          // bar count of the time-kind chart (1 .. the bar limit)
  float KreissegFeld = 5.0f;    // smallest time-kind share in percent
  int RGrpNZ = 1;               // 0 with NZ times, 1 without
  int RGrpVerteilzeit = 0;      // 0 Zp computed, 1 Zp agreed
  bool CBoxKennzahlen = true;
  bool CBoxZAAnalyse = true;
  int RGrpOrientation = 0;      // 0 portrait, 1 landscape

  // The data-entry sheet section: the information record (filled when the dialog is made) and the
  // device settings of section "DlgErfassbogen" (read when printing starts).
  tErfassbogenInfo ErfassbogenInfo;
  bool ErfassbogenLogo = true;      // Logo
  bool ErfassbogenZeitart = false;  // Zeitart
  int Erfassung1 = 0;               // device family
  int Erfassung2 = 0;               // ZENTRALOG layout
  int Erfassung3 = 0;               // TRAXPAD layout

  // The forms section: the dialog's form-version selections (not owned; nullptr: no form is
  // chosen) and the main window's check of form-field values (empty: every value passes).
  tVersionInfos* VersionInfos = nullptr;
  tCheckFieldValueEvent CheckFormField;

  // The sequence-section print options record (every column, both average-and-sum flags).
  tAAPrintingOptions AAPrintingOptions;

  // The cover sheet's three bitmaps (LoadBitmaps fills them at print time).
  QImage BmpArbeitsgegenstand;
  QImage BmpMensch;
  QImage BmpBetriebsmittel;

  bool MitNZ() const { return RGrpNZ == 0; }
  bool MitUnterbrechungen() const { return RGrpMitUB == 0; }
  // The three bitmaps from the program's resources.
  void LoadBitmaps();
  void FreeBitmaps();
};

// One of the report's bitmap resources ("ARBEITSGEGENSTAND", "MENSCH", "BETRIEBSMITTEL");
// a null image for any other name.
QImage LoadReportBitmap(const QString& name);

// True when the printer prints in colour: more than 2 colours, or -1, which the platform
// reports for devices with more than 256.
bool PrinterHasColors(int numColors);
