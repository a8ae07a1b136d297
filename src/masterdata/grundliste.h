#pragma once
// The two catalogues of the master-data folder: the work methods ("standard.kat") and the
// influence factors ("efg.kat"). Each line of such a file is a 2-byte stored code, a
// separator and a text, in the DOS code page; the lists hold them in memory, in file order.
// Codes are the stored 2-byte catalogue codes (see katalogcode.h); in the four-character
// code mode the work-method codes are packed bytes and are read without code-page conversion.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"

// One catalogue entry: a code of at most 2 characters and its text. Never stored.
class tGrundtext : public tStreamable {
 public:
  tGrundtext(const QString& code, const QString& text);

  // Keeps the first 2 characters.
  virtual void SetCode(const QString& code);
  const QString& GetCode() const { return Code; }
  const QString& GetText() const { return Text; }
  void SetText(const QString& text) { Text = text; }
  // The code as the user sees it: the four-character form in the four-character mode, else
  // the code itself (checked, so that a packed code offers the mode switch).
  QString GetCodeAnzeige() const;

  QString Code;
  QString Text;
};

// A work method read in the four-character code mode.
class tGrundtextAV4 : public tGrundtext {
 public:
  using tGrundtext::tGrundtext;
};

class tGrundListe : public tCollection {
 public:
  tGrundListe(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}

  // Entry n, 1-based; nullptr for 0 or beyond the count.
  tGrundtext* GetItem(int n) const;

  // Empties the list and reads the catalogue file. A missing file is no error (Ok true, the
  // list stays empty). Open and read failures are shown and give Ok false; what was read
  // stays. Lines with a blank code are skipped unless `leereCodes`. Never raises.
  void LoadFromFile(const QString& fileName, bool leereCodes, bool& ok);

  // Sortierung 0: always -1; 1: by code; 2: by text (both German upper case, then as strings).
  int compare(const Key& a, const Key& b) const override;
  // The first entry whose code equals the probe's code exactly; else false and index = Count.
  bool search(const Key& probe, int& index) const override;

  // The code padded to 2, a blank and, for a width above 3, the text padded or cut to
  // width - 3; width blanks for an invalid n.
  QString GetEntryText(int n, int width) const;
  // The entry text of the trimmed code; width blanks for an empty or unknown code.
  QString GetCodeText(const QString& code, int width) const;
  // The text of the entry with the trimmed code; empty for an empty or unknown code.
  void GetTextZuCode(const QString& code, QString& text) const;

  uint8_t Sortierung = 0;
  uint8_t IstEFG = 0;

 protected:
  // The index of the entry with exactly this code, -1 when none.
  int IndexOfCode(const QString& code) const;
};

class tAVListe : public tGrundListe {
 public:
  tAVListe(int aLimit, int aDelta) : tGrundListe(aLimit, aDelta) { IstEFG = 0; }
};

class tEFGListe : public tGrundListe {
 public:
  tEFGListe(int aLimit, int aDelta) : tGrundListe(aLimit, aDelta) { IstEFG = 1; }
  // As the catalogue, but codes are compared without upper-casing.
  int compare(const Key& a, const Key& b) const override;
};

// Blanks and middle dots (character 183) removed at both ends.
QString TrimKatalogText(const QString& s);

// The lines of a text file in the DOS code page, each cut to 255 characters; in the
// four-character mode `rawPrefix` leading bytes of every line are taken without conversion
// (they hold packed code bytes). The text ends at the first end-of-file byte (26). False when
// the file cannot be opened or read.
bool ReadKatalogLines(const QString& fileName, int rawPrefix, QStringList& lines, bool& readOk);
