/*
 * Writes text files from a tree of definition objects. A tTxtExportVersion holds the file settings
 * and one tTxtExportContainer per data level, and each container owns its columns, which are fixed
 * texts or data fields. The container's GetHeaderText and Export walk the columns in order and put
 * the version's separator after each delimited column except the last. Every piece of output is
 * converted to the version's character set and written through WriteChecked, which turns a failed
 * stream status into an exception naming the file.
 */
#include "dataengine/importexport/txtexport.h"

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/decimalseparator.h"
#include "base/text/delphiformat.h"
#include "base/text/stringroutines.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/subclassinfos.h"

namespace {
// The newest version layout this code writes; Load refuses any higher value with a read error.
constexpr uint8_t kExportLayout = 3;
const QString kInvalidStream = QStringLiteral("Ungültiger Dateistream.");

// The checks of a column's length option: false with a line for each missing part; an
// option outside 0 to 2 raises.
bool CheckLengthOption(uint8_t option, int32_t length, const QString& start, const QString& end,
                       bool haveSeparator, const QString& name, QStringList* messages,
                       bool textColumn) {
  // Only the wording of the messages depends on textColumn; the rules are the same for both kinds
  // of column.
  const QString what = textColumn ? QStringLiteral("Textspalte") : QStringLiteral("Spalte");
  switch (option) {
    case kExportDelimited:
      // A delimited column is only valid when the version defines a separator.
      if (haveSeparator) return true;
      AddMessage(messages, DelphiFormat(QStringLiteral("Ungültige Längenoption für %s \"%S\". Für die "
                                                       "Schnittstelle wurde kein Trennzeichen definiert."),
                                        {what, name}));
      return false;
    case kExportFixed:
      if (length > 0) return true;
      AddMessage(messages, DelphiFormat(QStringLiteral("Ungültige Länge für %s \"%S\". Die "
                                                       "Spaltenlänge muß größer als 0 sein."),
                                        {what, name}));
      return false;
    // An enclosed column needs both start and end characters. Both checks run, so a column lacking
    // both gets two messages.
    case kExportEnclosed: {
      bool ok = true;
      if (start.isEmpty()) {
        // The text column's message is spelt "Ungütlige".
        AddMessage(messages, DelphiFormat(textColumn ? QStringLiteral("Ungütlige Startzeichen für Textspalte \"%S\".")
                                                     : QStringLiteral("Ungültige Startzeichen für Spalte \"%S\"."),
                                          {name}));
        ok = false;
      }
      if (end.isEmpty()) {
        AddMessage(messages, DelphiFormat(QStringLiteral("Ungültige Endzeichen für %s \"%S\"."), {what, name}));
        ok = false;
      }
      return ok;
    }
    // The exception names tTxtExportText.Check or tTxtExportField.Check as its routine, matching
    // the kind of column that asked.
    default:
      throw EDevException(
          DelphiFormat(textColumn ? QStringLiteral("Ungültige Spaltenlängenoption (%D)")
                                  : QStringLiteral("Ungütltige Spaltenlängenoption (%D)"),
                       {static_cast<int>(option)}),
          textColumn ? QStringLiteral("tTxtExportText.Check") : QStringLiteral("tTxtExportField.Check"));
  }
}

// The widest fixed-length column: the longest text the system keeps. A larger length (from a
// damaged or hostile definition) would ask for gigabytes of memory; such a column cannot be
// written and gives its write error with the stream's write-error status.
constexpr int32_t kMaxFixedLength = kMaxLongStrLength;
// Both formats take the stream status, the column name and the file name, in that order.
const QString kTextColumnWriteError =
    QStringLiteral("Fehler (%D) beim Schreiben der Daten für Textspalte \"%S\" in Datei \"%S\".");
const QString kColumnWriteError = QStringLiteral("Fehler (%D) beim Schreiben der Daten für Spalte \"%S\" in Datei \"%S\".");

void CheckFixedLength(uint8_t option, int32_t length, const QString& format, const QString& column,
                      const tTxtExportVersion* version) {
  // Runs before any padding, so an oversized length raises here instead of building the padded
  // string. Only fixed columns are limited.
  if (option != kExportFixed || length <= kMaxFixedLength) return;
  throw Exception(DelphiFormat(format, {static_cast<int>(streamstatus::WriteError), column,
                                        version ? version->FileName : QString()}));
}

}  // namespace

// ------------------------------------------------------------------ tTxtExportVersion

void tTxtExportVersion::Store(tTVStream& s) const {
  // The base data comes first, then the layout byte, the settings, the record-ID switch and the
  // substitutions, in the order Load reads them.
  tFormularVersion::Store(s);
  s.WriteU8(kExportLayout);
  StoreSettings(s);
  s.WriteU8(WriteRecordIds);
  StoreSubstitutions(s);
}

void tTxtExportVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  // For example, layout 0 reads no settings and moves the columns into a container; layout 1 adds
  // the settings; layout 2 also reads WriteRecordIds but no substitutions; layout 3 reads
  // everything.
  const uint8_t layout = s.ReadU8();
  if (layout > kExportLayout) {
    // The layout number goes with the error, and nothing after the byte is read.
    s.SetError(streamstatus::ReadError, layout);
    return;
  }
  if (layout >= 1) {
    LoadSettings(s);
  }
  if (layout >= 2) {
    WriteRecordIds = s.ReadU8();
  } else {
    // The older layouts held the columns of the main level directly: they move into one
    // container of the main level, which is then the version's only object.
    auto container = std::make_unique<tTxtExportContainer>(this, nullptr);
    // Null entries are dropped, and every other object becomes a column of the new container.
    for (auto& item : DeleteAll())
      if (item) container->Columns->Insert(std::move(item));
    Insert(std::unique_ptr<tStreamable>(std::move(container)));
  }
  LoadSubstitutions(s, layout >= 3);
}

// ------------------------------------------------------------------ tTxtExportObject

tTxtExportVersion* tTxtExportObject::ExportVersion() const {
  // Returns null when the version is not a text export version. Callers then use character set 0,
  // an empty separator and line break, and no file name.
  return dynamic_cast<tTxtExportVersion*>(Version);
}

// These defaults give an empty header, pass every check and write nothing.
void tTxtExportObject::GetHeaderText(QByteArray& text) { text.clear(); }
bool tTxtExportObject::Check(QStringList*) { return true; }
void tTxtExportObject::Export(tStreamable*, tTVStream*, int32_t) {}

void tTxtExportObject::WriteChecked(tTVStream& stream, const QByteArray& bytes,
                                    const QString& format, const QString& argument,
                                    bool withArgument) const {
  // Empty output is neither written nor checked against the stream status.
  if (bytes.isEmpty()) return;
  stream.Write(bytes.constData(), static_cast<int32_t>(bytes.size()));
  const int16_t status = stream.GetStatus();
  if (status == 0) return;
  tTxtExportVersion* v = ExportVersion();
  const QString file = v ? v->FileName : QString();
  // withArgument picks the argument list: status, column and file for column messages, or only
  // status and file for the record identifier, separator and line break.
  if (withArgument) throw Exception(DelphiFormat(format, {static_cast<int>(status), argument, file}));
  throw Exception(DelphiFormat(format, {static_cast<int>(status), file}));
}

// ------------------------------------------------------------------ tTxtExportContainer

tTxtExportContainer::~tTxtExportContainer() = default;

// Writes level and columns first, then the record identifier as a long string; Load reads them in
// the same order.
void tTxtExportContainer::Store(tTVStream& s) const {
  StoreLevelAndColumns(s);
  s.WriteLongStr(RecordId);
}

void tTxtExportContainer::Load(tTVStream& s) {
  LoadLevelAndColumns(s);
  RecordId = s.ReadLongStr();
}

void tTxtExportContainer::GetHeaderText(QByteArray& text) {
  text.clear();
  tTxtExportVersion* v = ExportVersion();
  // Example: columns A (delimited), B (fixed) and C (delimited) with separator ";" give A's
  // header, then ";", then B's and C's headers, then the line break.
  const uint8_t cs = v ? v->CharSet : 0;
  const QByteArray separator = ConvertToCharSet(v ? v->Separator : QString(), cs);
  const int n = Columns ? Columns->Count() : 0;
  for (int i = 0; i < n; ++i) {
    tTxtExportObject* c = ColumnAt(i);
    // Entries that are not export columns are skipped, but they still count in n for the
    // last-column test.
    if (!c) continue;
    QByteArray part;
    c->GetHeaderText(part);
    text += part;
    if (i < n - 1 && c->GetLengthOption() == kExportDelimited) text += separator;
  }
  text += ConvertToCharSet(v ? v->LineBreak : QString(), cs);
}

bool tTxtExportContainer::Check(QStringList* messages) {
  // A null or empty column collection fails with a single message naming the level.
  if (!Columns || Columns->Count() == 0) {
    AddMessage(messages, DelphiFormat(QStringLiteral("Für die Ebene \"%S\" wurden keine Spalten definiert."),
                                      {GetLevelName()}));
    return false;
  }
  bool ok = true;
  // Every column is checked even after a failure, so all problems are gathered in one pass.
  for (int i = 0; i < Columns->Count(); ++i)
    if (tTxtExportObject* c = ColumnAt(i))
      if (!c->Check(messages)) ok = false;
  return ok;
}

void tTxtExportContainer::Export(tStreamable* dataObject, tTVStream* stream, int32_t level) {
  if (!stream) throw EDevException(kInvalidStream, QStringLiteral("tTxtExportContainer.Export"));
  tTxtExportVersion* v = ExportVersion();
  const uint8_t cs = v ? v->CharSet : 0;
  // The record identifier is written only when WriteRecordIds is 1 and the container has one. No
  // separator follows it.
  if (v && v->WriteRecordIds == 1 && !RecordId.isEmpty())
    WriteChecked(*stream, ConvertToCharSet(RecordId, cs),
                 QStringLiteral("Fehler (%D) beim Schreiben des Datensatzkenners in Datei \"%S\"."), {},
                 false);
  const QByteArray separator = ConvertToCharSet(v ? v->Separator : QString(), cs);
  const int n = Columns ? Columns->Count() : 0;
  for (int i = 0; i < n; ++i) {
    tTxtExportObject* c = ColumnAt(i);
    if (!c) continue;
    // A column that writes nothing, such as an invisible field, still gets its separator here.
    c->Export(dataObject, stream, level);
    if (i < n - 1 && c->GetLengthOption() == kExportDelimited)
      WriteChecked(*stream, separator,
                   QStringLiteral("Fehler (%D) beim Schreiben des Spaltentrenners in Datei \"%S\"."), {},
                   false);
  }
  // An empty line break writes nothing, so the records then follow one another without a break.
  if (v && !v->LineBreak.isEmpty())
    WriteChecked(*stream, ConvertToCharSet(v->LineBreak, cs),
                 QStringLiteral("Fehler (%D) beim Schreiben des Zeilentrenners in Datei \"%S\"."), {},
                 false);
}

// ------------------------------------------------------------------ tTxtExportText

tTxtExportText::tTxtExportText(tFormularVersion* version) : tTxtExportObject(version) {}

// Always the same six attributes; a text column has no path and no boolean texts.
void tTxtExportText::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Text, formattr::ColumnLengthOption, formattr::ExportColumnLength,
                          formattr::ExportStartChars, formattr::ExportEndChars, formattr::ColumnName});
}

// Writes only the attributes the stored set gives. Load must read them in this same order: option,
// length, start, end, name, text.
void tTxtExportText::Store(tTVStream& s) const {
  tAttributeSet has;
  GetAttributeSet(has);
  const tAttributeSet set = storedSet_.ToWrite(has);
  WriteAttributeSet(s, set);
  if (set.Contains(formattr::ColumnLengthOption)) s.WriteU8(LengthOption);
  if (set.Contains(formattr::ExportColumnLength)) s.WriteI32(Length);
  if (set.Contains(formattr::ExportStartChars)) s.WriteLongStr(Start);
  if (set.Contains(formattr::ExportEndChars)) s.WriteLongStr(End);
  if (set.Contains(formattr::ColumnName)) s.WriteLongStr(Title);
  if (set.Contains(formattr::Text)) s.WriteLongStr(Text);
}

void tTxtExportText::Load(tTVStream& s) {
  storedSet_.Load(s);
  const tAttributeSet& set = storedSet_.Read;
  // Absent values fall back to option 0 and length 10; start, end, title and text keep what they
  // held before.
  LengthOption = set.Contains(formattr::ColumnLengthOption) ? s.ReadU8() : 0;
  Length = set.Contains(formattr::ExportColumnLength) ? s.ReadI32() : 10;
  if (set.Contains(formattr::ExportStartChars)) Start = s.ReadLongStr();
  if (set.Contains(formattr::ExportEndChars)) End = s.ReadLongStr();
  if (set.Contains(formattr::ColumnName)) Title = s.ReadLongStr();
  if (set.Contains(formattr::Text)) Text = s.ReadLongStr();
}

QString tTxtExportText::GetName() const {
  return Title.isEmpty() ? QStringLiteral("Textspalte") : Title;
}

bool tTxtExportText::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  // ColumnName reports the shown name rather than the stored title. The result tells whether any
  // attribute was filled.
  bool any = false;
  if (set.Contains(formattr::Text)) rec.Text = Text, any = true;
  if (set.Contains(formattr::ColumnLengthOption)) rec.ColumnLengthOption = LengthOption, any = true;
  if (set.Contains(formattr::ExportColumnLength)) rec.ColumnLength = Length, any = true;
  if (set.Contains(formattr::ExportStartChars)) rec.StartChars = Start, any = true;
  if (set.Contains(formattr::ExportEndChars)) rec.EndChars = End, any = true;
  if (set.Contains(formattr::ColumnName)) rec.ColumnName = GetName(), any = true;
  return any;
}

bool tTxtExportText::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  {
    tAttributeSet has;
    GetAttributeSet(has);
    // The requested attributes are noted before any value changes, so they are stored from now on
    // even when a value stays the same.
    storedSet_.Note(set, has);
  }
  bool changed = false;
  // Only a real difference counts: changed becomes true only when a field gets a new value.
  auto take = [&changed](auto& field, const auto& value) {
    if (field != value) field = value, changed = true;
  };
  if (set.Contains(formattr::Text)) take(Text, rec.Text);
  if (set.Contains(formattr::ColumnLengthOption)) take(LengthOption, rec.ColumnLengthOption);
  if (set.Contains(formattr::ExportColumnLength)) take(Length, rec.ColumnLength);
  if (set.Contains(formattr::ExportStartChars)) take(Start, rec.StartChars);
  if (set.Contains(formattr::ExportEndChars)) take(End, rec.EndChars);
  // The name shown for an empty title is not taken as a title.
  if (set.Contains(formattr::ColumnName) && rec.ColumnName != GetName()) take(Title, rec.ColumnName);
  return changed;
}

void tTxtExportText::GetHeaderText(QByteArray& text) {
  tTxtExportVersion* v = ExportVersion();
  // The title is padded, then quoted, then enclosed. Example: "Nr" with length 5 and a
  // one-character quote becomes five characters after padding and seven after quoting.
  QString t = GetName();
  CheckFixedLength(LengthOption, Length, kTextColumnWriteError, t, v);
  if (LengthOption == kExportFixed) t = PadStr(t, Length, u' ', true);
  if (v && !v->Quote.isEmpty()) t = v->Quote + t + v->Quote;
  if (LengthOption == kExportEnclosed) t = Start + t + End;
  text = ConvertToCharSet(t, v ? v->CharSet : 0);
}

bool tTxtExportText::Check(QStringList* messages) {
  tTxtExportVersion* v = ExportVersion();
  return CheckLengthOption(LengthOption, Length, Start, End, v && !v->Separator.isEmpty(), GetName(),
                           messages, true);
}

void tTxtExportText::Export(tStreamable*, tTVStream* stream, int32_t) {
  if (!stream) throw EDevException(kInvalidStream, QStringLiteral("tTxtExportText.Export"));
  tTxtExportVersion* v = ExportVersion();
  CheckFixedLength(LengthOption, Length, kTextColumnWriteError, GetName(), v);
  // The body is padded, enclosed, converted and written in that order, with no quote, unlike the
  // header.
  QString t = Text;
  if (LengthOption == kExportFixed) t = PadStr(t, Length, u' ', true);
  if (LengthOption == kExportEnclosed) t = Start + t + End;
  WriteChecked(*stream, ConvertToCharSet(t, v ? v->CharSet : 0), kTextColumnWriteError, GetName(), true);
}

// ------------------------------------------------------------------ tTxtExportField

tTxtExportField::tTxtExportField(tFormularVersion* version) : tTxtFieldColumnOf(version) {}
tTxtExportField::tTxtExportField(LoadingTag t) : tTxtFieldColumnOf(t) {}
tTxtExportField::~tTxtExportField() = default;

// The base class adds the field path to this set; the boolean texts join only when the path is
// boolean.
void tTxtExportField::GetDialogAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::ColumnLengthOption, formattr::ExportColumnLength,
                          formattr::ExportStartChars, formattr::ExportEndChars, formattr::ColumnName});
  IncludeBooleanTexts(set);
}

// StoreHead writes the set, path and attributes. The values follow in the order Load reads them:
// option, length, start, end, true text, false text, name.
void tTxtExportField::Store(tTVStream& s) const {
  const tAttributeSet set = StoreHead(s);
  if (set.Contains(formattr::ColumnLengthOption)) s.WriteU8(LengthOption);
  if (set.Contains(formattr::ExportColumnLength)) s.WriteI32(Length);
  if (set.Contains(formattr::ExportStartChars)) s.WriteLongStr(Start);
  if (set.Contains(formattr::ExportEndChars)) s.WriteLongStr(End);
  if (set.Contains(formattr::TrueText)) s.WriteLongStr(TrueText);
  if (set.Contains(formattr::FalseText)) s.WriteLongStr(FalseText);
  if (set.Contains(formattr::ColumnName)) s.WriteLongStr(Title);
}

void tTxtExportField::Load(tTVStream& s) {
  const tAttributeSet& set = LoadHead(s);
  LengthOption = set.Contains(formattr::ColumnLengthOption) ? s.ReadU8() : 0;
  // Without a stored length, the default comes from the field attributes and path rather than the
  // text column's 10.
  Length = set.Contains(formattr::ExportColumnLength) ? s.ReadI32()
                                                       : DefaultColumnLength(FieldAttributes.get(), Path.get());
  if (set.Contains(formattr::ExportStartChars)) Start = s.ReadLongStr();
  if (set.Contains(formattr::ExportEndChars)) End = s.ReadLongStr();
  if (set.Contains(formattr::TrueText)) TrueText = s.ReadLongStr();
  if (set.Contains(formattr::FalseText)) FalseText = s.ReadLongStr();
  if (set.Contains(formattr::ColumnName)) Title = s.ReadLongStr();
}

// The title comes first; without one, the caption of the path's class field is used, and otherwise
// the name is empty.
QString tTxtExportField::GetName() const {
  if (!Title.isEmpty()) return Title;
  tBasicClassField* f = Path ? Path->GetClassField() : nullptr;
  return f ? f->GetCaption() : QString();
}

bool tTxtExportField::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = false;
  if (set.Contains(formattr::FieldPath) && Path) rec.FieldPath = Path.get(), any = true;
  if (set.Contains(formattr::ColumnLengthOption)) rec.ColumnLengthOption = LengthOption, any = true;
  if (set.Contains(formattr::ExportColumnLength)) rec.ColumnLength = Length, any = true;
  if (set.Contains(formattr::ExportStartChars)) rec.StartChars = Start, any = true;
  if (set.Contains(formattr::ExportEndChars)) rec.EndChars = End, any = true;
  if (set.Contains(formattr::TrueText)) rec.TrueText = TrueText, any = true;
  if (set.Contains(formattr::FalseText)) rec.FalseText = FalseText, any = true;
  if (set.Contains(formattr::ColumnName)) rec.ColumnName = GetName(), any = true;
  return any;
}

bool tTxtExportField::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  NoteChanged(set);
  bool changed = false;
  auto take = [&changed](auto& field, const auto& value) {
    if (field != value) field = value, changed = true;
  };
  // The path is taken first because TakePath resets the length and the boolean texts. Values for
  // those sent in the same set then override its defaults.
  if (set.Contains(formattr::FieldPath)) {
    TakePath(rec.FieldPath, QStringLiteral("tTxtExportField.SetAttributes"));
    changed = true;
  }
  if (set.Contains(formattr::ColumnLengthOption)) take(LengthOption, rec.ColumnLengthOption);
  if (set.Contains(formattr::ExportColumnLength)) take(Length, rec.ColumnLength);
  if (set.Contains(formattr::ExportStartChars)) take(Start, rec.StartChars);
  if (set.Contains(formattr::ExportEndChars)) take(End, rec.EndChars);
  if (set.Contains(formattr::TrueText)) take(TrueText, rec.TrueText);
  if (set.Contains(formattr::FalseText)) take(FalseText, rec.FalseText);
  // Sending back the shown name keeps the title empty, so the name keeps following the field's
  // caption.
  if (set.Contains(formattr::ColumnName) && rec.ColumnName != GetName()) take(Title, rec.ColumnName);
  return changed;
}

void tTxtExportField::GetHeaderText(QByteArray& text) {
  text.clear();
  auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
  // An invisible field has no header text at all; missing merged attributes count as visible.
  if (merged && !merged->Visible) return;
  tTxtExportVersion* v = ExportVersion();
  QString t = GetName();
  CheckFixedLength(LengthOption, Length, kColumnWriteError, t, v);
  if (LengthOption == kExportFixed) t = PadStr(t, Length, u' ', true);
  if (merged && merged->UpperCase) t = UpperCaseAnsi(t);
  if (v && !v->Quote.isEmpty()) t = v->Quote + t + v->Quote;
  if (LengthOption == kExportEnclosed) t = Start + t + End;
  text = ConvertToCharSet(t, v ? v->CharSet : 0);
}

bool tTxtExportField::Check(QStringList* messages) {
  const QString name = GetName();
  bool ok = CheckField(messages, name);
  tTxtExportVersion* v = ExportVersion();
  if (!CheckLengthOption(LengthOption, Length, Start, End, v && !v->Separator.isEmpty(), name, messages,
                         false))
    ok = false;
  return ok;
}

void tTxtExportField::Export(tStreamable* dataObject, tTVStream* stream, int32_t level) {
  const QString routine = QStringLiteral("tTxtExportField.Export");
  auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
  // An invisible field writes nothing and returns before the data object and the stream are
  // checked.
  if (merged && !merged->Visible) return;
  if (!dataObject) throw EDevException(QStringLiteral("Ungültige Dateninstanz."), routine);
  if (!stream) throw EDevException(kInvalidStream, routine);
  const uint8_t type = Path ? Path->GetDataType() : 0;
  // A path with no data type, or no merged attributes, cannot be formatted and raises.
  if (type == 0 || !merged) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
  tTxtExportVersion* v = ExportVersion();
  CheckFixedLength(LengthOption, Length, kColumnWriteError, GetName(), v);

  QString text;
  {
    tPathValue value(Path.get(), level);
    // Without a value for the path at this level, the text stays empty and is still padded and
    // written.
    if (value.Value()) {
      dataObject->TransferFieldData(Path.get(), value.Value(), false, level);
      text = PathValueText(value.Target(), merged.get(), Path->GetClassField(), TrueText, FalseText);
    }
  }
  // Substitutions apply only to text types and come before padding, so the replaced text is what
  // gets measured.
  if (IsTextType(type) && v && v->Substitutions) text = v->Substitutions->ApplyAll(text);
  // The decimal sign is set before a fixed length is filled, so that a removed separator
  // does not leave the column one character short.
  if (IsFloatType(type) && v) {
    const QString system(DecimalSeparator());
    // Example: "3.5" with system sign "." and DecimalSign "," becomes "3,5"; nothing changes when
    // both signs match.
    if (v->DecimalSign != system) text = ReplaceDecimalSep(text, v->DecimalSign);
  }
  if (LengthOption == kExportFixed) {
    // Zero-filled types are padded with '0' using the other direction flag; all other types use
    // spaces, like the headers.
    text = IsZeroFilledType(type) ? PadStr(text, Length, u'0', false) : PadStr(text, Length, u' ', true);
  }
  // Uppercase and quotes come after padding, so the quotes add to the fixed length.
  if (IsTextType(type)) {
    if (merged->UpperCase) text = UpperCaseAnsi(text);
    if (v && !v->Quote.isEmpty()) text = v->Quote + text + v->Quote;
  }
  if (LengthOption == kExportEnclosed) text = Start + text + End;
  WriteChecked(*stream, ConvertToCharSet(text, v ? v->CharSet : 0), kColumnWriteError, GetName(), true);
}
