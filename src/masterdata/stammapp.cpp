/*
 * Implements the master-data application object and the catalogue-code conversions that depend on
 * its code mode. Construction installs the object both as the global StammApp() and as the
 * master-data access, and destruction removes each only while it still points here. Reading the
 * settings picks up the old tariff keys. Either the user-settings read or a change of the
 * master-data path turns those keys into surcharge defaults once the master-data folder is known.
 * A path change of kind 1 empties the catalogue code and reloads time kinds, both catalogues and
 * the dictionary before the base class and the hooks run.
 */
#include "masterdata/stammapp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/pascalstr.h"
#include "base/settings/tracelog.h"
#include "base/stream/exceptions.h"
#include "dataengine/classdictionary.h"
#include "masterdata/einstkalk.h"
#include "masterdata/grundliste.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "platform/inifile.h"

namespace {

// Set by the constructor and by SetStammApp; the destructor clears it only while it still points
// to the object being destroyed.
tStammApp* gStammApp = nullptr;
// Set while the code-mode question is on the screen.
bool gAskingCodeModus = false;

// Two middle dots form a code that both modes keep unchanged; ConvertCode4ToCode2 maps four of
// them to these two.
const QString kMittelpunkte = QStringLiteral("\u00B7\u00B7");

// Builds a stored code from two bytes, each turned into its character through the code page.
QString CodeOf(uint8_t b1, uint8_t b2) { return QString(KatalogCodeChar(b1)) + KatalogCodeChar(b2); }

// A two-digit number of a packed code; false (and 0) when it does not parse or lies outside
// 0..99.
bool ReadCodeZahl(const QString& digits, int& value) {
  int64_t v = 0;
  int32_t code = 0;
  // Parsing and range are checked together: a value that parses but lies outside 0..99, such as
  // 123, also yields false with value 0.
  if (PascalValInt(digits, v, code) && v >= 0 && v <= 99) {
    value = static_cast<int>(v);
    return true;
  }
  value = 0;
  return false;
}

QString ErrorText(const std::exception& e) {
  // The program's own exception types carry their message; any other exception falls back to
  // what(), read as UTF-8.
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  if (const auto* ini = dynamic_cast<const platform::IniFileError*>(&e)) return ini->message();
  return QString::fromUtf8(e.what());
}

}  // namespace

tStammApp* StammApp() { return gStammApp; }
void SetStammApp(tStammApp* app) { gStammApp = app; }

uint8_t KatalogCodeByte(QChar ch) {
  const QByteArray b = UnicodeToAnsi(QString(ch));
  // Only the first byte of the conversion is kept; a character without a code-page form gives 0.
  return b.isEmpty() ? 0 : static_cast<uint8_t>(b[0]);
}

QChar KatalogCodeChar(uint8_t byte) {
  // A byte that does not convert gives a null QChar.
  const QString s = AnsiToUnicode(QByteArray(1, static_cast<char>(byte)));
  return s.isEmpty() ? QChar() : s[0];
}

// ---------------------------------------------------------------- tStammApp

tStammApp::tStammApp(tBreloxAppParams params, std::function<void(tStammApp*)> onStammdatenGeladen,
                     uint8_t dictionaryWritable)
    : tBtrieveApp(std::move(params)),
      OnStammdatenGeladen(std::move(onStammdatenGeladen)),
      DictionaryWritable(dictionaryWritable) {
  // Set first, so that everything the start creates already reaches this object.
  gStammApp = this;
  // From here on the master-data models ask this object instead of the frame adapter.
  SetStammAppAccess(this);
  // Created here so that MainFormCreated and MainFormClosing can use it without a null check.
  EinstKalk = std::make_unique<tEinstKalk>();
}

tStammApp::~tStammApp() {
  FreeClassDictionary();
  // The pointers are cleared only while they still name this object, so a newer object installed
  // meanwhile stays registered.
  if (gStammApp == this) gStammApp = nullptr;
  if (StammAppAccess() == this) SetStammAppAccess(nullptr);
}

void tStammApp::ReadINIFile(tBreloxCustomIniFile* ini) {
  tBtrieveApp::ReadINIFile(ini);
  // Without a settings file the tariff fields keep their defaults (50, 100, 25, 20, 0).
  if (!ini) return;
  const QString section = QString::fromLatin1(kSonstigeEinstellungen);
  // Without the switch key none of the tariff keys is read and nothing is deleted.
  if (!ini->ValueExists(section, QStringLiteral("TarifZuschlagTu"))) return;
  TarifZuschlagTu = ini->ReadBool(section, QStringLiteral("TarifZuschlagTu"), false);
  TarifGrenze1 = static_cast<float>(ini->ReadFloat(section, QStringLiteral("TarifGrenze1"), 50));
  TarifGrenze2 = static_cast<float>(ini->ReadFloat(section, QStringLiteral("TarifGrenze2"), 100));
  TarifZu1 = static_cast<float>(ini->ReadFloat(section, QStringLiteral("TarifZu1"), 25));
  TarifZu2 = static_cast<float>(ini->ReadFloat(section, QStringLiteral("TarifZu2"), 20));
  TarifZu3 = static_cast<float>(ini->ReadFloat(section, QStringLiteral("TarifZu3"), 0));
  // Keys that ask for a migration stay until its result is stored: a start that cannot
  // store it must not lose them.
  if (!TarifZuschlagTu) DeleteTarifKeys(*ini);
}

void tStammApp::DeleteTarifKeys(tBreloxCustomIniFile& ini) const {
  const QString section = QString::fromLatin1(kSonstigeEinstellungen);
  // Removes all six tariff keys of the section, whether or not each one exists.
  for (const char* key : {"TarifZuschlagTu", "TarifGrenze1", "TarifGrenze2", "TarifZu1", "TarifZu2", "TarifZu3"})
    ini.DeleteKey(section, QString::fromLatin1(key));
}

void tStammApp::ReadINIFileUser(tBreloxCustomIniFile* ini) {
  tBtrieveApp::ReadINIFileUser(ini);
  // At start the search paths are read after this; the migration then waits for them.
  if (!GetStammdatenPfad().isEmpty()) MigrateTarifZuschlag();
}

void tStammApp::MigrateTarifZuschlag() {
  if (!TarifZuschlagTu) return;
  // The flag is cleared before the work, so in this run a failed migration is not tried again.
  TarifZuschlagTu = false;
  try {
    tParameter parameters;
    LoadDefaultParameters(&parameters);
    parameters.TuVereinbart = true;
    parameters.Bereiche->Clear();
    std::vector<std::pair<long double, long double>> ranges;
    ranges.emplace_back(TarifGrenze1, TarifZu1);
    // With the defaults (50, 25) and (100, 20): 50 < 100 adds the second range, but 100 is not <
    // 100, so no third range follows. With limits 30 and 60 the three ranges are (30, 25), (60,
    // 20) and (100, 0).
    if (TarifGrenze1 < 100) ranges.emplace_back(TarifGrenze2, TarifZu2);
    if (TarifGrenze2 < 100) ranges.emplace_back(100, TarifZu3);
    // The list is kept in ascending order of the upper limits.
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [grenze, zuschlag] : ranges)
      parameters.Bereiche->Add(tLoadingScope::CreateGrenze(grenze, zuschlag));
    SaveDefaultParameters(&parameters);
    // Deletion comes after the save: if the save throws, the old keys stay in the file. The file
    // is opened anew without a user list.
    DeleteTarifKeys(*CreateIniFile(nullptr, GetIniFileName()));
  } catch (const std::exception& e) {
    // The program starts all the same; the old keys are still there for the next start.
    ShowError(ErrorText(e));
  }
}

void tStammApp::PathSettingsChanged(int32_t changedKinds) {
  // Bit 1 stands for the master-data path and bit 128 for the calculation-data path.
  const bool stammdaten = (changedKinds & 1) != 0;
  if (stammdaten) {
    // The loading hook runs before any reload; the loaded hook runs only after the base class has
    // handled the change.
    if (OnStammdatenLaden) OnStammdatenLaden(this);
    // The catalogue code is emptied before the catalogues of the new folder are read.
    KatalogCode.clear();
    LoadZeitarten();
    LoadEFGKatalog();
    LoadAVKatalog();
    UpdateClassDictionary();
  }
  tBtrieveApp::PathSettingsChanged(changedKinds);
  if (stammdaten && OnStammdatenGeladen) OnStammdatenGeladen(this);
  if ((changedKinds & 128) && OnKalkDatenPfadGeaendert) OnKalkDatenPfadGeaendert(this);
  // The old tariff keys become surcharge defaults of the master-data folder once it is known.
  if (stammdaten && !GetStammdatenPfad().isEmpty()) MigrateTarifZuschlag();
}

void tStammApp::UpdateClassDictionary() {
  // Any nonzero DictionaryWritable makes the dictionary writable.
  UpdateClassDictionaryFor(GetStammdatenPfad(), DictionaryWritable != 0);
}

void tStammApp::LoadZeitarten() {
  std::unique_ptr<tZAListe> list;
  LoadZeitartenDateien(GetStammdatenPfad(), list);
  // When no list was read the previous time kinds stay in place.
  if (list) Zeitarten = std::move(list);
}

void tStammApp::LoadEFGKatalog() {
  // The old catalogue is freed before the new one is built, so a load that reads nothing leaves an
  // empty catalogue instead of the old one.
  EFGKatalog.reset();
  EFGKatalog = std::make_unique<tEFGListe>(100, 50);
  bool ok = true;
  EFGKatalog->LoadFromFile(GetEFGKatalogDatei(), false, ok);
}

void tStammApp::LoadAVKatalog() {
  AVKatalog.reset();
  AVKatalog = std::make_unique<tAVListe>(100, 50);
  bool ok = true;
  AVKatalog->LoadFromFile(GetAVKatalogDatei(), false, ok);
}

QString tStammApp::GetStammdatenPfad() const {
  if (!PathSettings) return {};
  const TNormPath* p = PathSettings->GetPath(1);
  // A path that is missing or has an empty directory gives an empty string; otherwise AddBackslash
  // appends the separator so that file names can be added directly.
  return p && !p->Directory.isEmpty() ? AddBackslash(p->Directory) : QString();
}

QString tStammApp::GetKalkDatenPfad() const {
  if (!PathSettings) return {};
  const TNormPath* p = PathSettings->GetPath(128);
  return p && !p->Directory.isEmpty() ? AddBackslash(p->Directory) : QString();
}

// The fixed names are found in any case (FindFileAnyCase): master-data folders copied from
// the earlier system hold "STANDARD.KAT" and the like.
QString tStammApp::GetAVKatalogDatei() const {
  return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("standard.kat"));
}
QString tStammApp::GetEFGKatalogDatei() const {
  return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("efg.kat"));
}

QString tStammApp::GetStdTextDatei(const QString& code) const {
  // A code of any other length gives an empty name.
  if (code.size() != 2) return {};
  // Two-character mode uses the code as the extension, e.g. "AB" gives "standard.tAB". In
  // four-character mode packed bytes 101 and 102 become "0102", giving "stan0102.dat".
  if (!LongCodes) return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("standard.t") + code);
  QString code4;
  ConvertCode2ToCode4(code, code4);
  return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("stan") + code4 + QStringLiteral(".dat"));
}

QString tStammApp::GetFormelDatei(const QString& code) const {
  if (code.size() != 2) return {};
  // Same pattern: "formel.d" plus the code, or "frm" plus the four-character code plus ".dat".
  if (!LongCodes) return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("formel.d") + code);
  QString code4;
  ConvertCode2ToCode4(code, code4);
  return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("frm") + code4 + QStringLiteral(".dat"));
}

QString tStammApp::GetAFormelDatei(const QString& code) const {
  if (code.size() != 2) return {};
  if (!LongCodes) return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("aformel.d") + code);
  QString code4;
  ConvertCode2ToCode4(code, code4);
  // FindFileAnyCase also finds the upper-case ".DAT" when the file name on disk is lower case.
  return FindFileAnyCase(GetStammdatenPfad() + QStringLiteral("afrm") + code4 + QStringLiteral(".DAT"));
}

void tStammApp::MainFormCreated() {
  // Long codes are switched off on every main-form creation, even when the start failed.
  SetLongCodes(false);
  // After a failed start, or without a user list, no settings are read or written.
  if (GetStartFailed() || !UserList) return;
  auto ini = CreateIniFile(UserList.get(), GetIniFileName());
  EinstKalk->ReadSettings(*ini);
}

void tStammApp::MainFormClosing() {
  if (GetStartFailed() || !UserList) return;
  auto ini = CreateIniFile(UserList.get(), GetIniFileName());
  // Only the rounding part of the calculation settings is written back.
  WriteEinstKalk(*ini);
}

void tStammApp::WriteEinstKalk(tBreloxCustomIniFile& ini) const { EinstKalk->WriteRundung(ini); }

std::unique_ptr<tStammApp> CreateStammApp(tBreloxAppParams params,
                                          std::function<void(tStammApp*)> onStammdatenGeladen,
                                          uint8_t dictionaryWritable) {
  WriteLog(QStringLiteral("· tStammApp.Create ..."), tracelog::kBegin, true);
  auto app = std::make_unique<tStammApp>(std::move(params), std::move(onStammdatenGeladen), dictionaryWritable);
  // Start runs after construction, so everything the start creates already finds gStammApp set.
  app->Start();
  WriteLog(QStringLiteral("· ... tStammApp.Create"), tracelog::kEnd, true);
  return app;
}

// ---------------------------------------------------------------- catalogue codes

bool ConvertCode4ToCode2(const QString& code, QString& code2) {
  // Only the first four characters count.
  const QString c = code.left(4);
  bool ok = true;
  code2.clear();
  if (StammApp() && StammApp()->GetLongCodes()) {
    // Shown forms that map to fixed stored forms; four blanks map to an empty code.
    static const std::pair<const char*, const char*> kSpecial[] = {
        {"****", "**"}, {"-St-", "St"}, {" -> ", "->"}, {"/MTM", "/M"}, {"    ", ""}};
    bool special = false;
    for (const auto& [shown, stored] : kSpecial) {
      if (c == QLatin1String(shown)) {
        code2 = QLatin1String(stored);
        special = true;
        break;
      }
    }
    if (!special) {
      const QString t = TrimKatalogText(c);
      // For "0102" the numbers are 1 and 2, which become bytes 101 and 102.
      if (t.size() == 4) {
        int n1 = 0;
        int n2 = 0;
        if (!ReadCodeZahl(t.left(2), n1)) ok = false;
        if (!ReadCodeZahl(t.mid(2, 2), n2)) ok = false;
        // A part that does not parse counts as 0, so the code is still built (byte 100) while ok
        // turns false.
        code2 = CodeOf(static_cast<uint8_t>(100 + n1), static_cast<uint8_t>(100 + n2));
      } else if (c == kMittelpunkte + kMittelpunkte) {
        code2 = kMittelpunkte;
      }
    }
  } else if (!c.isEmpty()) {
    // In two-character mode a byte of 100 or more marks a packed code that belongs to the
    // four-character mode.
    code2 = c.left(2);
    if (code2 != kMittelpunkte && code2 != QStringLiteral("St")) {
      for (QChar ch : code2)
        if (KatalogCodeByte(ch) >= 100) ok = false;
    }
  }
  // The mode question is offered only after the conversion has finished, so code2 is already set.
  if (!ok) AskCodeModusWechsel();
  return ok;
}

bool ConvertCode2ToCode4(const QString& code2, QString& code4) {
  if (!(StammApp() && StammApp()->GetLongCodes())) {
    // Without an application object, or in two-character mode, the code passes through unchanged.
    code4 = code2;
    return true;
  }
  QString c = code2.left(2);
  // A shorter code is padded on the left, e.g. "A" becomes " A".
  if (c.size() < 2) c = c.rightJustified(2, u' ');
  static const std::pair<const char*, const char*> kSpecial[] = {
      {"->", " -> "}, {"**", "****"}, {"/M", "/MTM"}, {"St", "-St-"}, {"  ", "    "}};
  for (const auto& [stored, shown] : kSpecial) {
    if (c == QLatin1String(stored)) {
      code4 = QLatin1String(shown);
      return true;
    }
  }
  bool ok = true;
  QString digits;
  for (QChar ch : c) {
    const uint8_t b = KatalogCodeByte(ch);
    if (b < 100 || b > 199) ok = false;
    // Each byte gives two digits of byte minus 100, e.g. bytes 101 and 112 give "01" and "12", so
    // the code is "0112".
    digits += QString::number(static_cast<uint8_t>(b - 100)).rightJustified(2, u'0');
  }
  code4 = digits.left(4);
  if (!ok) AskCodeModusWechsel();
  return ok;
}

void AskCodeModusWechsel() {
  tStammApp* app = StammApp();
  // The guard stops a conversion during the open question from asking again.
  if (!app || gAskingCodeModus || app->CodeModusNichtFragen) return;
  gAskingCodeModus = true;
  // The question names the other code length: 2 while long codes are on, else 4.
  const QString text = GetLanguageText(998) + QStringLiteral("\r") + GetLanguageText(999) + u' ' +
                       (app->GetLongCodes() ? u'2' : u'4') + GetLanguageText(1000) + QStringLiteral("\r") +
                       GetLanguageText(1001);
  bool yes = false;
  try {
    yes = AskYesNo(text);
  } catch (...) {
    // The guard flag is reset before the exception travels on, so later questions are not blocked.
    gAskingCodeModus = false;
    throw;
  }
  gAskingCodeModus = false;
  // The object may have gone while the question was on the screen.
  if (StammApp() != app) return;
  // Yes switches the mode; no suppresses the question for the rest of the run.
  if (yes)
    app->SetLongCodes(!app->GetLongCodes());
  else
    app->CodeModusNichtFragen = true;
}
