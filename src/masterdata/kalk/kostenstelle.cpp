/*
 * Builds cost centres from the current default surcharges or from a version-6.0 record, streams
 * them, and moves their five class fields in and out. It also provides the cost-centre database
 * with its default indexes and a cached look-up by code. The origin of a cost centre's surcharges
 * drives three methods: GetParameter swaps surcharges that follow the defaults for a fresh copy,
 * field 5 switches between the defaults and the cost centre's own surcharges, and SetValueState
 * sets field 4's display flag from it. FindByCode keeps its last code, tick and result between
 * calls.
 */
#include "masterdata/kalk/kostenstelle.h"

#include <algorithm>
#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/text/realformats.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "masterdata/kalk/fieldddf60.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/parameter.h"
#include "masterdata/stammappaccess.h"
#include "platform/clock.h"

namespace {

// Clone hands back a streamable; the clone of a parameter is taken back as a parameter, and a nil
// parameter gives nil.
std::unique_ptr<tParameter> CloneParameter(const tParameter* p) {
  if (!p) return nullptr;
  std::unique_ptr<tStreamable> c = p->Clone();
  return std::unique_ptr<tParameter>(static_cast<tParameter*>(c.release()));
}

// Byte offsets of the version-6.0 cost-centre record.
constexpr int kSatz60Code = 110;
// The field widths follow from the distances between offsets: code 16 bytes (at most 15
// characters), text 61, wage group 11.
constexpr int kSatz60Text = 126;
constexpr int kSatz60Maschinensatz = 187;
constexpr int kSatz60Lohnsatz = 193;
constexpr int kSatz60Lohngruppe = 199;
constexpr int kSatz60Parameter = 210;

// The short string at Offset in a field of Width bytes (length byte included), DOS code page
// converted and trimmed; a length byte larger than the field is cut to the field.
QString ShortString60(const std::vector<uint8_t>& Satz, int Offset, int Width) {
  // Example: a length byte of 200 in the 16-byte code field reads 15 characters, so the read never
  // leaves the field.
  const int len = std::min<int>(Satz[Offset], Width - 1);
  return OemToUnicode(QByteArray(reinterpret_cast<const char*>(Satz.data() + Offset + 1), len)).trimmed();
}

}  // namespace

// ---------------------------------------------------------------------- tKostenstelle

tKostenstelle::tKostenstelle() {
  // Without a provider the new cost centre keeps nil surcharges.
  if (tKalkStammdaten* provider = KalkStammdatenProvider()) Zuschlaege = provider->GetStandardParameter();
}

tKostenstelle::tKostenstelle(LoadingTag t) : tStammKalkObject(t) {}

tKostenstelle::~tKostenstelle() = default;

std::unique_ptr<tKostenstelle> tKostenstelle::CreateFromSatz60(const uint8_t* Satz60, int Size,
                                                               tFieldDDFListe* Felder) {
  // A short buffer reads as zero-filled up to the record size.
  std::vector<uint8_t> satz(kKostenstelle60Size, 0);
  // Example: Size 500 copies bytes 0..499 and leaves 500..993 zero; a larger Size copies only 994
  // bytes.
  if (Satz60 && Size > 0) std::memcpy(satz.data(), Satz60, std::min(Size, kKostenstelle60Size));
  auto k = MakeStreamable<tKostenstelle>();
  k->AssignStamps60(satz.data());
  k->Code = ShortString60(satz, kSatz60Code, kSatz60Text - kSatz60Code);
  k->Text = ShortString60(satz, kSatz60Text, kSatz60Maschinensatz - kSatz60Text);
  k->Lohngruppe = ShortString60(satz, kSatz60Lohngruppe, kSatz60Parameter - kSatz60Lohngruppe);
  k->Maschinenstundensatz = static_cast<double>(UnpackReal48(satz.data() + kSatz60Maschinensatz));
  k->Lohnstundensatz = static_cast<double>(UnpackReal48(satz.data() + kSatz60Lohnsatz));
  // The surcharges are marked as the cost centre's own, so GetParameter never replaces them with
  // the defaults.
  k->Zuschlaege = tParameter::CreateFromRecord60(
      QByteArray(reinterpret_cast<const char*>(satz.data() + kSatz60Parameter), kRecord60Size));
  if (k->Zuschlaege) k->Zuschlaege->Herkunft = kHerkunftKostenstelle;
  if (Felder) {
    Felder->SetKind(2);
    struct Block {
      int count, width, offset;
    };
    // The free fields are 20 slots of 10 bytes from offset 254, 10 of 20 from 454 and 5 of 60 from
    // 654, ending at byte 953. That makes 35 fields numbered one after another from the first
    // field number.
    static constexpr Block blocks[] = {{20, 10, 254}, {10, 20, 454}, {5, 60, 654}};
    uint16_t nr = Felder->GetFirstFieldNo();
    for (const Block& b : blocks) {
      for (int i = 0; i < b.count; ++i, ++nr) {
        const QByteArray slot(reinterpret_cast<const char*>(satz.data() + b.offset + i * b.width), b.width);
        std::unique_ptr<tDataValue> value = Felder->GetFieldValue(nr, slot);
        tFieldPath* path = Felder->GetFieldPath(nr);
        // A slot without a value or a path is skipped but still uses up its field number, so later
        // slots keep their numbers.
        if (value && path) k->TransferFieldData(path, value.get(), true, 0);
      }
    }
  }
  return k;
}

void tKostenstelle::Store(tTVStream& s) const {
  tStammKalkObject::Store(s);
  // Nil surcharges are written as class id 0, and Load then reads them back as nil.
  s.Put(Zuschlaege.get());
  s.WriteDouble(Maschinenstundensatz);
  s.WriteDouble(Lohnstundensatz);
  s.WriteStr(Lohngruppe);
}

void tKostenstelle::Load(tTVStream& s) {
  tStammKalkObject::Load(s);
  std::unique_ptr<tStreamable> o = s.Get();
  Zuschlaege.reset();
  // The stream takes back ownership only of a parameter. Any other object is dropped and marks a
  // read error with its class id, unless the stream already carries an error. The rates and wage
  // group are read either way.
  if (auto* p = dynamic_cast<tParameter*>(o.get())) {
    o.release();
    Zuschlaege.reset(p);
  } else if (o && s.GetStatus() == 0) {
    s.SetError(streamstatus::ReadError, o->GetClassID());
  }
  Maschinenstundensatz = s.ReadDouble();
  Lohnstundensatz = s.ReadDouble();
  Lohngruppe = s.ReadStr();
}

bool tKostenstelle::IsModified() const {
  // Changes inside the surcharges do not mark the cost centre itself, so they are checked here as
  // well.
  return tStammKalkObject::IsModified() || (Zuschlaege && Zuschlaege->IsModified());
}

void tKostenstelle::ClearModified() {
  tStammKalkObject::ClearModified();
  if (Zuschlaege) Zuschlaege->ClearModified();
}

std::unique_ptr<tClassInfo> tKostenstelle::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStammKalkObject::CreateClassInfo();
  if (!ci) return ci;
  constexpr uint16_t c = kKostenstelleClassID;
  ci->AddField(MakeStreamable<tClassField>(c, 1, QStringLiteral("Maschinenstundensatz"), dtDouble, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, 2, QStringLiteral("Lohnstundensatz"), dtDouble, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, 3, QStringLiteral("Lohngruppe"), dtPShortString, 255, false));
  ci->AddField(MakeStreamable<tClassClassField>(c, 4, QStringLiteral("Zuschläge"), kParameterClassID, false));
  ci->AddField(MakeStreamable<tClassField>(c, 5, QStringLiteral("Zuschlagsgrundeinstellung"), dtBoolean, 0, false));
  ci->Added = 1;
  return ci;
}

tParameter* tKostenstelle::GetParameter() {
  // Only surcharges that follow the defaults are refreshed. If the provider hands back nil, the
  // old surcharges stay.
  if (Zuschlaege && Zuschlaege->Herkunft == kHerkunftGrundeinstellungen) {
    tKalkStammdaten* provider = KalkStammdatenProvider();
    if (provider && provider->StandardParameterGeaendert(Zuschlaege.get())) {
      if (std::unique_ptr<tParameter> neu = provider->GetStandardParameter()) Zuschlaege = std::move(neu);
    }
  }
  return Zuschlaege.get();
}

void tKostenstelle::SetLohngruppe(const QString& S) {
  if (S == Lohngruppe) return;
  Lohngruppe = S;
  SetModified(true);
}

bool tKostenstelle::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  // Another class, a field number outside 1..5 or a nil value goes to the base class with the path
  // unchanged.
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kKostenstelleClassID || FieldIDNr(id) < 1 || FieldIDNr(id) > 5 || !value)
    return tStammKalkObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  switch (FieldIDNr(id)) {
    case 1:
    case 2: {
      // A change is reported only when writing into the object and the value reports that it
      // changed the rate.
      double& rate = FieldIDNr(id) == 1 ? Maschinenstundensatz : Lohnstundensatz;
      const bool c = value->TransferData(&rate, toObject);
      changed = toObject && c;
      break;
    }
    case 3: {
      // The transfer works on a copy, so the comparison tells whether the wage group changed.
      QString v = Lohngruppe;
      value->TransferData(&v, toObject);
      if (toObject && v != Lohngruppe) {
        Lohngruppe = v;
        changed = true;
      }
      break;
    }
    case 4:
      // Going through GetParameter refreshes defaults that have changed before their fields are
      // read or written. Level + 1 addresses the parameter's own field.
      if (tParameter* p = GetParameter()) changed = p->TransferFieldData(path, value, toObject, level + 1);
      break;
    case 5: {
      // Field 5 reads 1 while the surcharges follow the defaults. Writing 1 replaces the cost
      // centre's own surcharges with a copy of the defaults. Writing 0 keeps the current values
      // but marks them as the cost centre's own.
      uint8_t grund = Zuschlaege && Zuschlaege->Herkunft == kHerkunftGrundeinstellungen ? 1 : 0;
      if (!toObject) {
        value->TransferData(&grund, false);
        break;
      }
      value->TransferData(&grund, true);
      if (!Zuschlaege) break;
      if (grund) {
        // Only the cost centre's own surcharges go back to the defaults; those of another
        // origin stay.
        if (Zuschlaege->Herkunft == kHerkunftKostenstelle) {
          tKalkStammdaten* provider = KalkStammdatenProvider();
          std::unique_ptr<tParameter> neu = provider ? provider->GetStandardParameter() : nullptr;
          if (neu) {
            Zuschlaege = std::move(neu);
            changed = true;
          }
        }
      } else if (Zuschlaege->Herkunft != kHerkunftKostenstelle) {
        Zuschlaege->Herkunft = kHerkunftKostenstelle;
        changed = true;
      }
      break;
    }
    default: break;
  }
  if (changed) {
    SetModified(true);
    // Link fields whose keys read the changed field follow it.
    if (toObject) UpdateLinkFields(path);
  }
  // Reading a field also sets its display state, which SetValueState does only for field 4.
  if (!toObject) SetValueState(path, value, level);
  return changed;
}

void tKostenstelle::SetValueState(tFieldPath* Path, tDataValue* Value, int Level) {
  if (!Path || !Value) return;
  const uint32_t id = Path->GetFieldID(Level);
  if (FieldIDClass(id) != kKostenstelleClassID || FieldIDNr(id) != 4) return;
  const bool grund = Zuschlaege && Zuschlaege->Herkunft == kHerkunftGrundeinstellungen;
  // The flag follows the origin of the surcharges: 1 while they follow the defaults, 2 otherwise.
  Value->DisplayFlag = grund ? 1 : 2;
}

void tKostenstelle::Assign(const tUserClass* source) {
  auto* src = const_cast<tKostenstelle*>(dynamic_cast<const tKostenstelle*>(source));
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  // The source's GetParameter hands over defaults that are refreshed first. The copy gives each
  // cost centre its own surcharges, and the base class is assigned last.
  Zuschlaege = CloneParameter(src->GetParameter());
  Maschinenstundensatz = src->Maschinenstundensatz;
  Lohnstundensatz = src->Lohnstundensatz;
  Lohngruppe = src->Lohngruppe;
  tStammKalkObject::Assign(source);
}

// ---------------------------------------------------------------------- tKostenstellenDB

QString tKostenstellenDB::DateiName() {
  tStammAppAccess* app = StammAppAccess();
  // Without app access the file name alone is looked up.
  return FindFileAnyCase((app ? app->GetStammdatenPfad() : QString()) + QStringLiteral("Arbeitsplatz.dat"));
}

tKostenstellenDB::tKostenstellenDB(int8_t OpenMode)
    : tKalkDatenbank(DateiName(), QStringLiteral("Kostenstellen / Arbeitsplätze"), OpenMode) {
  InitObjektArt();
}

std::unique_ptr<tKostenstellenDB> tKostenstellenDB::Create(int8_t OpenMode) {
  try {
    return Make<tKostenstellenDB>(OpenMode);
  } catch (const Exception& e) {
    // The message is prefixed so the user can tell which database failed to open.
    throw Exception(QStringLiteral("Kostenstellen / Arbeitsplätze: ") + e.Message());
  }
}

void tKostenstellenDB::CreateDefaultIndex() {
  tKalkDatenbank::CreateDefaultIndex();
  Bereit = 0;
  // Indexes that already exist are kept; only an empty index list gets the two default indexes.
  if (GetIndexList()->Count() > 0) return;
  try {
    auto nummer = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Datensatznummer"), false,
                                                         kKostenstelleClassID, false, 0);
    nummer->AddField(QStringLiteral("Datensatznummer"), dtInt32, 0, false, 4);
    CreateIndex(std::move(nummer));
    auto code = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Kostenstellencode"), true,
                                                       kKostenstelleClassID, false, 0);
    code->AddField(QStringLiteral("Code"), dtPShortString, 0, false, 25);
    CreateIndex(std::move(code));
  } catch (const EDevException& e) {
    ShowError(QStringLiteral("Fehler bei der Indexdefinition (tKostenstellenDB.CreateDefaultIndex).\r") + e.Message());
  }
}

std::unique_ptr<tStammKalkObject> tKostenstellenDB::CreateObject() { return MakeStreamable<tKostenstelle>(); }

void tKostenstellenDB::Import() { RunImportRunner(tImportArt::Kostenstellen, this); }

std::shared_ptr<tKostenstelle> tKostenstellenDB::FindByCode(const QString& Code) {
  const QString code = Code.left(25);
  const uint32_t now = static_cast<uint32_t>(platform::clock().Milliseconds());
  // Example: a repeat of the same code 1000 ms after the last read answers the cache, while one
  // 2500 ms later reads again. A clock value below the last tick also forces a read.
  const bool neu = !Searched || now < LastTick || now - LastTick > 2000 || code != LastCode;
  if (!neu) return Cached;
  LastCode = code;
  // The cache's hold is dropped before the read. A failed search caches nil, so repeats within
  // 2000 ms also answer nil without reading.
  Cached.reset();
  try {
    // Index 11 is the code index that CreateDefaultIndex creates.
    SetIndex(128 + 11);
    const void* values[] = {&LastCode};
    std::unique_ptr<tDbObject> o = FindObject(0, values, 0);
    if (auto* k = dynamic_cast<tKostenstelle*>(o.get())) {
      o.release();
      Cached.reset(k);
    }
  } catch (const Exception&) {
    // Any failure while searching answers nil and still sets the tick below.
    Cached.reset();
  }
  Searched = true;
  LastTick = now;
  return Cached;
}

void RegisterKostenstelleClasses() {
  RegisterStreamClass({kKostenstelleClassID, &CreateFromStream<tKostenstelle>});
}
