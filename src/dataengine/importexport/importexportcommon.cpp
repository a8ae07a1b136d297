/*
 * Shared helpers for the text and database import and export definitions: option tables that pair
 * a shown text with a stored value, code-page conversion for text files, streamable
 * find-and-replace substitutions, bookkeeping of which attributes a stored column writes back, and
 * the routines for data levels and field values. Each option table is a function-local static,
 * built on its first call and returned by reference. The level routines read a level's
 * SubClassInfos, using the first selected entry when entries were built, else the stored
 * SelectedPaths of a loaded level. A field value goes from a path through tPathValue::Target to
 * PathValueText or SetPathValueText, both of which convert under options taken from the
 * attributes.
 */
#include "dataengine/importexport/importexportcommon.h"

#include <algorithm>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/stringroutines.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/forms/subclassinfos.h"

// ------------------------------------------------------------------ option tables

namespace {
const QString kCR = QStringLiteral("\r");
const QString kLF = QStringLiteral("\n");
const QString kCRLF = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");
// The text of the first entry in the separator, decimal-sign, line-break and quote tables, each
// paired there with an empty value.
const QString kNone = QStringLiteral("(kein)");
}  // namespace

const std::vector<tTxtOption>& CharSetOptions() {
  // The stored values are the digits of kCharSetAnsi, kCharSetAscii7 and kCharSetAscii8, in that
  // order.
  static const std::vector<tTxtOption> t = {{QStringLiteral("ANSI"), QStringLiteral("0")},
                                            {QStringLiteral("ASCII 7-Bit"), QStringLiteral("1")},
                                            {QStringLiteral("ASCII 8-Bit"), QStringLiteral("2")}};
  return t;
}

const std::vector<tTxtOption>& SeparatorOptions() {
  static const std::vector<tTxtOption> t = {{kNone, QString()},
                                            {QStringLiteral("Komma <,>"), QStringLiteral(",")},
                                            {QStringLiteral("Leerzeichen < >"), QStringLiteral(" ")},
                                            {QStringLiteral("Semikolon <;>"), QStringLiteral(";")},
                                            {QStringLiteral("Tabulator"), kTab}};
  return t;
}

const std::vector<tTxtOption>& DecimalSignOptions() {
  static const std::vector<tTxtOption> t = {{kNone, QString()},
                                            {QStringLiteral("Komma <,>"), QStringLiteral(",")},
                                            {QStringLiteral("Punkt <.>"), QStringLiteral(".")}};
  return t;
}

const std::vector<tTxtOption>& LineBreakOptions() {
  static const std::vector<tTxtOption> t = {{kNone, QString()},
                                            {QStringLiteral("CR"), kCR},
                                            {QStringLiteral("LF"), kLF},
                                            {QStringLiteral("CR+LF"), kCRLF}};
  return t;
}

const std::vector<tTxtOption>& QuoteOptions() {
  static const std::vector<tTxtOption> t = {
      {kNone, QString()},
      {QStringLiteral("Anführungszeichen <'>"), QStringLiteral("'")},
      {QStringLiteral("Anführungszeichen <\">"), QStringLiteral("\"")}};
  return t;
}

const std::vector<tTxtOption>& SubstitutionSpecialOptions() {
  // Unlike the other tables, the empty first entry is shown as "(leer)" and stands for an empty
  // text.
  static const std::vector<tTxtOption> t = {{QStringLiteral("(leer)"), QString()},
                                            {QStringLiteral("CR"), kCR},
                                            {QStringLiteral("LF"), kLF},
                                            {QStringLiteral("CR+LF"), kCRLF},
                                            {QStringLiteral("Tabulator"), kTab},
                                            {QStringLiteral("Leerzeichen < >"), QStringLiteral(" ")}};
  return t;
}

// ------------------------------------------------------------------ character sets

QByteArray ConvertToCharSet(const QString& text, uint8_t charSet) {
  // Any charSet value other than 0 and 1 falls to the default branch and is handled like ASCII
  // 8-bit.
  switch (charSet) {
    case kCharSetAnsi:
      return UnicodeToAnsi(text);
    case kCharSetAscii7:
      return AnsiToOemCopy(UnicodeToAnsi(ReplaceUmlauts(text, false)));
    default:
      return AnsiToOemCopy(UnicodeToAnsi(text));
  }
}

QString ConvertFromCharSet(const QByteArray& bytes, uint8_t charSet) {
  // Every value other than kCharSetAnsi decodes through the DOS code page, so 1 and 2 read alike,
  // and the spelt-out umlauts of 1 stay spelt out.
  return charSet == kCharSetAnsi ? AnsiToUnicode(bytes) : AnsiToUnicode(OemToAnsiCopy(bytes));
}

// ------------------------------------------------------------------ substitutions

void tTxtSubstitution::Store(tTVStream& s) const {
  // Load reads the same three fields in the same order, so these two methods must change together.
  s.WriteLongStr(Find);
  s.WriteLongStr(Replace);
  s.WriteU8(Mode);
}

void tTxtSubstitution::Load(tTVStream& s) {
  Find = s.ReadLongStr();
  Replace = s.ReadLongStr();
  Mode = s.ReadU8();
}

QString tTxtSubstitution::Apply(const QString& text) const {
  // An empty Find leaves the text unchanged.
  if (Find.isEmpty()) return text;
  QString r = text;
  // Any Mode other than 1 compares case-sensitively.
  r.replace(Find, Replace, Mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
  return r;
}

QString tTxtSubstitutions::ApplyAll(const QString& text) const {
  QString r = text;
  // Entries that are not tTxtSubstitution are skipped, and each substitution works on the previous
  // one's output: with a→b followed by b→c, the text "a" ends as "c".
  for (int i = 0; i < Count(); ++i)
    if (auto* sub = dynamic_cast<const tTxtSubstitution*>(At(i))) r = sub->Apply(r);
  return r;
}

// ------------------------------------------------------------------ stored attribute sets

void tStoredAttributeSet::Load(tTVStream& s) {
  // Records the attributes that the stored column carried and forgets earlier changes, so ToWrite
  // returns exactly Read until Note adds bits.
  ReadAttributeSet(s, Read);
  Changed.Clear();
  Loaded = true;
}

void tStoredAttributeSet::Note(const tAttributeSet& set, const tAttributeSet& has) {
  // Only attributes that are both set now and present in has are noted; the bits accumulate across
  // the 8 bytes and are cleared only by Load.
  for (int i = 0; i < 8; ++i) Changed.Bytes[i] |= set.Bytes[i] & has.Bytes[i];
}

tAttributeSet tStoredAttributeSet::ToWrite(const tAttributeSet& has) const {
  // A column that was not loaded writes what it has; a loaded one ignores has and writes Read plus
  // Changed, so Read 0x01 and Changed 0x04 give 0x05 in that byte.
  if (!Loaded) return has;
  tAttributeSet r;
  for (int i = 0; i < 8; ++i) r.Bytes[i] = Read.Bytes[i] | Changed.Bytes[i];
  return r;
}

// ------------------------------------------------------------------ data levels

bool IsSubLevel(const tDataFields* level) {
  // A null level, a level without SubClassInfos, or one with FillOption 0 counts as the main
  // level.
  return level && level->SubClassInfos && level->SubClassInfos->FillOption != 0;
}

tFieldPath* GetLevelPath(const tDataFields* level) {
  if (!IsSubLevel(level)) return nullptr;
  const tSubClassInfos& infos = *level->SubClassInfos;
  if (tSubClassInfo* e = infos.GetFirstSelected()) return e->Path.get();
  // Entries are built at run time only; a loaded level knows its selection by its paths.
  if (infos.SelectedPaths && infos.SelectedPaths->Count() > 0)
    return dynamic_cast<tFieldPath*>(infos.SelectedPaths->At(0));
  // A sub-level with neither built entries nor stored paths has no path, just like the main level.
  return nullptr;
}

QString GetLevelName(const tDataFields* level, const tFormularVersion* version) {
  QString name;
  if (IsSubLevel(level)) {
    const tSubClassInfos& infos = *level->SubClassInfos;
    if (infos.GetFirstSelected()) {
      // With built entries, the name is the caption text that GetCaptionText gives with "\" as the
      // separator.
      infos.GetCaptionText(QStringLiteral("\\"), name);
    } else if (infos.SelectedPaths) {
      QStringList parts;
      for (int i = 0; i < infos.SelectedPaths->Count(); ++i) {
        auto* p = dynamic_cast<tFieldPath*>(infos.SelectedPaths->At(i));
        tBasicClassField* f = p ? p->GetClassField() : nullptr;
        // An unresolved path still adds an empty part, so two paths whose second does not resolve
        // give "Name\" with a trailing separator.
        parts << (f ? f->GetCaption() : QString());
      }
      name = parts.join(u'\\');
    }
    // A sub-level never falls back to the class name, even when its name stays empty.
    return name;
  }
  if (tClassInfo* ci = version ? version->GetClassInfo() : nullptr) name = ci->GetName();
  return name;
}

std::unique_ptr<tDataFields> CreateLevel(const tFormularVersion* version,
                                         const tDataFields* parentLevel) {
  auto level = MakeStreamable<tDataFields>();
  // Without a parent, the level is returned as made, with no options set and no entries built.
  if (!parentLevel) return level;
  level->FieldPaths->Option = 1;
  // FillOption 1 is what IsSubLevel tests, so the new level counts as a sub-level from here on,
  // even when no entries get built.
  level->SubClassInfos->FillOption = 1;
  // The parent's class: the data class for the main level, else the sub-class of the last
  // field of the parent's level path.
  tClassInfo* classInfo = version ? version->GetClassInfo() : nullptr;
  tFieldPath* parentPath = GetLevelPath(parentLevel);
  if (parentPath)
    if (tBasicClassField* f = parentPath->GetClassField()) classInfo = f->GetSubClassInfo();
  // Without a class (no version, or a field without a sub-class), the sub-level is left without
  // entries.
  if (classInfo) level->SubClassInfos->Build(classInfo, parentPath, false);
  return level;
}

int32_t ContainerListEntryCount(const tFieldPath* path, const std::vector<int32_t>& columnCounts) {
  // A path that runs through no list gives -1 at once, whatever the columns ask for.
  if (!path || !path->InList(true)) return -1;
  auto* list = dynamic_cast<tListClassField*>(path->GetListField(0, -1));
  // When the list field does not resolve, the count starts at 1 and no upper bound is checked.
  int32_t result = list ? list->GetFirstListIndex() : 1;
  for (int32_t n : columnCounts) result = std::max(result, n);
  // For example, a first index of 1 and columns asking for 3 and 5 give 5; if the list's last
  // index is 4, the result is -1 because 5 exceeds it.
  if (list && list->GetLastListIndex() < result) return -1;
  return result;
}

// ------------------------------------------------------------------ field values

bool IsTextType(uint8_t t) { return t == 10 || t == 11 || t == 12 || t == 20 || t == 21; }

bool IsZeroFilledType(uint8_t t) {
  return (t >= 2 && t <= 6) || t == 8 || t == 9 || t == 17 || t == 18 || t == 24;
}

bool IsFloatType(uint8_t t) { return t == 6 || t == 8 || t == 9 || t == 17 || t == 18; }

std::unique_ptr<tDataFieldAttributes> MergedFieldAttributes(const tDataFieldAttributes* own,
                                                            tFieldPath* path) {
  tBasicClassField* field = path ? path->GetClassField() : nullptr;
  if (!field) return nullptr;
  std::unique_ptr<tDataFieldAttributes> merged;
  if (own) {
    std::unique_ptr<tStreamable> copy = own->Clone();
    // The clone is adopted only when it really is a tDataFieldAttributes; otherwise the copy is
    // freed on return and fresh attributes are made below.
    if (auto* a = dynamic_cast<tDataFieldAttributes*>(copy.get())) copy.release(), merged.reset(a);
  }
  if (!merged) merged = std::make_unique<tDataFieldAttributes>(field, nullptr);
  merged->Prepare(field, path->IsReadOnlyPath() != 0);
  return merged;
}

std::unique_ptr<tDataFieldAttributes> RenewedFieldAttributes(const tDataFieldAttributes* old,
                                                             tFieldPath* path) {
  tBasicClassField* field = path ? path->GetClassField() : nullptr;
  if (!field) return nullptr;
  auto a = std::make_unique<tDataFieldAttributes>(field, old);
  a->AfterConstruction();
  return a;
}

int32_t DefaultColumnLength(const tDataFieldAttributes* attributes, tFieldPath* path) {
  // The attributes' width counts only when it is marked as overridden and is positive; zero or a
  // negative width falls through to the field's width, then to 10.
  if (attributes && attributes->Overrides(fieldattr::Width) && attributes->Width > 0)
    return attributes->Width;
  if (tBasicClassField* f = path ? path->GetClassField() : nullptr)
    if (f->GetWidth() > 0) return f->GetWidth();
  return 10;
}

tPathValue::tPathValue(tFieldPath* path, int32_t level)
    : value_(CreateFieldPathDataValue(path, level)) {}

tPathValue::~tPathValue() = default;

tDataValue* tPathValue::Target() const {
  if (auto* list = dynamic_cast<tListDataValue*>(value_.get()))
    return list->ElementValue.get();
  return value_.get();
}

QString AttributeDateFormat(const tDataFieldAttributes* attributes) {
  const QString f = attributes ? attributes->GetDateFormat() : QString();
  // An empty format string from the attributes also falls back to kDefaultDatumFormat.
  return f.isEmpty() ? QString::fromLatin1(kDefaultDatumFormat) : f;
}

namespace {
tDataValueConvertOptions OptionsFor(const tDataFieldAttributes* attributes,
                                    const tBasicClassField* field, const QString& trueText,
                                    const QString& falseText) {
  tDataValueConvertOptions options;
  // The attribute options are set first, so the true and false texts and the time-kind type given
  // here override whatever the attributes set.
  InitConvertOptionsFromAttributes(options, attributes);
  options.TrueText = trueText;
  options.FalseText = falseText;
  if (field) options.ZeitartTyp = field->GetZeitartTyp();
  return options;
}
}  // namespace

QString PathValueText(const tDataValue* value, const tDataFieldAttributes* attributes,
                      const tBasicClassField* field, const QString& trueText,
                      const QString& falseText) {
  // A null, missing or content-free value gives an empty string, so the caller cannot tell it
  // apart from empty text.
  if (!value || value->IsNull() || !value->HasValue()) return {};
  QString text;
  // Dates skip the convert options and use only the date format.
  if (value->DataType == dtDatum) {
    DatumToStr(AttributeDateFormat(attributes), value->Get<tDatumRec>(), text);
    return text;
  }
  GetDataValueAsStr(value, OptionsFor(attributes, field, trueText, falseText), text);
  return text;
}

bool SetPathValueText(tDataValue* value, const QString& text,
                      const tDataFieldAttributes* attributes, const tBasicClassField* field,
                      const QString& trueText, const QString& falseText) {
  return SetDataValueAsStr(value, text, OptionsFor(attributes, field, trueText, falseText));
}

QString TrimRightControls(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1].unicode() <= 0x20) --n;
  return s.left(n);
}
