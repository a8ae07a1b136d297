/*
 * Answers master-data requests from catalogue and formula files. A standard text is looked up in
 * the catalogue list named by the leading characters of its code, and its remark is attached. A
 * time formula is found by scanning the fixed-size records of its work method's formula file and
 * is built by FormelAusSatz. An EFG is built from its code and its catalogue name. When caching is
 * on, text and formula look-ups each pass through their own tStammcache, which also remembers
 * misses; the default parameters are held with a Ticks timestamp, and ReloadWhenStale renews them
 * before each read or comparison. FindKostenstelle keeps one provider in a function-local owner,
 * creates it on demand and frees it from a post routine.
 */
#include "masterdata/kalk/stammdatenalt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <array>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "masterdata/formula/allgemeineformel.h"
#include "masterdata/formula/tombelformel.h"
#include "masterdata/grundliste.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/zeitformel.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/stammappaccess.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zaliste.h"
#include "platform/clock.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/systemerror.h"

namespace {

// The clock's milliseconds are cut to 32 bits, so the value wraps; ReloadWhenStale allows for
// this.
uint32_t Ticks() { return static_cast<uint32_t>(platform::clock().Milliseconds()); }

// A clone of o as T, or nothing when o is null or its clone has another type. The clone leaves its
// first owner only after the cast succeeded, so a failed cast still frees it.
template <class T>
std::unique_ptr<T> CloneAs(const T* o) {
  if (!o) return nullptr;
  std::unique_ptr<tStreamable> c = o->Clone();
  if (auto* t = dynamic_cast<T*>(c.get())) {
    c.release();
    return std::unique_ptr<T>(t);
  }
  return nullptr;
}

// The formula made from a formula record of the older files: 'P' a TOMBEL formula, else a
// general formula. The record's texts are converted from the DOS character set first; a record
// the formula refuses (a term code outside a byte, a wrong size) gives no formula.
std::unique_ptr<tStammdatenObject> FormelAusSatz(char Kind, const QByteArray& Satz, const tStammdatenIdx& Entry) {
  // A copy is taken because the conversions work in place; Satz stays as the caller read it.
  QByteArray record = Satz;
  std::unique_ptr<tSTDTextIdx> ref;
  // Only an entry that is a tSTDTextIdx gives the formula a reference; any other entry leaves it
  // without one.
  if (auto* idx = dynamic_cast<const tSTDTextIdx*>(&Entry)) ref = CloneAs<tSTDTextIdx>(idx);
  if (Kind == 'P') {
    ConvertTombelRecord(record);
    return tTombelFormel::CreateFromRecord(record, std::move(ref));
  }
  ConvertAFormelRecord(record);
  return tAllgemeineFormel::CreateFromRecord(record, std::move(ref));
}

// The catalogue code in two characters: the four-character form packed, else as given.
QString PackedCode(const QString& Code) {
  QString code2 = Code;
  // A failed conversion, or any length other than four, returns the code unchanged.
  if (Code.size() == 4 && ConvertCode4ToCode2(Code, code2)) return code2;
  return Code;
}

}  // namespace

// ---------------------------------------------------------------------- tStammcache

bool tStammcache::Find(const QString& Key, std::unique_ptr<tStreamable>& Object) const {
  // Keys are trimmed in both Find and Add, so " AB" and "AB " reach the same entry. A cached null
  // returns true with a null Object, which tells a known miss from an unknown key.
  auto it = Items.find(Key.trimmed());
  if (it == Items.end()) return false;
  Object = it->second ? it->second->Clone() : nullptr;
  return true;
}

// The first object stored for a key stays, and a later Add with that key is ignored. A clone is
// stored, so the caller keeps Object.
void tStammcache::Add(const QString& Key, const tStreamable* Object) {
  const QString key = Key.trimmed();
  if (key.isEmpty() || Items.count(key)) return;
  Items.emplace(key, Object ? Object->Clone() : nullptr);
}

// ---------------------------------------------------------------------- tStammdatenAlt

tStammdatenAlt::tStammdatenAlt(const QString& Path) : tKalkStammdaten(Path) {
  // A virtual call from the base constructors would not reach this class: the defaults are
  // loaded here.
  LadeStandardParameter();
}

tStammdatenAlt::~tStammdatenAlt() {
  STDTextCache.reset();
  FormelCache.reset();
  Parameter.reset();
}

void tStammdatenAlt::SetCaching(bool Flag) {
  // Setting the current state does nothing, so switching caching on twice keeps what is cached.
  // Switching it off drops both caches with their contents.
  if (Flag == (CacheOn != 0)) return;
  if (Flag) {
    STDTextCache = std::make_unique<tStammcache>();
    FormelCache = std::make_unique<tStammcache>();
  } else {
    STDTextCache.reset();
    FormelCache.reset();
  }
  CacheOn = Flag ? 1 : 0;
}

std::unique_ptr<tStammdatenObject> tStammdatenAlt::GetEFG(tStammdatenIdx* Entry) {
  if (!Entry) return nullptr;
  // An entry that already holds its object gets a clone of that object, and the catalogue is not
  // consulted.
  if (Entry->HasObject()) return CloneAs<tStammdatenObject>(Entry->Objekt.get());
  QString name;
  // Without an app or an EFG catalogue the name stays empty, and the EFG is built from the code
  // alone.
  if (tStammApp* app = StammApp(); app && app->EFGKatalog) app->EFGKatalog->GetTextZuCode(Entry->Code, name);
  return MakeStreamable<tEFG>(Entry->Code, name);
}

std::unique_ptr<tStammdatenObject> tStammdatenAlt::GetSTDText(const QString& Code) {
  // A cache hit returns before any file is read and is not counted in KatalogLesungen.
  if (CacheOn && STDTextCache) {
    std::unique_ptr<tStreamable> cached;
    if (STDTextCache->Find(Code, cached)) return TakeAs<tStammdatenObject>(std::move(cached));
  }
  tStammApp* app = StammApp();
  // Without an app the catalogue part of the code is two characters long.
  const int L = app ? app->GetCodeLaenge() : 2;
  const QString katalogCode = PackedCode(Code.left(L).trimmed());
  // Example with L = 2 and Code "XY123407": the catalogue is "XY" and the rest "123407", giving
  // nummer "1234" and zusatz "07". A rest shorter than two characters leaves nummer empty.
  const QString rest = Code.mid(L);
  std::unique_ptr<tSTDText> result;
  tStandardliste liste(10, 10);
  bool ok = false;
  ++KatalogLesungen;
  liste.LoadFromFile(app ? app->GetStdTextDatei(katalogCode) : QString(), ok);
  if (ok) {
    const QString zusatz = rest.right(2).trimmed();
    const QString nummer = rest.left(std::max<qsizetype>(rest.size() - 2, 0)).trimmed();
    if (tStandardtext* entry = liste.Find(nummer, zusatz)) {
      std::array<uint8_t, platform::recordmanager::kPosBlockSize> pos{};
      int status = 0;
      // The remark is read by the entry's key and attached to the list entry. A failed read leaves
      // no remark, and the file is closed only when it opened.
      OpenStdBemerkungDatei(-2, pos.data(), status);
      if (status == 0) {
        auto bem = std::make_unique<tStdBemerkung>(entry->GetKey());
        int r = 0;
        bem->Read(pos.data(), r);
        entry->Bemerkung = r == 0 ? std::move(bem) : nullptr;
        CloseStdBemerkungDatei(pos.data(), status);
      }
      result = MakeStreamable<tSTDText>(STDTextDefaultModus(), entry);
    }
  }
  // A miss is cached as null too, so while caching is on the catalogue is not read again for the
  // same code.
  if (CacheOn && STDTextCache) STDTextCache->Add(Code, result.get());
  return result;
}

std::unique_ptr<tStammdatenObject> tStammdatenAlt::GetSTDTextByIdx(tStammdatenIdx* Entry) {
  return Entry ? GetSTDText(Entry->Code) : nullptr;
}

std::unique_ptr<tStammdatenObject> tStammdatenAlt::GetZeitformel(tStammdatenIdx* Entry) {
  if (!Entry) return nullptr;
  // A temporary index is built from the entry's record and code; when it yields no standard text
  // there is no formula.
  auto idx = MakeStreamable<tSTDTextIdx>(STDTextDefaultModus(), Entry->Datensatz, Entry->Code);
  if (!idx->GetSTDText()) return nullptr;
  return GetZeitformelByIdx(idx.get());
}

std::unique_ptr<tStammdatenObject> tStammdatenAlt::GetZeitformelByIdx(tStammdatenIdx* Entry) {
  auto* idx = dynamic_cast<tSTDTextIdx*>(Entry);
  tSTDText* text = idx ? idx->GetSTDText() : nullptr;
  if (!text) return nullptr;
  const QString key = text->GetCode();
  // Formulas are cached under the code of their standard text.
  if (CacheOn && FormelCache) {
    std::unique_ptr<tStreamable> cached;
    if (FormelCache->Find(key, cached)) return TakeAs<tStammdatenObject>(std::move(cached));
  }
  std::unique_ptr<tStammdatenObject> result;
  const uint8_t emv = text->GetEMVCode();
  // Only EMV code 'P' (TOMBEL record) or 'A' (general formula) leads to a formula. Any other code
  // gives null, which is cached like a failed read.
  if (emv == 'P' || emv == 'A') {
    if (std::optional<QByteArray> satz = LeseFormelSatz(*text, emv == 'P'))
      result = FormelAusSatz(static_cast<char>(emv), *satz, *idx);
  }
  if (CacheOn && FormelCache) FormelCache->Add(key, result.get());
  return result;
}

// Bypasses FormelCache. The formula gets a new mode-0 index with the entry's record and code, not
// the entry itself.
std::unique_ptr<tTombelFormel> tStammdatenAlt::CreateTombelFormel(tStammdatenIdx* STDTextEntry) {
  auto* idx = dynamic_cast<tSTDTextIdx*>(STDTextEntry);
  tSTDText* text = idx ? idx->GetSTDText() : nullptr;
  if (!text) return nullptr;
  std::optional<QByteArray> satz = LeseFormelSatz(*text, true);
  if (!satz) return nullptr;
  ConvertTombelRecord(*satz);
  return tTombelFormel::CreateFromRecord(*satz, MakeStreamable<tSTDTextIdx>(uint8_t{0}, idx->Datensatz, idx->Code));
}

std::unique_ptr<tAllgemeineFormel> tStammdatenAlt::CreateAFormel(tStammdatenIdx* STDTextEntry) {
  auto* idx = dynamic_cast<tSTDTextIdx*>(STDTextEntry);
  tSTDText* text = idx ? idx->GetSTDText() : nullptr;
  if (!text) return nullptr;
  std::optional<QByteArray> satz = LeseFormelSatz(*text, false);
  if (!satz) return nullptr;
  ConvertAFormelRecord(*satz);
  return tAllgemeineFormel::CreateFromRecord(*satz,
                                             MakeStreamable<tSTDTextIdx>(uint8_t{0}, idx->Datensatz, idx->Code));
}

int tStammdatenAlt::GetZAKlasse(int Gruppe, int Nummer) {
  tStammApp* app = StammApp();
  // Without an app or a Zeitarten list the result is 0; Gruppe is cut to a byte.
  return app && app->Zeitarten ? app->Zeitarten->GetKlasse(static_cast<uint8_t>(Gruppe), Nummer) : 0;
}

void tStammdatenAlt::GetZACode(int Gruppe, int Nummer, QString& S) {
  tStammApp* app = StammApp();
  S = app && app->Zeitarten ? app->Zeitarten->GetCode4(static_cast<uint8_t>(Gruppe), Nummer) : QString();
}

bool tStammdatenAlt::IsSTDTextVeraltet(const tStammKalkObject* Text) {
  if (!Text) return true;
  // With caching on, the comparison may be against the cached text rather than a new read. A null
  // Text counts as outdated, and so does a text that is no longer found.
  std::unique_ptr<tStammdatenObject> current = GetSTDText(Text->GetCode());
  return !current || !current->IsEqual(Text);
}

bool tStammdatenAlt::IsZeitformelVeraltet(const tStammKalkObject* Formel) {
  auto* f = dynamic_cast<const tZeitformel*>(Formel);
  if (!f || !f->StdTextRef) return true;
  // A clone of the formula's reference is passed because GetZeitformelByIdx takes a non-const
  // index. A formula without a reference counts as outdated.
  std::unique_ptr<tSTDTextIdx> entry = CloneAs<tSTDTextIdx>(f->StdTextRef.get());
  std::unique_ptr<tStammdatenObject> current = entry ? GetZeitformelByIdx(entry.get()) : nullptr;
  return !current || !current->IsEqual(Formel);
}

void tStammdatenAlt::LadeStandardParameter() {
  // The new parameters replace the held ones only after loading succeeded. A load that raises
  // leaves the previous parameters and their timestamp.
  auto p = MakeStreamable<tParameter>();
  ++ParameterLesungen;
  LoadDefaultParameters(p.get());
  Parameter = std::move(p);
  ParameterTime = Ticks();
}

void tStammdatenAlt::ReloadWhenStale() {
  const uint32_t now = Ticks();
  // Reloads when no parameters are held, when more than 2000 ms have passed, or when the clock
  // reads below the stamp because the 32-bit count wrapped. Example: with stamp 1000, now 3000
  // keeps them and now 3001 reloads.
  if (!Parameter || now < ParameterTime || now - ParameterTime > 2000) LadeStandardParameter();
}

std::unique_ptr<tParameter> tStammdatenAlt::GetStandardParameter() {
  ReloadWhenStale();
  // A clone is returned, so callers cannot change the held parameters.
  return CloneAs<tParameter>(Parameter.get());
}

void tStammdatenAlt::SetStandardParameter(const tParameter* P) {
  // Reloaded right after saving, so the held copy and its timestamp match the file just written.
  SaveDefaultParameters(P);
  LadeStandardParameter();
}

bool tStammdatenAlt::StandardParameterGeaendert(const tParameter* P) {
  if (!P) return false;
  ReloadWhenStale();
  // A null P counts as unchanged; the comparison passes 0x13FF as the flag argument of IsEqual.
  return !P->IsEqual(Parameter.get(), 0x13FF);
}

std::optional<QByteArray> tStammdatenAlt::LeseFormelSatz(const tSTDText& Text, bool Tombel) {
  tStammApp* app = StammApp();
  // Without an app there are no file names, so nothing can be found.
  if (!app) return std::nullopt;
  const QString av = PackedCode(Text.AVCode.trimmed());
  const QString datei = Tombel ? app->GetFormelDatei(av) : app->GetAFormelDatei(av);
  if (datei.isEmpty() || !QFileInfo(datei).isFile()) return std::nullopt;
  // The text's key is built with RohCode set to 1, and RohCode is restored right after. The
  // caller's text is left as it was, which is what the const_cast relies on.
  auto& text = const_cast<tSTDText&>(Text);
  const uint8_t roh = text.RohCode;
  text.RohCode = 1;
  const QString wanted = BuildStdBemerkungKey(text.GetCode());
  text.RohCode = roh;
  // Each file holds records of one fixed size: 362 bytes for TOMBEL and 4203 for general formulas.
  const int size = Tombel ? kTombelSatzSize : kAFormelSatzSize;
  QFile file(datei);
  ++FormelLesungen;
  // errno is cleared first so that the value captured after a failed open belongs to this open.
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) {
    const int error = errno;
    ShowError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.\r%2").arg(datei, platform::FileErrorText(error, file.error())));
    return std::nullopt;
  }
  QByteArray satz(size, '\0');
  // A partial last record is ignored.
  for (;;) {
    errno = 0;
    const qint64 n = file.read(satz.data(), size);
    if (n < 0) {
      const int error = errno;
      ShowError(QStringLiteral("Fehler beim Lesen der Datei %1.\r%2").arg(datei, platform::FileErrorText(error, file.error())));
      return std::nullopt;
    }
    // Fewer bytes than one record means the end of the file, so no record matched.
    if (n < size) return std::nullopt;
    // The key: the first 9 characters of the short string at the record's start.
    const int len = std::min<int>(static_cast<uint8_t>(satz[0]), size - 1);
    const QString code = OemToUnicode(satz.mid(1, len)).left(9);
    // Both sides go through BuildStdBemerkungKey, so the record's code and the text's code are
    // compared in the same form.
    if (BuildStdBemerkungKey(code) == wanted) return satz;
  }
}

// ---------------------------------------------------------------------- FindKostenstelle

namespace {
// Owns the provider that FindKostenstelle creates; being function-local, it exists from its first
// use.
std::unique_ptr<tStammdatenAlt>& KostenstellenProvider() {
  static std::unique_ptr<tStammdatenAlt> provider;
  return provider;
}
}  // namespace

std::shared_ptr<tKostenstelle> FindKostenstelle(const QString& Key) {
  // An empty key returns at once, without creating a provider.
  if (Key.isEmpty()) return nullptr;
  tStammAppAccess* app = StammAppAccess();
  const QString pfad = app ? app->GetStammdatenPfad() : QString();
  // A provider is built here only when KalkStammdatenProvider yields none.
  tKalkStammdaten* provider = KalkStammdatenProvider();
  if (!provider) {
    // Built completely or not at all: a failure leaves nothing behind and the next
    // look-up tries again.
    KostenstellenProvider() = std::make_unique<tStammdatenAlt>(pfad);
    provider = KostenstellenProvider().get();
    // The provider lives until the program ends; it closes its database while the record
    // manager still exists, not among the static destructors.
    static bool cleanupRegistered = false;
    // Registered once. Without a QCoreApplication nothing is registered, and a later call made
    // while an application exists registers it.
    if (!cleanupRegistered && QCoreApplication::instance()) {
      cleanupRegistered = true;
      qAddPostRoutine(FreeKostenstellenProvider);
    }
  } else if (provider->GetPfad() != pfad) {
    // A folder change moves the existing provider rather than building a new one.
    provider->SetPfad(pfad);
  }
  return provider->LookupKostenstelle(Key);
}

// Resetting an empty owner does nothing.
void FreeKostenstellenProvider() { KostenstellenProvider().reset(); }
