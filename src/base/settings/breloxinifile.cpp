#include "base/settings/breloxinifile.h"

#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "base/text/pascalstr.h"
#include "platform/hooks.h"
#include "platform/toldfailures.h"

namespace {

std::function<std::unique_ptr<tBreloxIniFile>()>& appIniFactory() {
  static std::function<std::unique_ptr<tBreloxIniFile>()> f;
  return f;
}

// Runs an operation of the inner file; its failures become the system's exceptions. A failed
// write the user was told of in this run (the same file, the same reason, or what the start told
// of the file or its folder, still so) is not raised again: the user knows that the file keeps
// none of this session's settings, and every dialog that saves would tell it once more.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const platform::IniFileError& e) {
    if (!e.fileName().isEmpty() && platform::IniWriteFailureTold(e.fileName(), e.reason())) return decltype(f())();
    throw Exception(e.message());
  }
}

}  // namespace

tBreloxCustomIniFile::tBreloxCustomIniFile(const tIniUserList* userList, const QString& fileName)
    : TCustomIniFile(fileName), userList_(userList) {}

tBreloxCustomIniFile::~tBreloxCustomIniFile() = default;

std::unique_ptr<platform::TCustomIniFile> tBreloxCustomIniFile::CreateIniFile() {
  RaiseAbstractError(QStringLiteral("tBreloxCustomIniFile"), QStringLiteral("CreateIniFile"));
}

QString tBreloxCustomIniFile::GetUserSection(const QString& section) const {
  if (!userList_) return section;
  QString user = UpperCaseGerman(userList_->GetCurrentUserName());
  user.remove(u' ');
  return section + u'_' + user;
}

void tBreloxCustomIniFile::CheckIniFile() const {
  if (!inner_)
    throw EDevException(QStringLiteral("Ungültige Einstellungsdateiinstanz."),
                        QStringLiteral("tBreloxCustomIniFile.CheckIniFile"));
}

QString tBreloxCustomIniFile::ReadString(const QString& section, const QString& ident,
                                         const QString& def) {
  CheckIniFile();
  return guarded([&] { return inner_->ReadString(GetUserSection(section), ident, def); });
}

void tBreloxCustomIniFile::WriteString(const QString& section, const QString& ident,
                                       const QString& value) {
  CheckIniFile();
  guarded([&] { inner_->WriteString(GetUserSection(section), ident, value); });
}

QStringList tBreloxCustomIniFile::ReadSection(const QString& section) {
  CheckIniFile();
  return guarded([&] { return inner_->ReadSection(GetUserSection(section)); });
}

QStringList tBreloxCustomIniFile::ReadSections() {
  CheckIniFile();
  return guarded([&] { return inner_->ReadSections(); });
}

QStringList tBreloxCustomIniFile::ReadSectionValues(const QString& section) {
  CheckIniFile();
  return guarded([&] { return inner_->ReadSectionValues(GetUserSection(section)); });
}

void tBreloxCustomIniFile::EraseSection(const QString& section) {
  CheckIniFile();
  guarded([&] { inner_->EraseSection(GetUserSection(section)); });
}

void tBreloxCustomIniFile::WriteSectionValues(const QString& section, const QStringList& values) {
  CheckIniFile();
  guarded([&] { inner_->WriteSectionValues(GetUserSection(section), values); });
}

void tBreloxCustomIniFile::DeleteKey(const QString& section, const QString& ident) {
  CheckIniFile();
  guarded([&] { inner_->DeleteKey(GetUserSection(section), ident); });
}

void tBreloxCustomIniFile::UpdateFile() {
  CheckIniFile();
  guarded([&] { inner_->UpdateFile(); });
}

// The run-time library's default text of an extended value: Str(X:23), 14 digits after the
// point and a four-digit exponent, "." whatever the decimal separator.
void tBreloxCustomIniFile::WriteExt(const QString& section, const QString& ident, long double value) {
  WriteString(section, ident, PascalStr(value, 23));
}

long double tBreloxCustomIniFile::ReadExt(const QString& section, const QString& ident, long double def) {
  const QString text = ReadString(section, ident, PascalStr(def, 23));
  long double value = 0;
  if (!PascalValFloat(text, value))
    throw EDevException(QStringLiteral("Fehler beim Lesen eines numerischen Wertes."),
                        QStringLiteral("tBreloxCustomIniFile.ReadExt"));
  return value;
}

tFontStyles tBreloxCustomIniFile::ReadFontStyle(const QString& section, const QString& ident,
                                                tFontStyles def) {
  const int32_t v = ReadInteger(section, ident, -1);
  if (v == -1) return def;
  return static_cast<tFontStyles>(v & 0x0F);
}

tBreloxIniFile::tBreloxIniFile(const tIniUserList* userList, const QString& fileName)
    : tBreloxCustomIniFile(userList, fileName) {
  inner_ = CreateIniFile();
}

std::unique_ptr<platform::TCustomIniFile> tBreloxIniFile::CreateIniFile() {
  return std::make_unique<platform::TIniFile>(FileName());
}

void SetAppIniFileFactory(std::function<std::unique_ptr<tBreloxIniFile>()> factory) {
  platform::noteHook("SetAppIniFileFactory", static_cast<bool>(factory));
  appIniFactory() = std::move(factory);
}

std::unique_ptr<tBreloxIniFile> CreateAppIniFile() {
  return appIniFactory() ? appIniFactory()() : nullptr;
}
