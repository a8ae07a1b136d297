/*
 * Reads catalogue text files into lists of code and text entries and looks entries up by code.
 * ReadKatalogLines splits a file into lines, decoding a leading part of each line as Windows text
 * and the rest as DOS text. LoadFromFile takes a line's first two characters as the code and the
 * text from its fourth character on, trimmed of spaces and middle dots. compare orders entries by
 * code or text in Windows code-page bytes; search finds a code by a linear scan, which GetCodeText
 * and GetTextZuCode build on.
 */
#include "masterdata/grundliste.h"

#include <QFile>
#include <QStringList>

#include "base/text/codepage.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "masterdata/stammapp.h"

namespace {

constexpr QChar kMittelpunkt(0x00B7);
constexpr int kMaxZeile = 255;
constexpr char kDateiende = 26;

const tGrundtext* AsGrundtext(const void* key) { return static_cast<const tGrundtext*>(key); }

// Ordinal comparison of the Windows code-page bytes, as short strings compare.
int CompareBytes(const QString& a, const QString& b) {
  const QByteArray x = UnicodeToAnsi(a);
  const QByteArray y = UnicodeToAnsi(b);
  const int c = x.compare(y);
  // QByteArray::compare may return any magnitude; this narrows it to -1, 0 or 1.
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

}  // namespace

QString TrimKatalogText(const QString& s) {
  int from = 0;
  int to = static_cast<int>(s.size());
  while (from < to && (s[from] == u' ' || s[from] == kMittelpunkt)) ++from;
  while (to > from && (s[to - 1] == u' ' || s[to - 1] == kMittelpunkt)) --to;
  // " ·AB· " becomes "AB"; a dot or space between other characters, as in "A·B", stays.
  return s.mid(from, to - from);
}

bool ReadKatalogLines(const QString& fileName, int rawPrefix, QStringList& lines, bool& readOk) {
  lines.clear();
  readOk = true;
  QFile f(fileName);
  // A file that cannot be opened gives false, no lines and readOk true; a later read error gives
  // true with readOk false and whatever was read.
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray all = f.readAll();
  readOk = f.error() == QFileDevice::NoError;
  // Text files of the earlier system end at their first end-of-file byte (26, Ctrl-Z).
  if (const qsizetype eof = all.indexOf(kDateiende); eof >= 0) all.truncate(eof);
  if (all.isEmpty()) return true;
  QList<QByteArray> raw = all.split('\n');
  // A final line end closes the last line and starts none.
  if (raw.last().isEmpty()) raw.removeLast();
  for (QByteArray line : raw) {
    if (line.endsWith('\r')) line.chop(1);
    line.truncate(kMaxZeile);
    // The first rawPrefix bytes are decoded as Windows text and the rest as DOS text; a line
    // shorter than the prefix is decoded entirely as Windows text.
    const int keep = std::min<int>(rawPrefix, static_cast<int>(line.size()));
    lines << AnsiToUnicode(line.left(keep)) + OemToUnicode(line.mid(keep));
  }
  return true;
}

// ---------------------------------------------------------------- tGrundtext

tGrundtext::tGrundtext(const QString& code, const QString& text) {
  // The qualified call runs tGrundtext's own SetCode, which keeps only the first two characters.
  tGrundtext::SetCode(code);
  Text = text;
}

void tGrundtext::SetCode(const QString& code) { Code = code.left(2); }

QString tGrundtext::GetCodeAnzeige() const {
  QString shown;
  // Without an application object the short form is shown.
  if (StammApp() && StammApp()->GetLongCodes())
    ConvertCode2ToCode4(Code, shown);
  else
    ConvertCode4ToCode2(Code, shown);
  return shown;
}

// ---------------------------------------------------------------- tGrundListe

tGrundtext* tGrundListe::GetItem(int n) const {
  // Positions run from 1; any other position gives nullptr.
  if (n < 1 || n > Count()) return nullptr;
  return static_cast<tGrundtext*>(At(n - 1));
}

void tGrundListe::LoadFromFile(const QString& fileName, bool leereCodes, bool& ok) {
  FreeAll();
  ok = true;
  // A missing file leaves the list empty with ok true and shows no message.
  if (!QFile::exists(fileName)) return;
  const bool longCodes = StammApp() && StammApp()->GetLongCodes();
  // Only non-EFG lists use the packed long codes, whose first three raw bytes stay Windows text.
  const bool packed = longCodes && IstEFG == 0;
  QStringList lines;
  bool readOk = true;
  if (!ReadKatalogLines(fileName, packed ? 3 : 0, lines, readOk)) {
    ok = false;
    ShowError(GetLanguageText(IstEFG ? 994 : 992) + QStringLiteral("\r") + fileName + GetLanguageText(993));
    return;
  }
  for (const QString& line : lines) {
    const QString first = line.left(2);
    // In packed lists a code of two middle dots is kept even though it trims to empty.
    const bool keepDots = packed && first == QStringLiteral("\u00B7\u00B7");
    if (TrimKatalogText(first).isEmpty() && !leereCodes && !keepDots) continue;
    // EFG codes are trimmed; other codes keep their spaces, since IndexOfCode compares codes
    // exactly.
    const QString code = IstEFG ? TrimKatalogText(first) : first;
    // The character at index 2 separates the code from the text.
    const QString text = TrimKatalogText(line.mid(3));
    if (Count() >= kMaxCollectionSize) break;  // the list is full; the rest is not read
    if (packed)
      Insert(std::unique_ptr<tStreamable>(std::make_unique<tGrundtextAV4>(code, text)));
    else
      Insert(std::unique_ptr<tStreamable>(std::make_unique<tGrundtext>(code, text)));
  }
  // A read error is reported only after the lines that were read have been loaded.
  if (!readOk) {
    ok = false;
    ShowError(GetLanguageText(987) + QStringLiteral("\r") + fileName);
  }
}

int tGrundListe::compare(const Key& a, const Key& b) const {
  switch (Sortierung) {
    case 1:
      return CompareBytes(UpperCaseGerman(AsGrundtext(a)->Code), UpperCaseGerman(AsGrundtext(b)->Code));
    case 2:
      return CompareBytes(UpperCaseGerman(AsGrundtext(a)->Text), UpperCaseGerman(AsGrundtext(b)->Text));
    default:
      return -1;
  }
}

int tEFGListe::compare(const Key& a, const Key& b) const {
  // EFG lists sort by code without upper-casing it first.
  if (Sortierung == 1) return CompareBytes(AsGrundtext(a)->Code, AsGrundtext(b)->Code);
  return tGrundListe::compare(a, b);
}

int tGrundListe::IndexOfCode(const QString& code) const {
  // Exact, case-sensitive match; the first entry with the code wins.
  for (int i = 0; i < Count(); ++i)
    if (static_cast<const tGrundtext*>(At(i))->Code == code) return i;
  return -1;
}

bool tGrundListe::search(const Key& probe, int& index) const {
  index = IndexOfCode(AsGrundtext(probe)->Code);
  if (index >= 0) return true;
  // Not found gives Count and false; the scan does not rely on the sort order.
  index = Count();
  return false;
}

QString tGrundListe::GetEntryText(int n, int width) const {
  const tGrundtext* e = GetItem(n);
  if (!e) return QString(std::max(width, 0), u' ');
  // Code "A", text "Bohren" and width 8 give "A  Bohre"; a width of 3 or less gives only the code
  // and a space.
  QString s = e->Code.leftJustified(2, u' ') + u' ';
  if (width > 3) s += e->Text.leftJustified(width - 3, u' ', true);
  return s;
}

QString tGrundListe::GetCodeText(const QString& code, int width) const {
  const QString c = TrimKatalogText(code);
  if (c.isEmpty()) return QString(std::max(width, 0), u' ');
  // The probe's code is cut to two characters, so "ABC" looks up "AB".
  const tGrundtext probe(c, QString());
  int index = 0;
  if (!search(&probe, index)) return QString(std::max(width, 0), u' ');
  // search's index counts from 0, GetEntryText's from 1.
  return GetEntryText(index + 1, width);
}

void tGrundListe::GetTextZuCode(const QString& code, QString& text) const {
  text.clear();
  const QString c = TrimKatalogText(code);
  if (c.isEmpty()) return;
  const tGrundtext probe(c, QString());
  int index = 0;
  // An unknown code leaves the text empty.
  if (search(&probe, index)) text = GetItem(index + 1)->Text;
}
