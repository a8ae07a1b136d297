/*
 * Implements the standard-text entries and their list. Entries are parsed from fixed-column text
 * lines and streamed as fixed-width short strings. Each entry can fetch its remark from an open
 * Btrieve file by the key built from code, number and addition. The list reads a whole file anew
 * on every load, stops at the collection limit and orders entries by the code-page bytes of their
 * keys.
 */
#include "masterdata/standardliste.h"

#include <QFile>
#include <QStringList>

#include "base/text/codepage.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/numbertexts.h"
#include "base/stream/tvstream.h"
#include "dataengine/btrvoperations.h"
#include "masterdata/grundliste.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"

namespace {

// A short string of fixed width: length byte and `width` bytes, in the stream's code page.
void WriteFixedStr(tTVStream& s, const QString& value, int width) {
  QByteArray b = UnicodeToAnsi(value).left(width);
  if (s.ConvertOem) b = AnsiToOemCopy(b);
  // The record is always width + 1 bytes, with unused bytes zero; "AB" at width 3 gives length 2,
  // 'A', 'B', 0.
  QByteArray out(width + 1, '\0');
  out[0] = static_cast<char>(b.size());
  for (int i = 0; i < b.size(); ++i) out[i + 1] = b[i];
  s.WriteBytes(out);
}

QString ReadFixedStr(tTVStream& s, int width) {
  const QByteArray raw = s.ReadBytes(width + 1);
  if (raw.size() != width + 1) return {};
  // A short read gives an empty string, and a length byte larger than the width is cut to the
  // width.
  const int len = std::min<int>(static_cast<uint8_t>(raw[0]), width);
  QByteArray b = raw.mid(1, len);
  if (s.ConvertOem) b = OemToAnsiCopy(b);
  return AnsiToUnicode(b);
}

bool LongCodesOn() { return StammApp() && StammApp()->GetLongCodes(); }

}  // namespace

// ---------------------------------------------------------------- tStandardtext

tStandardtext::tStandardtext(const QString& avCode, const QString& nummer, const QString& zusatz,
                             const QString& text, const std::array<QString, 6>& efg, QChar art,
                             std::unique_ptr<tStdBemerkung> bemerkung)
    : AVCode(avCode.left(2)),
      Nummer(nummer.left(3)),
      Zusatz(zusatz.left(2)),
      Text(TrimKatalogText(text)),
      Art(art),
      Bemerkung(std::move(bemerkung)) {
  // Each of the six influence-factor codes is cut to 2 characters.
  for (size_t i = 0; i < EFG.size(); ++i) EFG[i] = efg[i].left(2);
}

tStandardtext::tStandardtext(LoadingTag t) : tStreamable(t) {}

tStandardtext::~tStandardtext() = default;

void tStandardtext::Store(tTVStream& s) const {
  WriteFixedStr(s, AVCode, 2);
  WriteFixedStr(s, Nummer, 3);
  WriteFixedStr(s, Zusatz, 2);
  s.WriteStr(Text);
  for (const QString& e : EFG) WriteFixedStr(s, e, 2);
  const QByteArray art = UnicodeToAnsi(QString(Art));
  // Art is one code-page byte, 0 when it has no code-page form.
  s.WriteU8(art.isEmpty() ? 0 : static_cast<uint8_t>(art[0]));
}

void tStandardtext::Load(tTVStream& s) {
  AVCode = ReadFixedStr(s, 2);
  Nummer = ReadFixedStr(s, 3);
  Zusatz = ReadFixedStr(s, 2);
  Text = s.ReadStr();
  for (QString& e : EFG) e = ReadFixedStr(s, 2);
  const QString art = AnsiToUnicode(QByteArray(1, static_cast<char>(s.ReadU8())));
  Art = art.isEmpty() ? QChar() : art[0];
}

QString tStandardtext::GetKey() const { return BuildStdBemerkungKey(AVCode + Nummer + Zusatz); }

void tStandardtext::GetNummerText(QString& text) const {
  if (LongCodesOn()) {
    QString code4;
    ConvertCode2ToCode4(AVCode, code4);
    // For AVCode bytes 101 and 102, Nummer "7" and Zusatz "a" the text is "0102" + "7  " + "a".
    text = code4 + Nummer.leftJustified(3, u' ') + Zusatz;
  } else {
    QString checked;
    // The converted value is discarded; the call runs only for its check.
    ConvertCode4ToCode2(AVCode, checked);  // offers the mode switch for a packed code
    text = AVCode + u' ' + Nummer.leftJustified(3, u' ') + u' ' + Zusatz;
  }
}

QString tStandardtext::GetNummerText() const {
  QString text;
  GetNummerText(text);
  return text;
}

void tStandardtext::LoadBemerkung(void* bemDatei) {
  Bemerkung.reset();
  // Error reports are switched off before the lookup.
  BtrvErrorReports = false;
  const QString key = GetKey();
  tStdBemerkung probe(key);
  std::array<uint8_t, 8> keyBuf{};
  // The first 8 bytes of a record built for the key form the search key.
  std::copy_n(probe.Satz().begin(), keyBuf.size(), keyBuf.begin());
  BtrvGetKeyEqual(bemDatei, keyBuf.data(), static_cast<uint16_t>(keyBuf.size()), 0);
  if (!BtrvOk()) return;
  auto remark = std::make_unique<tStdBemerkung>(key);
  int result = 0;
  remark->Read(bemDatei, result);
  if (result != 0) {
    QString number;
    IntToStrWidth(result, 4, number);
    ShowError(GetLanguageText(391) + u' ' + number + GetLanguageText(911) + u' ' + key);
    return;
  }
  Bemerkung = std::move(remark);
}

std::unique_ptr<tStandardtext> CopyStandardtext(const tStandardtext* entry) {
  if (!entry) return nullptr;
  std::unique_ptr<tStdBemerkung> remark;
  if (entry->Bemerkung) {
    // The remark is copied through its key and its text.
    remark = std::make_unique<tStdBemerkung>(entry->Bemerkung->GetKey());
    remark->SetText(entry->Bemerkung->GetText());
  }
  auto copy = std::make_unique<tStandardtext>(entry->AVCode, entry->Nummer, entry->Zusatz, entry->Text, entry->EFG,
                                              entry->Art, std::move(remark));
  return copy;
}

// ---------------------------------------------------------------- tStandardliste

std::unique_ptr<tStandardtext> ParseStandardtextZeile(const QString& line) {
  std::array<QString, 6> efg;
  // The six codes sit two characters wide, starting at column 62 and three columns apart.
  for (int i = 0; i < 6; ++i) efg[i] = TrimKatalogText(line.mid(62 + 3 * i, 2));
  QChar art = line.size() >= 81 ? line[80] : QChar(u'P');
  // Only A, H, P and X are kept; a short line or any other letter gives P.
  if (art != u'A' && art != u'H' && art != u'P' && art != u'X') art = u'P';
  // The code is in columns 0-1, the number in 3-5, the addition in 7-8 and the text in 10-60.
  return std::make_unique<tStandardtext>(line.left(2), TrimKatalogText(line.mid(3, 3)),
                                         TrimKatalogText(line.mid(7, 2)), TrimKatalogText(line.mid(10, 51)), efg,
                                         art, nullptr);
}

tStandardtext* tStandardliste::GetItem(int n) const {
  if (n < 1 || n > Count()) return nullptr;
  return static_cast<tStandardtext*>(At(n - 1));
}

tStandardtext* tStandardliste::Find(const QString& nummer, const QString& zusatz) const {
  const QString n = TrimKatalogText(nummer);
  for (int i = 1; i <= Count(); ++i) {
    tStandardtext* t = GetItem(i);
    // The addition must match exactly; only the number is compared trimmed.
    if (t->Zusatz == zusatz && TrimKatalogText(t->Nummer) == n) return t;
  }
  return nullptr;
}

void tStandardliste::LoadFromFile(const QString& fileName, bool& ok) {
  FreeAll();
  ok = true;
  if (!QFile::exists(fileName)) return;
  QStringList lines;
  bool readOk = true;
  if (!ReadKatalogLines(fileName, LongCodesOn() ? 3 : 0, lines, readOk)) {
    ok = false;
    ShowError(GetLanguageText(997) + u' ' + fileName + GetLanguageText(993));
    return;
  }
  for (const QString& line : lines) {
    // Once the list is full, the remaining lines are not read.
    if (Count() >= kMaxCollectionSize) break;  // the list is full; the rest is not read
    Insert(std::unique_ptr<tStreamable>(ParseStandardtextZeile(line)));
  }
  // Lines read before a read error stay in the list.
  if (!readOk) {
    ok = false;
    ShowError(GetLanguageText(987) + QStringLiteral("\r") + fileName);
  }
}

int tStandardliste::compare(const Key& a, const Key& b) const {
  const QByteArray ka = UnicodeToAnsi(static_cast<const tStandardtext*>(a)->GetKey());
  const QByteArray kb = UnicodeToAnsi(static_cast<const tStandardtext*>(b)->GetKey());
  // Equal keys also give -1, so the result is never 0.
  return ka.compare(kb) > 0 ? 1 : -1;
}
