/*
 * Imports version-6.0 master data (standard operations, cost centres and work plans) from
 * read-only Btrieve files into the calculation database. tImportDb60 wraps first, next and equal
 * reads, and each import class walks its main file record by record. For each record it gathers
 * the linked operation, section and remark records by key, builds the new object through a
 * creator, and inserts it while a progress display steps. A tImportStelle60 tracks the current
 * file, record, operation and section. If an Exception occurs, its message is rewritten to say
 * where the import stopped and how many objects were stored before, and it is rethrown.
 */
#include "masterdata/kalk/import60.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <exception>

#include "base/lang/messages.h"
#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/formula/formelrecord.h"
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

// memcpy avoids unaligned reads; values are taken in host byte order.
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

// The length for key number KeyNo; an unlisted key number gives 0.
uint8_t KeyLength(uint8_t KeyNo, std::initializer_list<uint8_t> Lengths) {
  return KeyNo < Lengths.size() ? *(Lengths.begin() + KeyNo) : 0;
}

// Code of a version-6.0 (standard) operation record: the string at 204, converted and trimmed.
QString VorgangCode(const QByteArray& Satz) {
  // Trimmed, so a blank code becomes empty and adds no parentheses.
  return OemToUnicode(formelrecord::StrBytes(Satz, 204, 21)).trimmed();
}

// The message of a failed import: where it stopped, the failure's own message, and how many
// objects were stored before. Satz names the record ("Arbeitsplan 7, Vorgang 2 (V2)"); empty
// when no main record was read yet.
QString ImportFehler(const tImportStelle60& Stelle, const QString& Satz, const QString& Meldung,
                     const QString& Gespeichert, int Anzahl) {
  QString ort = QStringLiteral("Fehler in der Datei ") + Stelle.Datei.trimmed();
  // With Datei "X.DAT ", Satz "Kostenstelle 7" and Nach set, the first line reads "Fehler in der
  // Datei X.DAT nach Kostenstelle 7:".
  if (!Satz.isEmpty()) ort += (Stelle.Nach ? QStringLiteral(" nach ") : QStringLiteral(" bei ")) + Satz;
  return ort + QStringLiteral(":") + u'\r' + Meldung + u'\r' + QStringLiteral("Bis dahin übernommene ") +
         Gespeichert + QStringLiteral(": ") + QString::number(Anzahl) + QStringLiteral(".");
}

// The operation and section part of a record's name.
QString VorgangTeil(int Vorgang, uint32_t Nummer, const QString& Code, int Abschnitt) {
  QString t;
  // VorgangTeil(2, 15, "V2", 3) gives ", Vorgang 15 (V2), Ablaufabschnitt 3"; a 0 position leaves
  // that part out.
  if (Vorgang > 0) {
    t += QStringLiteral(", Vorgang ") + QString::number(Nummer);
    if (!Code.isEmpty()) t += QStringLiteral(" (") + Code + u')';
  }
  if (Abschnitt > 0) t += QStringLiteral(", Ablaufabschnitt ") + QString::number(Abschnitt);
  return t;
}

}  // namespace

// ---------------------------------------------------------------------- old files

tImportDb60::tImportDb60(const QString& FileName) : tBtrieveDatei(FileName, kOpenReadOnly) {}

void tImportDb60::CreateFile() {
  // Throws instead of creating, so an old file can never be made anew.
  throw Exception(QStringLiteral("Die Datei ") + FileName.trimmed() + QStringLiteral(" wurde nicht gefunden.") +
                  QStringLiteral("Datenbankkonvertierung wird abgebrochen."));
}

int16_t tImportDb60::Read(uint16_t Op) {
  // Clearing the buffer makes fields that a shorter record does not cover read as zero.
  std::fill(RecordBuffer.begin(), RecordBuffer.end(), 0);
  if (KeyBuffer.size() < kKeyBufferSize) KeyBuffer.resize(kKeyBufferSize, 0);
  uint16_t len = static_cast<uint16_t>(RecordBuffer.size());
  return Execute(Op, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
}

bool tImportDb60::GetFirst() {
  // End of file ends the walk quietly; any other status goes to CheckStatus.
  if (Read(kOpGetFirst) == kStatusEndOfFile) return false;
  CheckStatus();
  return true;
}

bool tImportDb60::GetNext() {
  if (Read(kOpGetNext) == kStatusEndOfFile) {
    // Only GetNext sets AtEOF.
    AtEOF = true;
    return false;
  }
  CheckStatus();
  return true;
}

void tImportDb60::GetEqual(const void* Key, int Size) {
  // The key buffer is zeroed to at least 255 bytes, so a key shorter than the file's key is
  // zero-padded.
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
  // Number 0 means no remark, and the buffer stays zeroed.
  if (Number == 0) return;
  KeyBuffer.assign(std::max<size_t>(kKeyBufferSize, KeyBuffer.size()), 0);
  PutU32(KeyBuffer.data(), 0, Number);
  const int16_t status = Read(kOpGetEqual);
  // Status 22 is accepted so the part that fits is used; any other failure leaves an empty remark
  // without raising.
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
  // Only the n text bytes in use are converted to the Windows code page.
  for (int i = 0; i < n; ++i) satz[import60::BemerkungText + i] = OemToAnsiByte(satz[import60::BemerkungText + i]);
}

std::unique_ptr<tBemerkungsDb60> OpenBemerkungen60(const QString& FileName) {
  try {
    // Remarks are optional: a file that cannot be opened gives nullptr, and the imports go on
    // without remarks.
    return tBtrieveDatei::Make<tBemerkungsDb60>(FileName);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------- standard operations

namespace {

// The version-6.0 constructors of the operation and the work plan.
std::unique_ptr<tDbObject> ErzeugeStdVorgang(const QByteArray& Satz, const tAblaufListe60& Abschnitte,
                                             const QByteArray* Bemerkung, tFieldDDFListe* Felder,
                                             const calc::tBauStelle60& Stelle) {
  // A temporary operation carrying copies of the record, remark and sections, as CreateFromSatz60
  // expects.
  tImportVorgang60 vorgang;
  vorgang.Record = Satz;
  if (Bemerkung) vorgang.SetBemerkung(*Bemerkung);
  vorgang.Abschnitte = Abschnitte;
  return calc::tVorgang::CreateFromSatz60(vorgang, Felder, Stelle);
}

}  // namespace

tSTDVorImport::tSTDVorImport(const QString& Folder, tKalkDatenbank* Db)
    : BemerkungBuffer(kBemerkung60Size, '\0'), Datenbank(Db) {
  Erzeuge = [this](const QByteArray& Satz, const tAblaufListe60& Abschnitte, const QByteArray* Bemerkung,
                   tFieldDDFListe* Felder) {
    // The callback records the section being built and the file it came from, so an error during
    // creation names it.
    return ErzeugeStdVorgang(Satz, Abschnitte, Bemerkung, Felder, [this](int, int Abschnitt) {
      Stelle.Abschnitt = Abschnitt;
      Stelle.Datei = (Abschnitt > 0 ? Ablaeufe->GetFileName() : Vorgaenge->GetFileName());
    });
  };
  Vorgaenge = tBtrieveDatei::Make<tSTDVorDb60>(FindFileAnyCase(Folder + QStringLiteral("STDVOR2S.STD")));
  Ablaeufe = tBtrieveDatei::Make<tSTDAblDb60>(FindFileAnyCase(Folder + QStringLiteral("STDVOR3S.STD")));
  Bemerkungen = OpenBemerkungen60(FindFileAnyCase(Folder + QStringLiteral("STDVORBS.STD")));
  // The dictionary is read from the master-data folder, not from Folder.
  Felder = std::make_unique<tFieldDDFListe>();
}

tSTDVorImport::~tSTDVorImport() = default;

void tSTDVorImport::LoadAbschnitte() {
  // Sections are reset for each operation, so none carry over.
  Abschnitte = tAblaufListe60();
  const uint8_t* satz = Vorgaenge->Satz();
  if (U16(satz, import60::AblaufAnzahl) == 0) return;
  const uint32_t nr = U32(satz, import60::Nummer);
  // 6-byte key for key 0: the 16-bit value 1, then the operation number.
  uint8_t key[6];
  PutU16(key, 0, 1);
  PutU32(key, 2, nr);
  Ablaeufe->GetEqual(key, sizeof key);
  // The record found by the equal read is always taken, then following records while they belong
  // to operation nr.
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
  Uebernommen = 0;
  Stelle = {};
  Stelle.Datei = Vorgaenge->GetFileName();
  // An empty file returns before the display starts.
  const uint32_t count = Vorgaenge->GetRecordCount(0);
  if (count == 0) return;
  Anzeige.Start(QStringLiteral("Standardvorgänge werden übernommen..."), static_cast<int32_t>(count));
  // Reads the sections and the remark of the standard operation just read.
  auto zumSatz = [this] {
    // Stelle is reset per record, which also clears Nach: it is set only between storing one
    // record and reading the next, so a failing read is reported "nach" the stored record.
    Stelle = {};
    Stelle.Nummer = U32(Vorgaenge->Satz(), import60::Nummer);
    Stelle.Gelesen = true;
    Stelle.Datei = Ablaeufe->GetFileName();
    LoadAbschnitte();
    // Datei is switched before each read so an error names the file being read.
    if (Bemerkungen) Stelle.Datei = Bemerkungen->GetFileName();
    ReadBemerkung();
    Stelle.Datei = Vorgaenge->GetFileName();
  };
  try {
    bool more = Vorgaenge->GetFirst();
    if (more) zumSatz();
    // A false Step ends the loop, so the user can stop between records.
    bool go = Anzeige.Step();
    while (more && go) {
      std::unique_ptr<tDbObject> vorgang = Erzeuge(Vorgaenge->SatzBytes(), Abschnitte, Bemerkung(), Felder.get());
      Stelle.Abschnitt = 0;
      // Set before inserting so a failed insert names the object file.
      Stelle.Datei = Datenbank->GetObjectFile().GetFileName();
      Datenbank->InsertObject(vorgang.get(), false);
      ++Uebernommen;
      // The object is freed before the next record is read.
      vorgang.reset();
      Stelle.Datei = Vorgaenge->GetFileName();
      Stelle.Nach = true;
      more = Vorgaenge->GetNext();
      if (more) zumSatz();
      go = Anzeige.Step();
    }
  } catch (Exception& e) {
    QString satz;
    if (Stelle.Gelesen) {
      satz = QStringLiteral("Standardvorgang ") + QString::number(Stelle.Nummer);
      if (const QString code = VorgangCode(Vorgaenge->SatzBytes()); !code.isEmpty())
        satz += QStringLiteral(" (") + code + u')';
      // Position 0 adds only the section part, as standard operations are not within a plan.
      satz += VorgangTeil(0, 0, {}, Stelle.Abschnitt);
    }
    e.SetMessage(ImportFehler(Stelle, satz, e.Message(), QStringLiteral("Standardvorgänge"), Uebernommen));
    // The same exception object is rethrown with the new message.
    throw;
  }
}

// ---------------------------------------------------------------------- cost centres

tKSTImport::tKSTImport(const QString& Folder, tKalkDatenbank* Db) : Datenbank(Db) {
  Kostenstellen = tBtrieveDatei::Make<tKSTDb60>(FindFileAnyCase(Folder + QStringLiteral("MASCHINE.DAT")));
  Felder = std::make_unique<tFieldDDFListe>();
}

tKSTImport::~tKSTImport() = default;

void tKSTImport::Run(tImportAnzeige60& Anzeige) {
  Uebernommen = 0;
  Uebersprungen = 0;
  const uint32_t count = Kostenstellen->GetRecordCount(0);
  if (count == 0) return;
  Anzeige.Start(QStringLiteral("Kostenstellen werden übernommen..."), static_cast<int32_t>(count));
  Stelle = {};
  Stelle.Datei = Kostenstellen->GetFileName();
  try {
    Einlesen(Anzeige);
  } catch (Exception& e) {
    QString satz;
    if (Stelle.Gelesen) {
      satz = QStringLiteral("Kostenstelle ") + QString::number(Stelle.Nummer);
      const QString code = OemToUnicode(formelrecord::StrBytes(Kostenstellen->SatzBytes(), 110, 16)).trimmed();
      if (!code.isEmpty())
        satz += QStringLiteral(" (") + code + u')';
    }
    e.SetMessage(ImportFehler(Stelle, satz, e.Message(), QStringLiteral("Kostenstellen"), Uebernommen));
    throw;
  }
  // The warning comes only after a complete run; skipped records do not stop it.
  if (Uebersprungen > 0)
    ShowWarning(QStringLiteral("%1 Kostenstelle(n) konnte(n) nicht gespeichert werden und wurde(n) nicht übernommen.")
                    .arg(Uebersprungen));
}

void tKSTImport::Einlesen(tImportAnzeige60& Anzeige) {
  bool more = Kostenstellen->GetFirst();
  bool go = Anzeige.Step();
  while (more && go) {
    Stelle.Nummer = U32(Kostenstellen->Satz(), import60::Nummer);
    Stelle.Gelesen = true;
    Stelle.Nach = false;
    // A record that cannot be built ends the import.
    std::unique_ptr<tKostenstelle> k =
        tKostenstelle::CreateFromSatz60(Kostenstellen->Satz(), kKostenstelle60Size, Felder.get());
    // A record that cannot be stored is left out and the import goes on.
    try {
      // Each cost centre is inserted in its own transaction. An insert failure aborts it, and a
      // std::exception is counted as skipped; anything else leaves Einlesen after the abort.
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
    // A failure from the next read is reported as "nach" this cost centre.
    Stelle.Nach = true;
    more = Kostenstellen->GetNext();
    go = Anzeige.Step();
  }
}

// ---------------------------------------------------------------------- work plans

tAplanImport::tAplanImport(const QString& Folder, tKalkDatenbank* Db, const QString& Prefix) : Datenbank(Db) {
  Erzeuge = [this](const QByteArray& Satz, tFieldDDFListe* Felder, tVorgangsListe60& Liste) -> std::unique_ptr<tDbObject> {
    return calc::tArbeitsplan::CreateFromSatz60(Satz, Felder, Liste, [this](int Vorgang, int Abschnitt) {
      Stelle.Vorgang = Vorgang;
      Stelle.Abschnitt = Abschnitt;
      // The callback's positions pick the file: section > 0 means the section file, otherwise
      // operation > 0 means the operation file, otherwise the plan file.
      Stelle.Datei = (Abschnitt > 0   ? Ablaeufe->GetFileName()
                      : Vorgang > 0 ? VorgangDatei->GetFileName()
                                    : Plaene->GetFileName());
    });
  };
  // The four files share Prefix, as AplanPrefix derives it.
  const QString base = Folder + Prefix;
  Plaene = tBtrieveDatei::Make<tAplanDb60>(FindFileAnyCase(base + QStringLiteral("1A.APL")));
  VorgangDatei = tBtrieveDatei::Make<tVorgangDb60>(FindFileAnyCase(base + QStringLiteral("2A.APL")));
  Ablaeufe = tBtrieveDatei::Make<tAblaufDb60>(FindFileAnyCase(base + QStringLiteral("3A.APL")));
  Bemerkungen = OpenBemerkungen60(FindFileAnyCase(base + QStringLiteral("BA.APL")));
  Felder = std::make_unique<tFieldDDFListe>();
  Vorgaenge = std::make_unique<tVorgangsListe60>();
}

tAplanImport::~tAplanImport() = default;

void tAplanImport::LoadVorgaenge() {
  // A fresh list per plan frees the previous plan's operations.
  Vorgaenge = std::make_unique<tVorgangsListe60>();
  const uint8_t* plan = Plaene->Satz();
  if (U16(plan, import60::VorgangAnzahl) == 0) return;
  const uint32_t planNr = U32(plan, import60::Nummer);
  Stelle.Datei = VorgangDatei->GetFileName();
  // The count only decides whether operations are read: every consecutive record of the
  // plan is taken.
  uint8_t key[10];
  // 8-byte key: the 32-bit value 1, then the plan number; the 10-byte buffer is reused for section
  // keys.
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
    // The operation number is read as 16 bits and widened for the key and the comparison.
    const uint32_t vorgangNr = U16(satz, import60::VorgangNr);
    Stelle.Datei = Ablaeufe->GetFileName();
    Stelle.Vorgang = i;
    // 10-byte key: the 16-bit value 1, then the operation number, then the plan number.
    PutU16(key, 0, 1);
    PutU32(key, 2, vorgangNr);
    PutU32(key, 6, planNr);
    Ablaeufe->GetEqual(key, 10);
    do {
      v->Abschnitte.Add(Ablaeufe->SatzBytes());
    } while (Ablaeufe->GetNext() && U32(Ablaeufe->Satz(), import60::AblaufVorgangNr) == vorgangNr &&
             U32(Ablaeufe->Satz(), import60::AblaufPlanNr) == planNr);
  }

  // Reset so that a remark error does not name a section-reading position.
  Stelle.Vorgang = 0;
  if (!Bemerkungen) return;
  for (int i = 1; i <= Vorgaenge->Count(); ++i) {
    tImportVorgang60* v = Vorgaenge->GetVorgang(i);
    const uint32_t nr = U32(reinterpret_cast<const uint8_t*>(v->Record.constData()), import60::BemerkungNr);
    if (nr == 0) continue;
    Stelle.Datei = Bemerkungen->GetFileName();
    Stelle.Vorgang = i;
    Bemerkungen->ReadBemerkung(nr);
    // After a failed read the buffer is zeroed, so the operation gets an empty remark.
    v->SetBemerkung(Bemerkungen->SatzBytes());
  }
  Stelle.Vorgang = 0;
}

void tAplanImport::Run(tImportAnzeige60& Anzeige) {
  const uint32_t count = Plaene->GetRecordCount(0);
  if (count == 0) return;
  // A provider of another type gives nullptr, and the import runs without caching.
  tStammdatenAlt* provider = dynamic_cast<tStammdatenAlt*>(StammdatenProvider());
  // The provider reads each standard text and formula once while the caching is on.
  struct Caching {
    tStammdatenAlt* p;
    explicit Caching(tStammdatenAlt* provider) : p(provider) {
      if (p) p->SetCaching(true);
    }
    // Caching is turned off on every exit, including a thrown exception.
    ~Caching() {
      if (p) p->SetCaching(false);
    }
  } caching(provider);
  Anzeige.StartAnteile();
  Anzeige.Start(QStringLiteral("Arbeitspläne werden übernommen..."), static_cast<int32_t>(count));
  Uebernommen = 0;
  Stelle = {};
  Stelle.Datei = Plaene->GetFileName();
  // Reads the operations, sections and remarks of the plan just read.
  auto zumSatz = [this] {
    Stelle = {};
    Stelle.Nummer = U32(Plaene->Satz(), import60::Nummer);
    Stelle.Gelesen = true;
    LoadVorgaenge();
    Stelle.Datei = Plaene->GetFileName();
  };
  try {
    // Milliseconds are cut to 32 bits; only differences are used.
    auto tick = [] { return static_cast<int32_t>(platform::clock().Milliseconds()); };
    int32_t t0 = tick();
    bool more = Plaene->GetFirst();
    if (more) zumSatz();
    bool go = Anzeige.Step();
    while (more && go) {
      const int32_t t1 = tick();
      // The reading time covers LoadVorgaenge of this plan, done at the end of the previous
      // iteration.
      Anzeige.AddLesen(t1 - t0);
      std::unique_ptr<tDbObject> plan = Erzeuge(Plaene->SatzBytes(), Felder.get(), *Vorgaenge);
      const int32_t t2 = tick();
      Anzeige.AddErzeugen(t2 - t1);
      // Cleared so a failed insert names only the plan.
      Stelle.Vorgang = 0;
      Stelle.Abschnitt = 0;
      Stelle.Datei = Datenbank->GetObjectFile().GetFileName();
      Datenbank->InsertObject(plan.get(), false);
      ++Uebernommen;
      t0 = tick();
      Anzeige.AddSpeichern(t0 - t2);
      plan.reset();
      Stelle.Datei = Plaene->GetFileName();
      Stelle.Nach = true;
      more = Plaene->GetNext();
      if (more) zumSatz();
      go = Anzeige.Step();
    }
  } catch (Exception& e) {
    QString satz;
    if (Stelle.Gelesen) {
      satz = QStringLiteral("Arbeitsplan ") + QString::number(Stelle.Nummer);
      // Position 0 gives nullptr, and the name stops at the plan; a negative operation number
      // shows through the 16-bit cast, -1 as 65535.
      if (tImportVorgang60* v = Vorgaenge ? Vorgaenge->GetVorgang(Stelle.Vorgang) : nullptr)
        satz += VorgangTeil(Stelle.Vorgang, static_cast<uint16_t>(formelrecord::I16(v->Record, import60::VorgangNr)),
                            VorgangCode(v->Record), Stelle.Abschnitt);
    }
    e.SetMessage(ImportFehler(Stelle, satz, e.Message(), QStringLiteral("Arbeitspläne"), Uebernommen));
    throw;
  }
}

// "ABC1A.APL" gives Prefix "ABC" and true; the suffix is matched in any case, and Prefix is
// untouched when false.
bool AplanPrefix(const QString& FileName, QString& Prefix) {
  const QString name = FileName.trimmed();
  static const QString kSuffixes[] = {QStringLiteral("1A.APL"), QStringLiteral("2A.APL"), QStringLiteral("3A.APL"),
                                      QStringLiteral("BA.APL")};
  for (const QString& suffix : kSuffixes) {
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) continue;
    const QString prefix = name.left(name.size() - suffix.size());
    // A dot left before the suffix rejects the name outright, without trying the other suffixes.
    if (prefix.contains(u'.')) return false;
    Prefix = prefix;
    return true;
  }
  return false;
}
