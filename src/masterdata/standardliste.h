#pragma once
// The standard texts of a work method: one text file per work method in the master-data
// folder ("standard.t" + code, or "stan" + four-character code + ".dat"), one standard text
// per line in fixed columns, in the DOS code page. Each text can carry its standard remark,
// read on demand from "bemerk.dat".
#include <QString>
#include <array>
#include <memory>

#include "base/collections/collection.h"

#include "masterdata/stdbemerkung.h"

class tStandardtext : public tStreamable {
 public:
  // Codes are cut to their widths, the text is trimmed; takes the remark.
  tStandardtext(const QString& avCode, const QString& nummer, const QString& zusatz, const QString& text,
                const std::array<QString, 6>& efg, QChar art, std::unique_ptr<tStdBemerkung> bemerkung);
  explicit tStandardtext(LoadingTag t);
  ~tStandardtext() override;

  // AVCode (length byte + 2), Nummer (length byte + 3), Zusatz (length byte + 2), Text (short
  // string), six EFG codes (length byte + 2 each), Art (1 byte); no class id, no remark.
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void GetText(QString& text) const { text = Text; }
  // The remark key of AVCode + Nummer + Zusatz.
  QString GetKey() const;
  // Two-character mode: AVCode, blank, Nummer padded to 3, blank, Zusatz (the code is
  // checked first). Four-character mode: the four-character code, Nummer padded to 3,
  // Zusatz, without blanks.
  void GetNummerText(QString& text) const;
  QString GetNummerText() const;
  // Reads the remark from the open remark file; without a record of the key the text stays
  // without remark. A failed read is shown (texts 391 and 911) and leaves no remark.
  void LoadBemerkung(void* bemDatei);

  QString AVCode;
  QString Nummer;
  QString Zusatz;
  QString Text;
  std::array<QString, 6> EFG;
  QChar Art = u'P';
  std::unique_ptr<tStdBemerkung> Bemerkung;
};

// A copy with the same values and, when the entry has a remark, a copy of the remark;
// nullptr for nullptr.
std::unique_ptr<tStandardtext> CopyStandardtext(const tStandardtext* entry);

class tStandardliste : public tCollection {
 public:
  tStandardliste(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}

  // Entry n, 1-based; nullptr for 0 or beyond the count.
  tStandardtext* GetItem(int n) const;
  // The first entry with exactly this addition and the same trimmed number.
  tStandardtext* Find(const QString& nummer, const QString& zusatz) const;
  // Empties the list and reads the file, every line in file order. A missing file is no
  // error; open and read failures are shown and give Ok false. Never raises.
  void LoadFromFile(const QString& fileName, bool& ok);
  // By GetKey: 1 when a's key is greater, else -1.
  int compare(const Key& a, const Key& b) const override;
};

// The standard text of one line of a standard-text file.
std::unique_ptr<tStandardtext> ParseStandardtextZeile(const QString& line);
