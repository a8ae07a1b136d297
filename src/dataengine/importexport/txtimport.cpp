/*
 * Reads one text-file record per container into data objects, as laid down by an import form
 * version. A container's Import runs its columns in order and then steps over the line break. Each
 * column reads its text through ReadColumn, which reads delimited, enclosed or fixed-length
 * columns from a tColumnSource. The source buffers the stream and maps each byte to a character
 * through a code-page table shared by all columns. Field columns convert the text and hand it to
 * the data object, while empty columns only move the stream past their text. Check methods gather
 * one message per problem, and Store and Load keep a layout in which an attribute set decides
 * which values follow.
 */
#include "dataengine/importexport/txtimport.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/decimalseparator.h"
#include "base/text/delphiformat.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/subclassinfos.h"

namespace {
// Store writes this layout byte, and Load refuses any larger one with a read error.
constexpr uint8_t kImportLayout = 2;
const QString kInvalidStream = QStringLiteral("Ungültiger Dateistream.");

// The character of each file byte under a character set (the Windows code page, or the DOS
// code page for character sets other than 0); rebuilt when the code-page variant changes.
const std::array<QChar, 256>& ByteTable(uint8_t charSet) {
  // A variant of -1 can never match, so the first call always builds both tables.
  struct Tables {
    int variant = -1;
    std::array<QChar, 256> ansi{}, oem{};
  };
  // One pair of tables serves all callers, and the mutex keeps two threads from building it at the
  // same time.
  static Tables tables;
  static std::mutex lock;
  std::lock_guard guard(lock);
  // The tables are rebuilt only when the DOS code-page variant differs from the one they were
  // built for.
  if (tables.variant != OemCodePageVariant()) {
    for (int b = 0; b < 256; ++b) {
      const QByteArray one(1, static_cast<char>(b));
      const QString a = AnsiToUnicode(one);
      const QString o = AnsiToUnicode(OemToAnsiCopy(one));
      // A byte that converts to no character reads as '?', so each of the 256 entries holds
      // exactly one character.
      tables.ansi[b] = a.isEmpty() ? QChar(u'?') : a[0];
      tables.oem[b] = o.isEmpty() ? QChar(u'?') : o[0];
    }
    tables.variant = OemCodePageVariant();
  }
  // Only kCharSetAnsi selects the Windows table, and every other character set reads through the
  // DOS table.
  return charSet == kCharSetAnsi ? tables.ansi : tables.oem;
}

// The bytes of one column: read from the stream in blocks that grow from small to 64 KiB and
// never reach beyond the end of the file; Finish puts the stream's position behind what the
// column used.
class tColumnSource {
 public:
  // The source starts at the stream's current position and knows the file size, so it never asks
  // for bytes past the end.
  tColumnSource(tTVStream& stream, uint8_t charSet)
      : stream_(stream), table_(ByteTable(charSet)) {
    pos_ = stream.GetPosition();
    size_ = stream.GetSize();
    // Puts the stream back at the start position after the size has been asked.
    stream.SetPosition(pos_);
    // physical_ is where the stream really stands, while pos_ is how far the column has consumed;
    // they differ once a block has been read ahead.
    physical_ = pos_;
  }

  // The next byte's character; false at the end of the file or after a failed read.
  bool Next(QChar& c) {
    if (index_ >= buffer_.size() && !Refill()) return false;
    // Each byte becomes exactly one character, so character counts and byte counts of the same
    // text are equal, which Back relies on.
    c = table_[static_cast<uint8_t>(buffer_[index_++])];
    ++pos_;
    return true;
  }

  // Up to count bytes at once (fewer at the end of the file).
  QByteArray Take(int64_t count) {
    QByteArray out;
    // The request is cut to what is left in the file: with 5 bytes left, Take(8) returns at most
    // 5, and callers compare the size to detect the end.
    const int64_t left = std::max<int64_t>(0, size_ - pos_);
    const int64_t n = std::min(count, left);
    out.reserve(static_cast<qsizetype>(n));
    while (out.size() < n) {
      // A failed refill (stream error or nothing read) ends the loop early with a shorter result.
      if (index_ >= buffer_.size() && !Refill()) break;
      const qsizetype k = std::min<qsizetype>(buffer_.size() - index_, static_cast<qsizetype>(n - out.size()));
      out.append(buffer_.constData() + index_, k);
      index_ += k;
      pos_ += k;
    }
    return out;
  }

  QString Characters(const QByteArray& bytes) const {
    QString s;
    s.reserve(bytes.size());
    for (char b : bytes) s += table_[static_cast<uint8_t>(b)];
    return s;
  }

  // Moves the logical position back (within what was read).
  void Back(int64_t n) {
    // n must not exceed index_, meaning the bytes must still be in the buffer, including the up to
    // 16 kept from the previous block.
    pos_ -= n;
    index_ -= n;
  }

  // The stream's position to the logical position; answers the stream status.
  int16_t Finish() {
    // The stream is moved only when read-ahead left it somewhere else, so the next column starts
    // right after what this one used.
    if (physical_ != pos_) {
      stream_.SetPosition(pos_);
      physical_ = pos_;
    }
    // Dropping the buffer makes any later read start again from the stream's real position.
    buffer_.clear();
    index_ = 0;
    return stream_.GetStatus();
  }

  // Reading past the end is a read error of the stream.
  int16_t EndError() {
    Finish();
    // Running out of bytes is reported as a read error even when the stream itself did not fail,
    // so callers always get a non-zero status.
    if (stream_.GetStatus() == 0) stream_.SetError(streamstatus::ReadError, 0);
    return stream_.GetStatus();
  }

 private:
  bool Refill() {
    // An earlier error or the end of the file stops reading without touching the stream.
    if (stream_.GetStatus() != 0) return false;
    const int64_t left = size_ - physical_;
    if (left <= 0) return false;
    // Block sizes double on each refill: the first read asks for 64 bytes, then 128, 256, up to
    // 65536, each cut to what is left in the file.
    block_ = std::min<int64_t>(block_ * 2, 65536);
    const int32_t n = static_cast<int32_t>(std::min(block_, left));
    // Keep the bytes already used in this column so that Back can step over a block edge.
    const qsizetype keep = std::min<qsizetype>(index_, 16);
    QByteArray next = buffer_.right(keep);
    const qsizetype old = next.size();
    next.resize(old + n);
    const int32_t got = stream_.Read(next.data() + old, n);
    // A read of zero or fewer bytes leaves the buffer as it was and reports no more data.
    if (got <= 0) return false;
    next.resize(old + got);
    physical_ += got;
    buffer_ = std::move(next);
    // The cursor starts at the new bytes, behind the kept tail.
    index_ = old;
    return true;
  }

  tTVStream& stream_;
  const std::array<QChar, 256>& table_;
  int64_t pos_ = 0, size_ = 0, physical_ = 0;
  int64_t block_ = 32;
  QByteArray buffer_;
  qsizetype index_ = 0;
};

// The texts of one column kind: the data column names itself, the empty column does not.
struct tColumnTexts {
  // Empty selects the message texts of the empty column, which has no name.
  bool Empty = false;
  QString Name;
  QString File;
};

// Both messages carry the stream status and the file name, and only the data column's message adds
// its name.
[[noreturn]] void RaiseReadError(const tColumnTexts& t, int16_t status) {
  if (t.Empty)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Lesen der Leerspalte in Datei \"%S\"."),
                                 {static_cast<int>(status), t.File}));
  throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Lesen der Spalte \"%S\" in Datei \"%S\"."),
                               {static_cast<int>(status), t.Name, t.File}));
}

// Reads up to the separator, which is consumed, or up to the line break, which is left in the
// stream for the container to skip. Example with separator ";" and quote a double quote: for
// "a;b";x, the first quote enters state 1, the inner ";" is ignored, the second quote sets state
// 2, and the next ";" returns the text with its quotes, which the field column removes later.
QString ReadDelimited(tTVStream& stream, const tTxtImportVersion& v, const tColumnTexts& texts) {
  if (v.Separator.isEmpty())
    throw Exception(QStringLiteral("Es wurde kein Trennzeichen für die Schnittstelle definiert."));
  tColumnSource src(stream, v.CharSet);
  const QString& sep = v.Separator;
  const QString& quote = v.Quote;
  const QString& lineBreak = v.LineBreak;
  // A quote of size 0 turns quote handling off.
  const qsizetype q = quote.size();
  QString t;
  int state = 0;  // 0 outside quotes, 1 inside, 2 after the closing quote
  for (;;) {
    QChar c;
    if (!src.Next(c)) {
      // The end of the file ends a column that has begun, unless a quote is still open.
      if (t.isEmpty() || state == 1) RaiseReadError(texts, src.EndError());
      if (const int16_t st = src.Finish()) RaiseReadError(texts, st);
      return t;
    }
    t += c;
    bool skipSeparator = false;
    if (q > 0) {
      // Only a text that begins exactly with the quote opens quoted mode; that character is not
      // tested against the separator, so a quote equal to the separator still opens the quote.
      if (state == 0 && t.size() == q && t == quote) {
        state = 1;
        skipSeparator = true;
      } else if (state == 1 && t.size() >= 2 * q && t.endsWith(quote)) {
        state = 2;
      }
    }
    // Inside quotes the separator is part of the text.
    if (!skipSeparator && state != 1 && t.endsWith(sep)) {
      t.chop(sep.size());
      if (const int16_t st = src.Finish()) RaiseReadError(texts, st);
      return t;
    }
    // The line break ends the column even inside quotes.
    if (!lineBreak.isEmpty() && t.endsWith(lineBreak)) {
      t.chop(lineBreak.size());
      // Stepping back over the line break leaves the stream in front of it, and the container's
      // Import then steps over it.
      src.Back(lineBreak.size());
      if (src.Finish() != 0)
        throw Exception(DelphiFormat(QStringLiteral("Fehler beim Positionieren des Dateizeigers in Datei \"%S\"."),
                                     {v.FileName}));
      return t;
    }
  }
}

// Reads a column that must start with start and runs up to end, neither of which is returned. Both
// must be non-empty.
QString ReadEnclosed(tTVStream& stream, const tTxtImportVersion& v, const QString& start,
                     const QString& end, const tColumnTexts& texts) {
  if (start.isEmpty() || end.isEmpty()) {
    if (texts.Empty) throw Exception(QStringLiteral("Ungültige Start-/Endzeichen für Leerspalte."));
    throw Exception(DelphiFormat(QStringLiteral("Ungültige Start-/Endzeichen für Spalte \"%S\"."), {texts.Name}));
  }
  tColumnSource src(stream, v.CharSet);
  // The start characters are read as bytes, one per character, so start.size() bytes are enough to
  // compare.
  QByteArray head = src.Take(start.size());
  if (head.size() < start.size()) RaiseReadError(texts, src.EndError());
  // The comparison stops at a zero byte, so a start text cut by a zero does not match a longer
  // start.
  if (const qsizetype zero = head.indexOf('\0'); zero >= 0) head.truncate(zero);
  if (src.Characters(head) != start) {
    // The stream is left behind the start bytes that failed to match.
    src.Finish();
    if (texts.Empty)
      throw Exception(DelphiFormat(QStringLiteral("Die Startzeichen \"%S\" für die Leerspalte wurden nicht gefunden."),
                                   {start}));
    throw Exception(DelphiFormat(QStringLiteral("Die Startzeichen \"%S\" für die Spalte \"%S\" wurden nicht gefunden."),
                                 {start, texts.Name}));
  }
  QString value, partial;
  for (;;) {
    QChar c;
    if (!src.Next(c)) RaiseReadError(texts, src.EndError());
    value += c;
    // partial holds the recent characters that still occur within end. Example with end "]]": for
    // a]], the "a" clears partial, the first "]" is kept, and the second makes "]]", so the value
    // a]] loses its last two characters and becomes "a".
    const QString candidate = partial + c;
    if (candidate == end) {
      value.chop(end.size());
      if (const int16_t st = src.Finish()) RaiseReadError(texts, st);
      return value;
    }
    if (end.contains(candidate)) partial = candidate;
    else partial.clear();
  }
}

// Reads exactly length bytes, stops the text at the first zero byte and drops trailing spaces.
// Example with length 6: "ab    " gives "ab", and "ab\0cd " also gives "ab".
QString ReadFixed(tTVStream& stream, const tTxtImportVersion& v, int32_t length,
                  const tColumnTexts& texts) {
  // A negative length is refused like a length of 0.
  if (length <= 0) {
    if (texts.Empty) throw Exception(QStringLiteral("Ungültige Länge für Leerspalte."));
    throw Exception(DelphiFormat(QStringLiteral("Ungültige Länge für Spalte \"%S\"."), {texts.Name}));
  }
  tColumnSource src(stream, v.CharSet);
  QByteArray bytes = src.Take(length);
  // A file that ends within the column is a read error, not a short value.
  if (bytes.size() < length) RaiseReadError(texts, src.EndError());
  // The stream is positioned behind all length bytes before the text is trimmed, so trimming never
  // changes where the next column starts.
  if (const int16_t st = src.Finish()) RaiseReadError(texts, st);
  if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
  qsizetype n = bytes.size();
  while (n > 0 && bytes[n - 1] == ' ') --n;
  bytes.truncate(n);
  return src.Characters(bytes);
}

// Chooses the reader by the column's length option; an unknown option raises a message that gives
// its number.
QString ReadColumn(tTVStream& stream, const tTxtImportVersion& v, uint8_t option,
                   const QString& start, const QString& end, int32_t length,
                   const tColumnTexts& texts) {
  switch (option) {
    case kImportDelimited:
      return ReadDelimited(stream, v, texts);
    case kImportEnclosed:
      return ReadEnclosed(stream, v, start, end, texts);
    case kImportFixed:
      return ReadFixed(stream, v, length, texts);
    default:
      if (texts.Empty)
        throw Exception(DelphiFormat(QStringLiteral("Ungültige Längenoption (%D) für Leerspalte."),
                                     {static_cast<int>(option)}));
      throw Exception(DelphiFormat(QStringLiteral("Ungültige Längenoption (%D) für Spalte \"%S\"."),
                                   {static_cast<int>(option), texts.Name}));
  }
}

// Adds the messages for one length option and answers whether the column can be read that way.
// Enclosed columns may add two messages, one each for start and end. An unknown option is raised
// as a developer error naming routine.
bool CheckImportOption(uint8_t option, int32_t length, const QString& start, const QString& end,
                       bool haveSeparator, bool empty, const QString& name, QStringList* messages,
                       const QString& routine) {
  // empty chooses the empty-column text, and otherwise the column text gets the name.
  auto line = [&](const char* emptyText, const char* columnText) {
    AddMessage(messages, empty ? QString::fromUtf8(emptyText)
                               : DelphiFormat(QString::fromUtf8(columnText), {name}));
  };
  switch (option) {
    case kImportDelimited:
      if (haveSeparator) return true;
      line("Ungültige Längenoption für Leerspalte. Für die Schnittstelle wurde kein Trennzeichen definiert.",
           "Ungültige Längenoption für Spalte \"%S\". Für die Schnittstelle wurde kein Trennzeichen definiert.");
      return false;
    case kImportEnclosed: {
      bool ok = true;
      if (start.isEmpty()) {
        line("Ungültige Startzeichen für Leerspalte.", "Ungültige Startzeichen für Spalte \"%S\".");
        ok = false;
      }
      if (end.isEmpty()) {
        line("Ungültige Endzeichen für Leerspalte.", "Ungültige Endzeichen für Spalte \"%S\".");
        ok = false;
      }
      return ok;
    }
    case kImportFixed:
      if (length > 0) return true;
      line("Ungültige Länge für Leerspalte. Die Spaltenlänge muß größer als 0 sein.",
           "Ungültige Länge für Spalte \"%S\". Die Spaltenlänge muß größer als 0 sein.");
      return false;
    default:
      throw EDevException(DelphiFormat(QStringLiteral("Ungütltige Spaltenlängenoption (%D)"),
                                       {static_cast<int>(option)}),
                          routine);
  }
}

// The decimal handling of floating numbers and durations: a decimal sign of the file becomes
// the system separator; without one, the separator goes in front of the last `decimals`
// digits.
QString ApplyImportDecimals(const QString& text, const QString& decimalSign, int decimals) {
  // The target separator is the system decimal separator, for example ','.
  const QString system(DecimalSeparator());
  // With a decimal sign in the file, only its first occurrence is replaced. With decimals 0 and no
  // sign, the text stays unchanged.
  if (!decimalSign.isEmpty() || decimals == 0) {
    if (decimalSign.isEmpty() || decimalSign == system) return text;
    QString r = text;
    const qsizetype i = r.indexOf(decimalSign);
    if (i >= 0) r.replace(i, decimalSign.size(), system);
    return r;
  }
  // A negative number of decimals or an empty text leaves the text unchanged.
  if (decimals < 0 || text.isEmpty()) return text;
  // Digits after a sign; a text shorter than its decimals gets leading zeros ("5" with two
  // decimals is 0.05).
  const qsizetype signLen = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
  QString digits = text.mid(signLen);
  // Example with system separator ',': "-5" with two decimals has the digits "5", which are padded
  // to "005" and become "0,05", giving "-0,05"; "1234" gives "12,34".
  if (digits.size() <= decimals) digits = QString(decimals + 1 - digits.size(), u'0') + digits;
  digits.insert(digits.size() - decimals, system);
  return text.left(signLen) + digits;
}

}  // namespace

// ------------------------------------------------------------------ tTxtImportVersion

void tTxtImportVersion::Store(tTVStream& s) const {
  // The order of these writes is the order in which Load reads them back.
  tFormularVersion::Store(s);
  s.WriteU8(kImportLayout);
  StoreSettings(s);
  s.WriteU8(Flag2);
  StoreSubstitutions(s);
}

void tTxtImportVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  // A layout newer than kImportLayout sets a read error, with the layout as its detail, and loads
  // nothing more.
  const uint8_t layout = s.ReadU8();
  if (layout > kImportLayout) {
    s.SetError(streamstatus::ReadError, layout);
    return;
  }
  // Layout 0 has no settings and no Flag2, so those members keep their current values.
  if (layout >= 1) {
    LoadSettings(s);
    Flag2 = s.ReadU8();
  }
  // LoadSubstitutions is told whether the layout reached 2.
  LoadSubstitutions(s, layout >= 2);
}

// ------------------------------------------------------------------ tTxtImportObject

tTxtImportVersion* tTxtImportObject::ImportVersion() const {
  // The answer is null when the object has no version or its version is not an import version, and
  // callers check for this.
  return dynamic_cast<tTxtImportVersion*>(Version);
}

// The base accepts every object and imports nothing; containers and columns override both.
bool tTxtImportObject::Check(QStringList*) { return true; }
void tTxtImportObject::Import(tStreamable*, tTVStream*, int32_t) {}

// ------------------------------------------------------------------ tTxtImportContainer

tTxtImportContainer::~tTxtImportContainer() = default;

// Load reads the level, the columns and RecordId in this same order.
void tTxtImportContainer::Store(tTVStream& s) const {
  StoreLevelAndColumns(s);
  s.WriteStr(RecordId);
}

void tTxtImportContainer::Load(tTVStream& s) {
  LoadLevelAndColumns(s);
  RecordId = s.ReadStr();
}

bool tTxtImportContainer::Check(QStringList* messages) {
  // A container without columns is refused with a message naming its level.
  if (!Columns || Columns->Count() == 0) {
    AddMessage(messages, DelphiFormat(QStringLiteral("Für die Ebene \"%S\" wurden keine Spalten definiert."),
                                      {GetLevelName()}));
    return false;
  }
  bool ok = true;
  // Every column is checked even after a failure, so all messages are collected in one pass.
  for (int i = 0; i < Columns->Count(); ++i)
    if (tTxtImportObject* c = ColumnAt(i))
      if (!c->Check(messages)) ok = false;
  return ok;
}

void tTxtImportContainer::Import(tStreamable* dataObject, tTVStream* stream, int32_t level) {
  if (!stream) throw EDevException(kInvalidStream, QStringLiteral("tTxtImportContainer.Import"));
  // Columns are read strictly in their stored order, each one starting where the previous one left
  // the stream.
  for (int i = 0; Columns && i < Columns->Count(); ++i)
    if (tTxtImportObject* c = ColumnAt(i)) c->Import(dataObject, stream, level);
  tTxtImportVersion* v = ImportVersion();
  // Without an import version the line break is empty, and nothing is skipped.
  const QString lineBreak = v ? v->LineBreak : QString();
  // The line break is passed over without comparing it.
  const int64_t pos = stream->GetPosition();
  // Steps over as many bytes as the line break has characters, but only while the position is
  // before the end of the file.
  if (pos < stream->GetSize()) stream->SetPosition(pos + lineBreak.size());
  else stream->SetPosition(pos);
  // An error from reading a column or from this positioning is reported with its status and the
  // file name.
  if (const int16_t st = stream->GetStatus())
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Setzen des Dateizeigers in Datei \"%S\"."),
                                 {static_cast<int>(st), v ? v->FileName : QString()}));
}

// ------------------------------------------------------------------ tTxtImportEmpty

void tTxtImportEmpty::GetAttributeSet(tAttributeSet& set) const {
  // The empty column has only these four attributes, and Store uses them as the set it can write.
  set = MakeAttributeSet({formattr::ImportLengthOption, formattr::ImportStartChars,
                          formattr::ImportEndChars, formattr::ImportColumnLength});
}

void tTxtImportEmpty::Store(tTVStream& s) const {
  tAttributeSet has;
  GetAttributeSet(has);
  // storedSet_ decides which of the available attributes are written; each value follows in the
  // order Load expects.
  const tAttributeSet set = storedSet_.ToWrite(has);
  WriteAttributeSet(s, set);
  if (set.Contains(formattr::ImportLengthOption)) s.WriteU8(LengthOption);
  if (set.Contains(formattr::ImportStartChars)) s.WriteLongStr(Start);
  if (set.Contains(formattr::ImportEndChars)) s.WriteLongStr(End);
  if (set.Contains(formattr::ImportColumnLength)) s.WriteI32(Length);
}

void tTxtImportEmpty::Load(tTVStream& s) {
  storedSet_.Load(s);
  const tAttributeSet& set = storedSet_.Read;
  // A missing length option reads as 0 and a missing length as 10, while Start and End keep their
  // current values.
  LengthOption = set.Contains(formattr::ImportLengthOption) ? s.ReadU8() : 0;
  if (set.Contains(formattr::ImportStartChars)) Start = s.ReadLongStr();
  if (set.Contains(formattr::ImportEndChars)) End = s.ReadLongStr();
  Length = set.Contains(formattr::ImportColumnLength) ? s.ReadI32() : 10;
}

// Copies only the requested attributes and answers whether any was copied.
bool tTxtImportEmpty::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = false;
  if (set.Contains(formattr::ImportLengthOption)) rec.ImportLengthOption = LengthOption, any = true;
  if (set.Contains(formattr::ImportStartChars)) rec.StartChars = Start, any = true;
  if (set.Contains(formattr::ImportEndChars)) rec.EndChars = End, any = true;
  if (set.Contains(formattr::ImportColumnLength)) rec.ColumnLength = Length, any = true;
  return any;
}

bool tTxtImportEmpty::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  {
    tAttributeSet has;
    GetAttributeSet(has);
    // Records the requested attributes in storedSet_, which later decides what Store writes.
    storedSet_.Note(set, has);
  }
  bool changed = false;
  // Assigns only differing values, so the answer tells whether anything really changed.
  auto take = [&changed](auto& field, const auto& value) {
    if (field != value) field = value, changed = true;
  };
  if (set.Contains(formattr::ImportLengthOption)) take(LengthOption, rec.ImportLengthOption);
  if (set.Contains(formattr::ImportStartChars)) take(Start, rec.StartChars);
  if (set.Contains(formattr::ImportEndChars)) take(End, rec.EndChars);
  if (set.Contains(formattr::ImportColumnLength)) take(Length, rec.ColumnLength);
  return changed;
}

bool tTxtImportEmpty::Check(QStringList* messages) {
  tTxtImportVersion* v = ImportVersion();
  // The empty column counts as delimited-capable only when a version with a separator exists, and
  // passing true makes the messages use the empty-column texts.
  return CheckImportOption(LengthOption, Length, Start, End, v && !v->Separator.isEmpty(), true, {},
                           messages, QStringLiteral("tTxtImportEmpty.Check"));
}

// The text that is read is discarded, so the empty column only moves the stream past its part of
// the record.
void tTxtImportEmpty::Import(tStreamable*, tTVStream* stream, int32_t) {
  if (!stream) throw EDevException(kInvalidStream, QStringLiteral("tTxtImportEmpty.Import"));
  tTxtImportVersion* v = ImportVersion();
  if (!v) throw EDevException(QStringLiteral("Ungültige Formularversion."), QStringLiteral("tTxtImportEmpty.Import"));
  tColumnTexts texts{true, {}, v->FileName};
  ReadColumn(*stream, *v, LengthOption, Start, End, Length, texts);
}

// ------------------------------------------------------------------ tTxtImportField

tTxtImportField::tTxtImportField(tFormularVersion* version) : tTxtFieldColumnOf(version) {}
tTxtImportField::tTxtImportField(LoadingTag t) : tTxtFieldColumnOf(t) {}
tTxtImportField::~tTxtImportField() = default;

void tTxtImportField::GetDialogAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::ImportLengthOption, formattr::ImportStartChars,
                          formattr::ImportEndChars, formattr::ImportColumnLength});
  IncludeBooleanTexts(set);
}

// StoreHead writes the attribute set and the path data and answers the set, which decides the
// values that follow; Load reads them in the same order.
void tTxtImportField::Store(tTVStream& s) const {
  const tAttributeSet set = StoreHead(s);
  if (set.Contains(formattr::ImportLengthOption)) s.WriteU8(LengthOption);
  if (set.Contains(formattr::ImportStartChars)) s.WriteStr(Start);
  if (set.Contains(formattr::ImportEndChars)) s.WriteStr(End);
  if (set.Contains(formattr::ImportColumnLength)) s.WriteI32(Length);
  if (set.Contains(formattr::TrueText)) s.WriteLongStr(TrueText);
  if (set.Contains(formattr::FalseText)) s.WriteLongStr(FalseText);
}

void tTxtImportField::Load(tTVStream& s) {
  const tAttributeSet& set = LoadHead(s);
  LengthOption = set.Contains(formattr::ImportLengthOption) ? s.ReadU8() : 0;
  if (set.Contains(formattr::ImportStartChars)) Start = s.ReadStr();
  if (set.Contains(formattr::ImportEndChars)) End = s.ReadStr();
  // Without a stored length the default comes from the field attributes and the path.
  Length = set.Contains(formattr::ImportColumnLength) ? s.ReadI32()
                                                       : DefaultColumnLength(FieldAttributes.get(), Path.get());
  if (set.Contains(formattr::TrueText)) TrueText = s.ReadLongStr();
  if (set.Contains(formattr::FalseText)) FalseText = s.ReadLongStr();
}

// Gives the field's caption, or its name when the caption is empty, and an empty text without a
// path or class field.
QString tTxtImportField::GetName() const {
  tBasicClassField* f = Path ? Path->GetClassField() : nullptr;
  if (!f) return {};
  const QString caption = f->GetCaption();
  return caption.isEmpty() ? f->GetName() : caption;
}

bool tTxtImportField::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = false;
  // The path is handed out only when one exists.
  if (set.Contains(formattr::FieldPath) && Path) rec.FieldPath = Path.get(), any = true;
  if (set.Contains(formattr::ImportLengthOption)) rec.ImportLengthOption = LengthOption, any = true;
  if (set.Contains(formattr::ImportStartChars)) rec.StartChars = Start, any = true;
  if (set.Contains(formattr::ImportEndChars)) rec.EndChars = End, any = true;
  if (set.Contains(formattr::ImportColumnLength)) rec.ColumnLength = Length, any = true;
  if (set.Contains(formattr::TrueText)) rec.TrueText = TrueText, any = true;
  if (set.Contains(formattr::FalseText)) rec.FalseText = FalseText, any = true;
  return any;
}

bool tTxtImportField::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  NoteChanged(set);
  bool changed = false;
  auto take = [&changed](auto& field, const auto& value) {
    if (field != value) field = value, changed = true;
  };
  // Setting the path always counts as a change, even when the same path is passed.
  if (set.Contains(formattr::FieldPath)) {
    TakePath(rec.FieldPath, QStringLiteral("tTxtImportField.SetAttributes"));
    changed = true;
  }
  if (set.Contains(formattr::ImportLengthOption)) take(LengthOption, rec.ImportLengthOption);
  // Start and End are cut to 255 characters here, and Store writes them with WriteStr.
  if (set.Contains(formattr::ImportStartChars)) take(Start, rec.StartChars.left(255));
  if (set.Contains(formattr::ImportEndChars)) take(End, rec.EndChars.left(255));
  if (set.Contains(formattr::ImportColumnLength)) take(Length, rec.ColumnLength);
  if (set.Contains(formattr::TrueText)) take(TrueText, rec.TrueText);
  if (set.Contains(formattr::FalseText)) take(FalseText, rec.FalseText);
  return changed;
}

bool tTxtImportField::Check(QStringList* messages) {
  const QString name = GetName();
  bool ok = CheckField(messages, name);
  tTxtImportVersion* v = ImportVersion();
  // Both checks always run, so a field problem and a length-option problem are reported together.
  if (!CheckImportOption(LengthOption, Length, Start, End, v && !v->Separator.isEmpty(), false, name,
                         messages, QStringLiteral("tTxtImportField.Check")))
    ok = false;
  return ok;
}

// Reads the column, prepares the text and stores it in the field at path level level. The order of
// the preparation steps matters: controls are trimmed on the right first, then substitutions and
// decimal handling run, and only then are the quotes removed. Any failure raises an exception
// before the data object is touched.
void tTxtImportField::Import(tStreamable* dataObject, tTVStream* stream, int32_t level) {
  const QString routine = QStringLiteral("tTxtImportField.Import");
  auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
  if (!dataObject) throw EDevException(QStringLiteral("Ungültige Dateninstanz."), routine);
  if (!stream) throw EDevException(kInvalidStream, routine);
  const uint8_t type = Path ? Path->GetDataType() : 0;
  // A path whose data type is 0, or one without merged field attributes, cannot be imported.
  if (type == 0 || !merged) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
  tTxtImportVersion* v = ImportVersion();
  if (!v) throw EDevException(QStringLiteral("Ungültige Formularversion."), routine);

  tColumnTexts texts{false, GetName(), v->FileName};
  QString text = TrimRightControls(ReadColumn(*stream, *v, LengthOption, Start, End, Length, texts));
  if (IsTextType(type) && v->Substitutions) text = v->Substitutions->ApplyAll(text);
  if (IsFloatType(type)) text = ApplyImportDecimals(text, v->DecimalSign, merged->Decimals);
  // Removes the quotes only when they stand at both ends. Example: "a;b" in quotes becomes a;b,
  // while a lone quote character is kept because it is shorter than two quotes.
  if (IsTextType(type) && !v->Quote.isEmpty()) {
    const QString& q = v->Quote;
    if (text.size() >= 2 * q.size() && text.startsWith(q) && text.endsWith(q))
      text = text.mid(q.size(), text.size() - 2 * q.size());
  }

  tPathValue value(Path.get(), level);
  tDataValue* target = value.Target();
  if (!target) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
  tBasicClassField* field = Path->GetClassField();
  // Dates are parsed with the attribute's date format, and all other types go through the text
  // conversion with the true and false texts.
  if (type == dtDatum) {
    const tDatumRec date = StrToDatum(AttributeDateFormat(merged.get()), text);
    target->SetDataValue(&date, -1);
  } else {
    SetPathValueText(target, text, merged.get(), field, TrueText, FalseText);
  }
  // A text that yields no value gives the field's default value instead.
  if (!target->HasValue()) SetDataValueDefault(target, field ? field->GetDefaultValue() : nullptr);
  // The value is handed to the data object only after all checks and conversions have succeeded.
  dataObject->TransferFieldData(Path.get(), value.Value(), true, level);
}
