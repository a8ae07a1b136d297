#pragma once
// What the evaluation reads of and writes into the main window: the switch `LGmitTRG`
// (the study rating "LG_Studie" includes class 1) and `APlatzNrBeimLaden` (the work-place
// position the cover sheet was last filled for). The reports read the current study, its file
// name, the sequence-list settings, the cover-sheet switch, the keyboard and the printing
// rights through it as well; those have answers of their own for an access that does not
// give them (no study, all printing rights).
//
// The main window installs its access while it lives; tests install their own. Without one
// `LGmitTRG` is on (its default) and the position is not kept anywhere.
#include <QString>
#include <cstdint>

class tAAListSettings;
class tTastatur;
class tZeitstudie;

class tEvaluationAccess {
 public:
  virtual ~tEvaluationAccess() = default;
  virtual bool GetLGmitTRG() const = 0;
  virtual void SetAPlatzNrBeimLaden(uint16_t pos) = 0;
  // The main window's fields the reports read; none are owned by the caller.
  virtual tZeitstudie* GetZeitstudie() const { return nullptr; }
  virtual QString GetDateiname() const { return {}; }
  virtual tAAListSettings* GetAAListSettings() const { return nullptr; }
  virtual bool GetAutoUpdateDeckblatt() const { return false; }
  // The work-place position the cover sheet was last filled for (0: none).
  virtual uint16_t GetAPlatzNrBeimLaden() const { return 0; }
  virtual tTastatur* GetTastatur() const { return nullptr; }
  // The printing rights (`Druckrechte`, evaluation/druckrechte.h); all 18 by default.
  virtual uint32_t GetDruckrechte() const { return 0x3FFFF; }
  // The overview setting `LVBLK`: the chart preview opens with the pie chart (default on).
  virtual bool GetLVBLK() const { return true; }
  virtual void SetLVBLK(bool /*on*/) {}
};

// Installs the access (not owned); nullptr removes it.
void SetEvaluationAccess(tEvaluationAccess* access);
tEvaluationAccess* EvaluationAccess();

// The answers of the installed access, or the fallbacks above.
bool EvaluationLGmitTRG();
void EvaluationSetAPlatzNrBeimLaden(uint16_t pos);
// `LVBLK` of the installed access; without one a value of this module (initially on).
bool EvaluationLVBLK();
void EvaluationSetLVBLK(bool on);
