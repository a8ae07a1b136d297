#pragma once
// The list printout of the sequence sections: a caption part at the top of each list page and
// one row part per printed section, with the columns chosen in the main window's sequence-list
// settings (22 columns of fixed widths; the text column 4 takes the rest of the width).
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/printing/canvas.h"

class tAAListSettings;
class tAblaufabschnitt;
class tAblauftext;
class tAPlatz;
class tPrinting;
class tZeitstudie;

class TAAListPart {
 public:
  // Settings and study are the main window's unless given.
  TAAListPart(int32_t y, uint16_t timeUnit, tPrinting* printJob, const tAAListSettings* settings = nullptr,
              tZeitstudie* studie = nullptr);
  virtual ~TAAListPart() = default;
  virtual int32_t GetHeight() = 0;
  // The common drawing state.
  virtual void Draw();

  // The table width: the client width with column 4, else the chosen columns' width.
  int32_t GetTabellenBreite() const;
  bool IsSpalte(int col) const;
  // The width of a column as printed (column 4: the text column).
  int32_t GetSpaltenBreite(int col) const;
  QString UnitText() const;  // "[<unit name>]"

  int32_t Y;
  tPrinting* PrintJob;
  int32_t TextBreite = 250;
  uint16_t Einheit;
  platform::tRect Zelle{};
  const tAAListSettings* Settings;
  tZeitstudie* Studie;
};

class TALPartCaption : public TAAListPart {
 public:
  using TAAListPart::TAAListPart;
  int32_t GetHeight() override { return 135; }
  void Draw() override;
  // The caption rows of a column ("-" stands for the dotted line of column 4).
  QStringList GetCaption(int col) const;
};

class tALPartAA : public TAAListPart {
 public:
  tALPartAA(int rowNo, uint16_t timeUnit, tPrinting* printJob, int32_t y, float totalSZ, float totalEZ,
            int sectionPos, const tAAListSettings* settings = nullptr, tZeitstudie* studie = nullptr);
  int32_t GetHeight() override { return Zeilen * 45; }
  void Draw() override;

  // The three parts of a code: its first `laenge` characters, the middle, its last two.
  static void SplitCode(const QString& code, int laenge, QString& a, QString& b, QString& c);

  tAPlatz* APlatz = nullptr;
  tAblaufabschnitt* Abschnitt = nullptr;
  const tAblauftext* Ablauftext = nullptr;
  int Zeilen = 1;
  QStringList TextZeilen;
  QStringList BemerkungZeilen;
  int ZeilenNr;
  int AbschnittPos;
  float SummeSZ;
  float SummeEZ;

 private:
  QString Inhalt(int col, bool& zahl);
};
