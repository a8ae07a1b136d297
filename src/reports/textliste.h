#pragma once
// The sequence-text list pages: one row per sequence text (number, code, description, section
// number, its three time kinds, workers, reference quantity), optionally followed by the standard
// remark of its code, read through the page's own read-only handle of the remark file.
#include <QString>
#include <cstdint>

#include "masterdata/stdbemerkung.h"
#include "printing/printingex.h"

class tAblauftext;

class tPageTextliste : public tPrintingPageEx {
 public:
  // Raises "Die Seitenbreite ist nicht ausreichend (Textliste)." (tPageTextListeEx.Create) for a
  // client width below 1210. With remarks the remark file is opened read-only.
  tPageTextliste(tPrintingEx* owner, bool mitBemerkungen, int32_t pageNo);
  ~tPageTextliste() override;
  // Heading "Textliste", no subheading, the page header, then the rows.
  void Draw() override;

  bool MitBemerkungen;
  int32_t BeschreibungBreite;  // client width - 1110, at least 100
  tBemerkungDatei BemDatei{};
  int BemStatus = sbOk + 1;  // sbOk while the file is open
};

class tPartTextliste : public tPrintingPart {
 public:
  // Placed at X 0 below the page's parts. Raises "Ungültige Druckseiteninstanz." or "Ungültige
  // Ablauftextinstanz." (tPartTextliste.Create); a remark that exists but cannot be read raises
  // "Fehler (%D) beim Lesen der Bemerkung zu "%S".".
  tPartTextliste(tPageTextliste* page, int position, bool ersteAufSeite, const tAblauftext* text);
  int32_t GetWidth() override;
  int32_t GetHeight() override { return Zeilen * 60; }
  void Draw() override;

  tPageTextliste* Seite;
  const tAblauftext* Ablauftext;
  QString StdBemerkung;
  bool HatBemerkung = false;
  int Zeilen = 1;
  bool ErsteAufSeite;
  int Position;
};
