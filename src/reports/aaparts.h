#pragma once
// The blocks of the complete sequence-section printout: a header per section
// (tPartOverview), its statistical values (tPartAA) and blocks of at most ten of its
// measuring points (tPartMP). The report places them one below the other; each block is
// 1600 wide and starts at x 0 of the page body. Coordinates in 0.1 mm.
#include <QString>
#include <cstdint>
#include <functional>
#include <set>

#include "platform/printing/canvas.h"

class tAblaufabschnitt;
class tAblauftext;
class tAPlatz;
class tPrinting;
class tZeitstudie;

enum tAAPrintingAAOption : uint8_t {
  aaoEZ,
  aaoSZ,
  aaoSZBZMAK,
  aaoTrTe,
  aaoLG,
  aaoBZM,
  aaoAK,
  aaoN,
  aaoNStrich,
  aaoVB,
  aaoEpsilon,
  aaoVarianz,
  aaoStdAbw,
  aaoVarKoeff,
  aaoEFG,
};
inline constexpr int kAAPrintingAAOptionCount = 15;

enum tAAPrintingMPOption : uint8_t { mpoMP, mpoLG, mpoEZ, mpoFZ, mpoBZM, mpoAK, mpoKen };
inline constexpr int kAAPrintingMPOptionCount = 7;

using tAAPrintingAAOptions = std::set<tAAPrintingAAOption>;
using tAAPrintingMPOptions = std::set<tAAPrintingMPOption>;

// Caption texts; a value outside the enumeration raises "Ungültige Option "%S".".
QString GetAAPrintingAAOptionStr(int option, bool kurz);
QString GetAAPrintingMPOptionStr(int option, bool kurz);

// The class of a section's time kind in its work place's group (0 without).
uint8_t AbschnittZAKlasse(tAPlatz* ap, tAblaufabschnitt* a);
// Sum mode of a section: the mode word of the study's basic values is 2, or it is 0 and the
// class is none of 4, 5, 9, 10, 14.
bool AbschnittSummenModus(tZeitstudie* studie, tAPlatz* ap, tAblaufabschnitt* a);

// The sequence-section print options.
struct tAAPrintingOptions {
  bool EZMittelUndSumme = false;  // single time as average and sum
  bool SZMittelUndSumme = false;  // target time as average and sum
  tAAPrintingAAOptions AAOptionen;
  tAAPrintingMPOptions MPOptionen;
};

// Base of the blocks: the current work place of the study and its section at the 1-based
// position; text routines in the label and value fonts.
class TPart {
 public:
  // The study is the main window's current study unless one is given.
  TPart(int32_t y, tPrinting* printJob, int sectionPos, tZeitstudie* studie = nullptr);
  virtual ~TPart() = default;
  virtual int32_t GetHeight() = 0;
  // The common drawing state; subclasses call it first.
  virtual void Draw();

  tZeitstudie* Studie;
  tAPlatz* APlatz = nullptr;
  tAblaufabschnitt* Abschnitt = nullptr;
  int32_t WertFont = 35;
  int32_t LabelFont = 25;
  platform::tRect Zelle{};
  tPrinting* PrintJob;
  int32_t Y;
  int AbschnittPos;

 protected:
  void SetFontHeight(int32_t h);
  void LabelLeft(const QString& text);
  void LabelRight(const QString& text);
  void WertLeft(const QString& text);
  // Cell texts through the document's cell routines.
  void CellLeft(const platform::tRect& r, int indent, const QString& text);
  void CellRight(const platform::tRect& r, int indent, const QString& text);
  // The class of the section's time kind in the work place's group (0 without).
  uint8_t GetZAKlasse() const;
  // Sum mode: the statistics of the section hold sums.
  bool IsSummenModus() const;
};

// The header of a section: position, numbers, time kind, the sequence text with its code,
// the study's remark of the section, then the standard remark of the text's code and the
// section's own remark. A continuation shows "Fortsetzung" and leaves both remarks out.
class tPartOverview : public TPart {
 public:
  // `bemerkungDatei`: the open standard-remark file (its position block), nullptr when
  // none is open.
  tPartOverview(int32_t y, tPrinting* printJob, bool continuation, int sectionPos, void* bemerkungDatei = nullptr,
                tZeitstudie* studie = nullptr);
  int32_t GetHeight() override;
  void Draw() override;

  const tAblauftext* Ablauftext = nullptr;
  QString StdBemerkung;  // at most 4002 bytes of text
  bool Fortsetzung;

 private:
  QString EigeneBemerkung() const;
  int TextZeilen();
  int BemerkungZeilen(const QString& text);
};

// The section's values in columns of 410.
class tPartAA : public TPart {
 public:
  tPartAA(int32_t y, uint16_t timeUnit, const tAAPrintingOptions& options, tPrinting* printJob, int sectionPos,
          tZeitstudie* studie = nullptr);
  // The height of a block for the options before any block exists.
  static int32_t GetHeight(const tAAPrintingOptions& options);
  // Number of values (EFG not counted); 19 or more raises "Ungültige Werteanzahl.".
  static int GetLineCount(const tAAPrintingOptions& options);
  static int GetRowCount(const tAAPrintingOptions& options);
  int32_t GetHeight() override { return GetHeight(Optionen); }
  void Draw() override;

  tAAPrintingOptions Optionen;
  uint16_t Einheit;
  // The catalogue text of an influence-factor code (width 100); the master data's catalogue
  // unless replaced.
  std::function<QString(const QString&)> EFGCodeText;
};

// At most ten measuring points of the section from `firstIndex` on, one row per option.
class tPartMP : public TPart {
 public:
  // An empty option set raises "Ungültige Meßpunktoptionen.".
  tPartMP(tPrinting* printJob, const tAAPrintingMPOptions& options, int firstIndex, int sectionPos, int32_t y,
          tZeitstudie* studie = nullptr);
  static int32_t GetHeight(const tAAPrintingMPOptions& options);
  int32_t GetHeight() override { return GetHeight(Optionen); }
  void Draw() override;

  int ErsterIndex;
  tAAPrintingMPOptions Optionen;
};
