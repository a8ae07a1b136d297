#pragma once
// What the readers of the old text formats share: the file, the study, the quiet flag, the
// messages, number lines with their ranges, the scrambled numbers of V files, and the parts
// that both formats fill the same way (description lines, remarks, sequence texts).
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <limits>

class tTextDatei;
class tZeitstudie;
class tAPlatz;

class tTextStudieLeser {
 public:
  tTextStudieLeser(tTextDatei& datei, tZeitstudie& studie, bool quiet, bool vDatei)
      : Datei(datei), Studie(studie), Quiet(quiet), VDatei(vDatei) {}

  // Error boxes (none when quiet): a text, a language text, two language texts on two lines.
  void Meldung(const QString& text) const;
  void Meldung(int nr) const;
  void Meldung(int nr1, int nr2) const;

  // A line holding one whole number in min..max, read as a text file reads numbers; a
  // missing, malformed or out-of-range number is an input error.
  bool Zahl(int64_t& value, int64_t min, int64_t max);
  // A count: 0 .. 2^31 - 1.
  bool Anzahl(int64_t& value) { return Zahl(value, 0, std::numeric_limits<int32_t>::max()); }
  // Whole numbers on the current line (without ending it); min..max as above.
  bool ZahlInZeile(int64_t& value, int64_t min, int64_t max);

  // One line holding a marked number, unscrambled in a V file. A number that cannot be read
  // or lies outside min..max clears ok and gives 0; it never wraps.
  void ReadVZahl(uint8_t key, int64_t& value, bool& ok, int64_t min = std::numeric_limits<int32_t>::min(),
                 int64_t max = std::numeric_limits<int32_t>::max());
  void ReadVReal(uint8_t key, long double& value, bool& ok);

  // Appends a description line: trailing blanks and middle dots (250) removed, converted,
  // then CR LF.
  void BeschreibungsZeile(const QByteArray& zeile);
  // Reads the remarks (count, then one line each; blank ones become "(  n)"). Text 1217 on
  // an input error.
  bool LeseBemerkungen();
  // One fixed-field line of sequence text nr (the fields are read, EFG values are not).
  struct tAblaufZeile {
    QByteArray Kurz1, Zeitart, Kurz2, Text;
    std::array<QByteArray, 6> EFG;
  };
  bool LeseAblaufZeile(tAblaufZeile& zeile);
  // The text into the study's own sequence texts (replaced or inserted).
  void SetzeAblauftext(uint16_t nr, const tAblaufZeile& zeile);
  // The study's work place 1 (added when missing).
  tAPlatz& APlatz1();

  tTextDatei& Datei;
  tZeitstudie& Studie;
  const bool Quiet;
  const bool VDatei;
};
