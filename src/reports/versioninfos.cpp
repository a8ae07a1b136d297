/*
 * Holds and stores the print options of form versions. A tVersionInfos lists one tTypeInfo per
 * form type, and each tTypeInfo owns one tVersionInfo per version of that type. Each version's
 * options travel as one text of eight "||"-separated fields, built by GetAsString and parsed
 * strictly by SetAsString through ParseBool and ParseWord. Load rebuilds the whole list from the
 * form class dictionary, then reads each version's text from the settings file under its GetKey
 * name; Save writes every text back. Selection is a flag per version, queried and set across both
 * levels.
 */
#include "reports/versioninfos.h"

#include <QStringList>
#include <optional>

#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/formularversion.h"

namespace {

const QString kSeparator = QStringLiteral("||");
constexpr int kFieldCount = 8;

// Accepts exactly "1" or "0"; anything else, including "true", blanks or an empty field, raises.
bool ParseBool(const QString& field) {
  if (field == QLatin1String("1")) return true;
  if (field == QLatin1String("0")) return false;
  throw Exception(
      DelphiFormat(QStringLiteral("Die Zeichenkette \"%S\" konnte nicht als logischer Wert ausgewertet werden."), {field}));
}

// Decimal digits only, 0 to 65535: no sign, no blanks.
uint16_t ParseWord(const QString& field) {
  // The digit and length test runs before toUInt, so signs and blanks are refused. Five digits can
  // still exceed the range: "70000" passes the test and is refused by the 0xFFFF check.
  bool ok = !field.isEmpty() && field.size() <= 5;
  for (QChar c : field) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  const uint value = ok ? field.toUInt(&ok) : 0;
  if (!ok || value > 0xFFFF)
    throw Exception(
        DelphiFormat(QStringLiteral("Die Zeichenkette \"%S\" konnte nicht als Zahl ausgewertet werden."), {field}));
  return static_cast<uint16_t>(value);
}

QString BoolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// ---------------------------------------------------------------- tVersionInfo

tVersionInfo::tVersionInfo(tFormularVersion* version) : Version(version) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Formularversioninstanz."), QStringLiteral("tVersionInfo.Create"));
}

uint16_t tVersionInfo::GetZAKenWord(int listKind) const {
  // Kinds outside 0..2 answer 0x7FFF, the same value each stored filter starts with.
  if (listKind < 0 || listKind >= static_cast<int>(ZAKenWord.size())) return 0x7FFF;
  return ZAKenWord[static_cast<size_t>(listKind)];
}

void tVersionInfo::SetZAKenWord(int listKind, uint16_t word) {
  if (listKind < 0 || listKind >= static_cast<int>(ZAKenWord.size())) return;
  ZAKenWord[static_cast<size_t>(listKind)] = word;
}

QString tVersionInfo::GetKey() const {
  // A version without an owner type yields an empty name, giving a key such as "_2".
  const QString typeName = Version->Owner ? Version->Owner->Name : QString();
  return DelphiFormat(QStringLiteral("%S_%D"), {typeName, static_cast<int>(Version->VersionNo)});
}

QString tVersionInfo::GetAsString() const {
  // With the defaults, this gives "0||0||0||1||32767||32767||32767||0".
  QStringList fields{BoolText(Page),
                     BoolText(MPSortAblaufNr),
                     BoolText(MPMitUnterbrechungen),
                     BoolText(AASortAblaufNr),
                     QString::number(ZAKenWord[0]),
                     QString::number(ZAKenWord[1]),
                     QString::number(ZAKenWord[2]),
                     BoolText(Selected)};
  return fields.join(kSeparator);
}

void tVersionInfo::SetAsString(const QString& text) {
  try {
    // KeepEmptyParts keeps empty fields in place, so a missing value fails its own parse instead
    // of shifting the later fields, and the count test still sees eight.
    const QStringList fields = text.split(kSeparator, Qt::KeepEmptyParts);
    if (fields.size() != kFieldCount) throw Exception(QStringLiteral("Falscher Aufbau der Formularinformationen."));
    Page = ParseBool(fields[0]);
    MPSortAblaufNr = ParseBool(fields[1]);
    MPMitUnterbrechungen = ParseBool(fields[2]);
    AASortAblaufNr = ParseBool(fields[3]);
    ZAKenWord[0] = ParseWord(fields[4]);
    ZAKenWord[1] = ParseWord(fields[5]);
    ZAKenWord[2] = ParseWord(fields[6]);
    Selected = ParseBool(fields[7]);
  } catch (const Exception& e) {
    throw EDevException(
        DelphiFormat(QStringLiteral("Die Zeichenkette \"%S\" konnte nicht als Formularinformation ausgewertet werden."),
                     {text}) +
            QStringLiteral("\r") + e.Message(),
        QStringLiteral("tVersionInfo.SetAsString"));
  }
}

// ---------------------------------------------------------------- tTypeInfo

tTypeInfo::tTypeInfo(tFormularType* type) : Type(type) {
  if (!type) throw EDevException(QStringLiteral("Ungültige Formulartypinstanz."), QStringLiteral("tTypeInfo.Create"));
}

tVersionInfo* tTypeInfo::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return Infos[static_cast<size_t>(index)].get();
}

int tTypeInfo::SelectedCount() const {
  int n = 0;
  for (const auto& info : Infos) n += info->Selected ? 1 : 0;
  return n;
}

tVersionInfo* tTypeInfo::FirstSelected() const {
  for (const auto& info : Infos)
    if (info->Selected) return info.get();
  return nullptr;
}

void tTypeInfo::SelectOnly(const tVersionInfo* info) {
  // Compares pointers, so every version of this type other than info is deselected.
  for (const auto& i : Infos) i->Selected = i.get() == info;
}

int tTypeInfo::IndexOf(const tFormularVersion* version) const {
  if (!version) return -1;
  for (int i = 0; i < Count(); ++i)
    if (Infos[static_cast<size_t>(i)]->GetVersion() == version) return i;
  return -1;
}

tVersionInfo* tTypeInfo::Add(tFormularVersion* version) {
  // Duplicates are found by the linear IndexOf search over this type's versions.
  if (!version || IndexOf(version) >= 0)
    throw EDevException(QStringLiteral("Ungültige Formularversioninstanz."), QStringLiteral("tTypeInfo.Add"));
  Infos.push_back(std::make_unique<tVersionInfo>(version));
  return Infos.back().get();
}

// ---------------------------------------------------------------- tVersionInfos

tTypeInfo* tVersionInfos::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return Types[static_cast<size_t>(index)].get();
}

int tVersionInfos::SelectedCount() const {
  int n = 0;
  for (const auto& t : Types) n += t->SelectedCount();
  return n;
}

tVersionInfo* tVersionInfos::FirstSelected() const {
  for (const auto& t : Types)
    if (tVersionInfo* info = t->FirstSelected()) return info;
  return nullptr;
}

void tVersionInfos::SelectOnly(const tVersionInfo* info) {
  for (const auto& t : Types) t->SelectOnly(info);
}

int tVersionInfos::IndexOf(const tFormularType* type) const {
  if (!type) return -1;
  for (int i = 0; i < Count(); ++i)
    if (Types[static_cast<size_t>(i)]->GetType() == type) return i;
  return -1;
}

tTypeInfo* tVersionInfos::Add(tFormularType* type) {
  if (!type) throw EDevException(QStringLiteral("Ungültige Formulartypinstanz."), QStringLiteral("tVersionInfos.Add"));
  // A repeated type returns its existing entry, so all versions of one type gather under one
  // tTypeInfo.
  if (const int i = IndexOf(type); i >= 0) return At(i);
  Types.push_back(std::make_unique<tTypeInfo>(type));
  return Types.back().get();
}

std::vector<tVersionInfo*> tVersionInfos::All() const {
  std::vector<tVersionInfo*> all;
  for (const auto& t : Types)
    for (int i = 0; i < t->Count(); ++i) all.push_back(t->At(i));
  return all;
}

void tVersionInfos::Load(const QString& section, uint16_t classNo, const std::vector<uint8_t>& kinds) {
  // The list is rebuilt from scratch; options held before are lost unless saved.
  Clear();
  tFormularVersionLines lines;
  if (ClassDictionary && ClassDictionary->FormularClasses)
    for (uint8_t kind : kinds) ClassDictionary->FormularClasses->FillVersionList(&lines, classNo, kind, false, false);
  std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
  std::optional<Exception> firstError;
  for (const auto& line : lines) {
    tFormularVersion* version = line.second;
    // The type entry is found or created first; a line without a version reaches Add with nullptr
    // and raises.
    tVersionInfo* info = Add(version ? version->Owner : nullptr)->Add(version);
    // Without a settings file, each version keeps its defaults.
    if (!ini) continue;
    // The version's current text serves as the fallback, so a version without a stored entry
    // parses its own default text.
    const QString text = ini->ReadString(section, info->GetKey(), info->GetAsString());
    try {
      info->SetAsString(text);
    } catch (const Exception& e) {
      // Only the first error is kept and loading goes on, so the later versions are still read
      // before it is raised.
      if (!firstError) firstError = e;
    }
  }
  if (firstError) throw *firstError;
}

void tVersionInfos::Save(const QString& section) const {
  std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
  if (!ini) return;
  Save(*ini, section);
  // The file is written once, after all entries are set.
  ini->UpdateFile();
}

void tVersionInfos::Save(tBreloxCustomIniFile& ini, const QString& section) const {
  for (tVersionInfo* info : All()) ini.WriteString(section, info->GetKey(), info->GetAsString());
}
