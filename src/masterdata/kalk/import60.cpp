#include "masterdata/kalk/import60.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <exception>

#include "base/lang/messages.h"
#include "base/text/codepage.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "platform/clock.h"

namespace {

constexpr uint16_t kOpGetEqual = 5;
constexpr uint16_t kOpGetNext = 6;
constexpr uint16_t kOpGetFirst = 12;
constexpr int16_t kStatusEndOfFile = 9;
constexpr int16_t kStatusDataBufferTooShort = 22;
constexpr int8_t kOpenReadOnly = -2;
// The engine may write a key of the file's own length into the key buffer; a file whose
// keys are longer than the declared ones must not write past it.
constexpr size_t kKeyBufferSize = 255;

uint16_t U16(const uint8_t* p, int at) {
  uint16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}
uint32_t U32(const uint8_t* p, int at) {
  uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
void PutU16(uint8_t* p, int at, uint16_t v) { std::memcpy(p + at, &v, 2); }
void PutU32(uint8_t* p, int at, uint32_t v) { std::memcpy(p + at, &v, 4); }

uint8_t KeyLength(uint8_t KeyNo, std::initializer_list<uint8_t> Lengths) {
  return KeyNo < Lengths.size() ? *(Lengths.begin() + KeyNo) : 0;
}

}  // namespace

// ---------------------------------------------------------------------- old files

tImportDb60::tImportDb60(const QString& FileName) : tBtrieveDatei(FileName, kOpenReadOnly) {}

void tImportDb60::CreateFile() {
  throw Exception(QStringLiteral("Die Datei ") + FileName.trimmed() + QStringLiteral(" wurde nicht gefunden.") +
                  QStringLiteral("Datenbankkonvertierung wird abgebrochen."));
}

int16_t tImportDb60::Read(uint16_t Op) {
  std::fill(RecordBuffer.begin(), RecordBuffer.end(), 0);
  if (KeyBuffer.size() < kKeyBufferSize) KeyBuffer.resize(kKeyBufferSize, 0);
  uint16_t len = static_cast<uint16_t>(RecordBuffer.size());
  return Execute(Op, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
}

bool tImportDb60::GetFirst() {
  if (Read(kOpGetFirst) == kStatusEndOfFile) return false;
  CheckStatus();
  return true;
}

bool tImportDb60::GetNext() {
  if (Read(kOpGetNext) == kStatusEndOfFile) {
    AtEOF = true;
    return false;
  }
  CheckStatus();
  return true;
}

void tImportDb60::GetEqual(const void* Key, int Size) {
  KeyBuffer.assign(std::max<size_t>(kKeyBufferSize, KeyBuffer.size()), 0);
  std::memcpy(KeyBuffer.data(), Key, static_cast<size_t>(std::clamp(Size, 0, static_cast<int>(kKeyBufferSize))));
  Read(kOpGetEqual);
  CheckStatus();
}

uint8_t tSTDVorDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {4, 30, 21}); }
uint8_t tSTDAblDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {6, 30}); }
uint8_t tBemerkungsDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {4, 31}); }
uint8_t tKSTDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {4, 30, 21}); }
uint8_t tAplanDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {4, 30, 4}); }
uint8_t tVorgangDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {8, 30}); }
uint8_t tAblaufDb60::GetKeyLength(uint8_t KeyNo) const { return KeyLength(KeyNo, {10, 30}); }

void tBemerkungsDb60::ReadBemerkung(uint32_t Number) {
  std::fill(RecordBuffer.begin(), RecordBuffer.end(), 0);
  if (Number == 0) return;
  KeyBuffer.assign(std::max<size_t>(kKeyBufferSize, KeyBuffer.size()), 0);
  PutU32(KeyBuffer.data(), 0, Number);
  const int16_t status = Read(kOpGetEqual);
  if (status != 0 && status != kStatusDataBufferTooShort) {
    std::fill(RecordBuffer.begin(), RecordBuffer.end(), 0);
    return;
  }
  uint8_t* satz = RecordBuffer.data();
  int16_t n;
  std::memcpy(&n, satz + import60::BemerkungLaenge, 2);
  // A length outside the text field would run past the record.
  n = static_cast<int16_t>(std::clamp<int>(n, 0, import60::BemerkungMax));
  std::memcpy(satz + import60::BemerkungLaenge, &n, 2);
  for (int i = 0; i < n; ++i) satz[import60::BemerkungText + i] = OemToAnsiByte(satz[import60::BemerkungText + i]);
}

std::unique_ptr<tBemerkungsDb60> OpenBemerkungen60(const QString& FileName) {
  try {
    return tBtrieveDatei::Make<tBemerkungsDb60>(FileName);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------- standard operations

namespace {

// The version-6.0 constructors of the operation and the work plan.
std::unique_ptr<tDbObject> ErzeugeStdVorgang(const QByteArray& Satz, const tAblaufListe60& Abschnitte,
                                             const QByteArray* Bemerkung, tFieldDDFListe* Felder) {
  tImportVorgang60 vorgang;
  vorgang.Record = Satz;
  if (Bemerkung) vorgang.SetBemerkung(*Bemerkung);
  vorgang.Abschnitte = Abschnitte;
  return calc::tVorgang::CreateFromSatz60(vorgang, Felder);
}

std::unique_ptr<tDbObject> ErzeugeArbeitsplan(const QByteArray& Satz, tFieldDDFListe* Felder,
                                              tVorgangsListe60& Vorgaenge) {
  return calc::tArbeitsplan::CreateFromSatz60(Satz, Felder, Vorgaenge);
}

}  // namespace

tSTDVorImport::tSTDVorImport(const QString& Folder, tKalkDatenbank* Db)
    : BemerkungBuffer(kBemerkung60Size, '\0'), Datenbank(Db), Erzeuge(ErzeugeStdVorgang) {
  Vorgaenge = tBtrieveDatei::Make<tSTDVorDb60>(Folder + QStringLiteral("STDVOR2S.STD"));
  Ablaeufe = tBtrieveDatei::Make<tSTDAblDb60>(Folder + QStringLiteral("STDVOR3S.STD"));
  Bemerkungen = OpenBemerkungen60(Folder + QStringLiteral("STDVORBS.STD"));
  Felder = std::make_unique<tFieldDDFListe>();
}

tSTDVorImport::~tSTDVorImport() = default;

void tSTDVorImport::LoadAbschnitte() {
  Abschnitte = tAblaufListe60();
  const uint8_t* satz = Vorgaenge->Satz();
  if (U16(satz, import60::AblaufAnzahl) == 0) return;
  const uint32_t nr = U32(satz, import60::Nummer);
  uint8_t key[6];
  PutU16(key, 0, 1);
  PutU32(key, 2, nr);
  Ablaeufe->GetEqual(key, sizeof key);
  do {
    Abschnitte.Add(Ablaeufe->SatzBytes());
  } while (Ablaeufe->GetNext() && U32(Ablaeufe->Satz(), import60::StdAblaufVorNr) == nr);
}

void tSTDVorImport::ReadBemerkung() {
  if (!Bemerkungen) return;
  Bemerkungen->ReadBemerkung(U32(Vorgaenge->Satz(), import60::BemerkungNr));
  BemerkungBuffer = Bemerkungen->SatzBytes();
}

void tSTDVorImport::Run(tImportAnzeige60& Anzeige) {
  const uint32_t count = Vorgaenge->GetRecordCount(0);
  if (count == 0) return;
  Anzeige.Start(QStringLiteral("Standardvorgänge werden übernommen..."), static_cast<int32_t>(count));
  bool more = Vorgaenge->GetFirst();
  if (more) {
    LoadAbschnitte();
    ReadBemerkung();
  }
  bool go = Anzeige.Step();
  while (more && go) {
    std::unique_ptr<tDbObject> vorgang = Erzeuge(Vorgaenge->SatzBytes(), Abschnitte, Bemerkung(), Felder.get());
    Datenbank->InsertObject(vorgang.get(), false);
    vorgang.reset();
    more = Vorgaenge->GetNext();
    if (more) {
      LoadAbschnitte();
      ReadBemerkung();
    }
    go = Anzeige.Step();
  }
}

// ---------------------------------------------------------------------- cost centres

tKSTImport::tKSTImport(const QString& Folder, tKalkDatenbank* Db) : Datenbank(Db) {
  Kostenstellen = tBtrieveDatei::Make<tKSTDb60>(Folder + QStringLiteral("MASCHINE.DAT"));
  Felder = std::make_unique<tFieldDDFListe>();
}

tKSTImport::~tKSTImport() = default;

void tKSTImport::Run(tImportAnzeige60& Anzeige) {
  Uebernommen = 0;
  Uebersprungen = 0;
  const uint32_t count = Kostenstellen->GetRecordCount(0);
  if (count == 0) return;
  Anzeige.Start(QStringLiteral("Kostenstellen werden übernommen..."), static_cast<int32_t>(count));
  bool more = Kostenstellen->GetFirst();
  bool go = Anzeige.Step();
  while (more && go) {
    // A record that cannot be built ends the import.
    std::unique_ptr<tKostenstelle> k =
        tKostenstelle::CreateFromSatz60(Kostenstellen->Satz(), kKostenstelle60Size, Felder.get());
    // A record that cannot be stored is left out and the import goes on.
    try {
      Datenbank->BeginTransaction();
      try {
        Datenbank->InsertObject(k.get(), false);
        Datenbank->EndTransaction();
        ++Uebernommen;
      } catch (...) {
        Datenbank->AbortTransaction();
        throw;
      }
    } catch (const std::exception&) {
      ++Uebersprungen;
    }
    k.reset();
    more = Kostenstellen->GetNext();
    go = Anzeige.Step();
  }
  if (Uebersprungen > 0)
    ShowWarning(QStringLiteral("%1 Kostenstelle(n) konnte(n) nicht gespeichert werden und wurde(n) nicht übernommen.")
                    .arg(Uebersprungen));
}

// ---------------------------------------------------------------------- work plans

tAplanImport::tAplanImport(const QString& Folder, tKalkDatenbank* Db, const QString& Prefix)
    : Datenbank(Db), Erzeuge(ErzeugeArbeitsplan) {
  const QString base = Folder + Prefix;
  Plaene = tBtrieveDatei::Make<tAplanDb60>(base + QStringLiteral("1A.APL"));
  VorgangDatei = tBtrieveDatei::Make<tVorgangDb60>(base + QStringLiteral("2A.APL"));
  Ablaeufe = tBtrieveDatei::Make<tAblaufDb60>(base + QStringLiteral("3A.APL"));
  Bemerkungen = OpenBemerkungen60(base + QStringLiteral("BA.APL"));
  Felder = std::make_unique<tFieldDDFListe>();
  Vorgaenge = std::make_unique<tVorgangsListe60>();
}

tAplanImport::~tAplanImport() = default;

void tAplanImport::LoadVorgaenge() {
  Vorgaenge = std::make_unique<tVorgangsListe60>();
  const uint8_t* plan = Plaene->Satz();
  if (U16(plan, import60::VorgangAnzahl) == 0) return;
  const uint32_t planNr = U32(plan, import60::Nummer);
  // The count only decides whether operations are read: every consecutive record of the
  // plan is taken.
  uint8_t key[10];
  PutU32(key, 0, 1);
  PutU32(key, 4, planNr);
  VorgangDatei->GetEqual(key, 8);
  do {
    auto v = std::make_unique<tImportVorgang60>();
    v->Record = VorgangDatei->SatzBytes();
    Vorgaenge->Add(std::move(v));
  } while (VorgangDatei->GetNext() && U32(VorgangDatei->Satz(), import60::VorgangPlanNr) == planNr);

  for (int i = 1; i <= Vorgaenge->Count(); ++i) {
    tImportVorgang60* v = Vorgaenge->GetVorgang(i);
    const auto* satz = reinterpret_cast<const uint8_t*>(v->Record.constData());
    if (U16(satz, import60::AblaufAnzahl) == 0) continue;
    const uint32_t vorgangNr = U16(satz, import60::VorgangNr);
    PutU16(key, 0, 1);
    PutU32(key, 2, vorgangNr);
    PutU32(key, 6, planNr);
    Ablaeufe->GetEqual(key, 10);
    do {
      v->Abschnitte.Add(Ablaeufe->SatzBytes());
    } while (Ablaeufe->GetNext() && U32(Ablaeufe->Satz(), import60::AblaufVorgangNr) == vorgangNr &&
             U32(Ablaeufe->Satz(), import60::AblaufPlanNr) == planNr);
  }

  if (!Bemerkungen) return;
  for (int i = 1; i <= Vorgaenge->Count(); ++i) {
    tImportVorgang60* v = Vorgaenge->GetVorgang(i);
    const uint32_t nr = U32(reinterpret_cast<const uint8_t*>(v->Record.constData()), import60::BemerkungNr);
    if (nr == 0) continue;
    Bemerkungen->ReadBemerkung(nr);
    v->SetBemerkung(Bemerkungen->SatzBytes());
  }
}

void tAplanImport::Run(tImportAnzeige60& Anzeige) {
  const uint32_t count = Plaene->GetRecordCount(0);
  if (count == 0) return;
  tStammdatenAlt* provider = dynamic_cast<tStammdatenAlt*>(StammdatenProvider());
  // The provider reads each standard text and formula once while the caching is on.
  struct Caching {
    tStammdatenAlt* p;
    explicit Caching(tStammdatenAlt* provider) : p(provider) {
      if (p) p->SetCaching(true);
    }
    ~Caching() {
      if (p) p->SetCaching(false);
    }
  } caching(provider);
  Anzeige.StartAnteile();
  Anzeige.Start(QStringLiteral("Arbeitspläne werden übernommen..."), static_cast<int32_t>(count));
  auto tick = [] { return static_cast<int32_t>(platform::clock().Milliseconds()); };
  int32_t t0 = tick();
  bool more = Plaene->GetFirst();
  if (more) LoadVorgaenge();
  bool go = Anzeige.Step();
  while (more && go) {
    const int32_t t1 = tick();
    Anzeige.AddLesen(t1 - t0);
    std::unique_ptr<tDbObject> plan = Erzeuge(Plaene->SatzBytes(), Felder.get(), *Vorgaenge);
    const int32_t t2 = tick();
    Anzeige.AddErzeugen(t2 - t1);
    Datenbank->InsertObject(plan.get(), false);
    t0 = tick();
    Anzeige.AddSpeichern(t0 - t2);
    plan.reset();
    more = Plaene->GetNext();
    if (more) LoadVorgaenge();
    go = Anzeige.Step();
  }
}

bool AplanPrefix(const QString& FileName, QString& Prefix) {
  const QString name = FileName.trimmed();
  static const QString kSuffixes[] = {QStringLiteral("1A.APL"), QStringLiteral("2A.APL"), QStringLiteral("3A.APL"),
                                      QStringLiteral("BA.APL")};
  for (const QString& suffix : kSuffixes) {
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) continue;
    const QString prefix = name.left(name.size() - suffix.size());
    if (prefix.contains(u'.')) return false;
    Prefix = prefix;
    return true;
  }
  return false;
}
