/*
 * Holds the surcharge parameters, reads them from three stored layouts and from a fixed record of
 * the older format, writes the current layout, and applies the percentages to times. Every load
 * path calls ApplyPreset. The stream loads shown also call ApplyLoadPresets first, so the edition
 * variants reset or fix values whatever the stream held. AddZuschlaege reads every percentage
 * through the getters, so GetZunbe may take Zunbe from the tariff ranges in Bereiche, using
 * TarifBasis and TarifAnteil, which callers set beforehand. The free routines load and save
 * parameter files and the default file in the master-data folder, and register a loader for each
 * class id.
 */
#include "masterdata/parameter.h"

#include "base/stream/exceptions.h"
#include "base/stream/objectfile.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/delphiformat.h"
#include "base/text/fileroutines.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/stammappaccess.h"
#include "platform/safefile.h"

namespace {

// The Wartezeit option is the bit with value 2 and the Zunbe-verzuschlagt option the bit with
// value 4. GetZunbeVerzuschlagt in the header tests the same 4 as a literal, so the two must
// change together.
constexpr uint16_t kWartezeitBit = 2;
constexpr uint16_t kZunbeVerzuschlagtBit = 4;

// The date is written as a day byte, a month byte, then a 16-bit year. ReadDatum reads in the same
// order, so both stay paired with Store and Load.
void WriteDatum(tTVStream& s, const tDatumRec& d) {
  s.WriteU8(d.Tag);
  s.WriteU8(d.Monat);
  s.WriteU16(d.Jahr);
}

tDatumRec ReadDatum(tTVStream& s) {
  tDatumRec d;
  d.Tag = s.ReadU8();
  d.Monat = s.ReadU8();
  d.Jahr = s.ReadU16();
  return d;
}

// The time is written lowest unit first, from hundredths up to the hour, and ReadZeit mirrors this
// order.
void WriteZeit(tTVStream& s, const tUhrzeitRec& z) {
  s.WriteU8(z.Hundertstel);
  s.WriteU8(z.Sekunde);
  s.WriteU8(z.Minute);
  s.WriteU8(z.Stunde);
}

tUhrzeitRec ReadZeit(tTVStream& s) {
  tUhrzeitRec z;
  z.Hundertstel = s.ReadU8();
  z.Sekunde = s.ReadU8();
  z.Minute = s.ReadU8();
  z.Stunde = s.ReadU8();
  return z;
}

// Maps switch numbers 0..7 to their masks in FlexSchalter. Switch 4 maps to 0x0F, the union of
// switches 0 to 3, so setting it sets all four, and testing it is true when any of them is on. Any
// other number throws, with routine naming the caller in the message.
uint16_t FlexBits(int schalter, const char* routine) {
  switch (schalter) {
    case 0: return 0x01;
    case 1: return 0x02;
    case 2: return 0x04;
    case 3: return 0x08;
    case 4: return 0x0F;
    case 5: return 0x10;
    case 6: return 0x20;
    case 7: return 0x40;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Zuschlagsschalter (%D)."), {schalter},
                                     QString::fromLatin1(routine));
  }
}

// The status fills %D and the file name fills %S. The function always throws and never returns.
[[noreturn]] void RaiseFileError(const char* fmt, int16_t status, const QString& fileName) {
  throw Exception(DelphiFormat(QString::fromUtf8(fmt), {static_cast<int>(status), fileName}));
}

}  // namespace

// ---------------------------------------------------------------- tParameter

tParameter::tParameter() : Bereiche(std::make_unique<tLoadingScopes>()) { Clear(); }

// The loading constructor skips Clear, so the fields keep their in-class defaults until a load
// routine fills them. Bereiche is built in its loading form.
tParameter::tParameter(LoadingTag t) : tTransferable(t), Bereiche(std::make_unique<tLoadingScopes>(kLoading)) {}

// Bytes 0 and 1 are flags. Seven six-byte reals follow at offsets 2, 8, 14, 20, 26, 32 and 38, and
// the last ends at byte 44, which is kRecord60Size.
std::unique_ptr<tParameter> tParameter::CreateFromRecord60(const QByteArray& record) {
  if (record.size() < kRecord60Size)
    throw EDevException(QStringLiteral("Ungültiger Zuschlagsdatensatz."), QStringLiteral("tParameter.CreateFromRecord60"));
  auto p = std::make_unique<tParameter>();
  const auto* b = reinterpret_cast<const uint8_t*>(record.constData());
  // These go through the setters, so under variant 2 or 3 the Wartezeit bit stays clear.
  p->SetWartezeitAnrechnung(b[0] != 0);
  p->SetZunbeVerzuschlagt(b[1] != 0);
  // The record order (Zer, Zvp, Zvs, Zunbe, Zsonst, Zrer, Zrv) differs from the slot order, so
  // each offset is mapped to its slot by hand.
  p->Werte[zsZer] = PackReal48(UnpackReal48(b + 2));
  p->Werte[zsZvp] = PackReal48(UnpackReal48(b + 8));
  p->Werte[zsZvs] = PackReal48(UnpackReal48(b + 14));
  // Zunbe goes through SetZunbe, so under variant 1 or 3 the slot keeps the value Clear left.
  p->SetZunbe(UnpackReal48(b + 20));
  p->Werte[zsZsonst] = PackReal48(UnpackReal48(b + 26));
  p->Werte[zsZrer] = PackReal48(UnpackReal48(b + 32));
  p->Werte[zsZrv] = PackReal48(UnpackReal48(b + 38));
  p->ApplyPreset();
  return p;
}

// Layout 21052 uses the generic CreateFromStream. The two older layouts build a loading instance
// and read their own layout, and a null stream yields an unread loading instance.
std::unique_ptr<tStreamable> tParameter::Load21052(tTVStream* s) { return CreateFromStream<tParameter>(s); }

std::unique_ptr<tStreamable> tParameter::Load20000(tTVStream* s) {
  auto p = std::make_unique<tParameter>(kLoading);
  if (s) p->LoadLayout20000(*s);
  return p;
}

std::unique_ptr<tStreamable> tParameter::Load30218(tTVStream* s) {
  auto p = std::make_unique<tParameter>(kLoading);
  if (s) p->LoadLayout30218(*s);
  return p;
}

void tParameter::WriteWerte(tTVStream& s) const {
  // Writes all 20 slots of six bytes each, including the slots beyond the named ones.
  for (const auto& w : Werte) s.Write(w.data(), static_cast<int32_t>(w.size()));
}

void tParameter::ReadWerte(tTVStream& s) {
  for (auto& w : Werte) {
    w = {};
    s.Read(w.data(), static_cast<int32_t>(w.size()));
  }
}

void tParameter::Store(tTVStream& s) const {
  // The leading flag byte 1 tells Load that data follows; Load reads only the flag when it is 0.
  // The field order must match Load exactly.
  s.WriteU8(1);
  s.WriteU16(Optionen);
  s.WriteU16(FlexSchalter);
  WriteWerte(s);
  s.WriteU8(Herkunft);
  WriteDatum(s, Datum);
  WriteZeit(s, Zeit);
  s.WriteBool(TuVereinbart);
  // Bereiche is written as a whole object with its own class id, which Load reads back through
  // Get.
  s.Put(Bereiche.get());
}

void tParameter::ApplyLoadPresets() {
  // Under variant 1, the options, the flex switches and the stored Zunbe are cleared; under
  // variant 2, only the Wartezeit bit is cleared. This runs after each stream read, so a stored
  // file cannot bring these values back.
  if (IsEditionVariant1()) {
    Optionen = 0;
    FlexSchalter = 0;
    Werte[zsZunbe] = {};
  }
  if (IsEditionVariant2()) Optionen &= static_cast<uint16_t>(~kWartezeitBit);
}

void tParameter::Load(tTVStream& s) {
  // Fresh loading ranges are set first, so Bereiche is never null, even when the flag byte is 0 or
  // the stream object is not a tLoadingScopes.
  Bereiche = std::make_unique<tLoadingScopes>(kLoading);
  if (s.ReadU8() != 0) {
    Optionen = s.ReadU16();
    FlexSchalter = s.ReadU16();
    ReadWerte(s);
    Herkunft = s.ReadU8();
    Datum = ReadDatum(s);
    Zeit = ReadZeit(s);
    TuVereinbart = s.ReadBool();
    auto obj = s.Get();
    // Ownership moves to Bereiche only for a tLoadingScopes. The release before the reset keeps
    // obj from deleting it too; any other object is freed when obj goes out of scope.
    if (auto* scopes = dynamic_cast<tLoadingScopes*>(obj.get())) {
      obj.release();
      Bereiche.reset(scopes);
    }
  }
  // The presets run even when the flag byte was 0 and nothing else was read.
  ApplyLoadPresets();
  ApplyPreset();
}

void tParameter::LoadLayout20000(tTVStream& s) {
  Optionen = s.ReadU16();
  FlexSchalter = s.ReadU16();
  ReadWerte(s);
  ApplyLoadPresets();
  // When read from a file, Datum and Zeit take the file's date and time. For layout 30218, the
  // stored date read afterwards overwrites them.
  if (auto* file = dynamic_cast<tTVFileStream*>(&s)) SetDateiDatum(*file);
  Bereiche = std::make_unique<tLoadingScopes>(kLoading);
  ApplyPreset();
}

void tParameter::LoadLayout30218(tTVStream& s) {
  // Layout 30218 is layout 20000 followed by origin, date and time; the presets have already run
  // inside LoadLayout20000.
  LoadLayout20000(s);
  const uint8_t herkunft = s.ReadU8();
  Datum = ReadDatum(s);
  Zeit = ReadZeit(s);
  // The origin is checked only after the date and time are read, so the stream is past the whole
  // record when this throws, and Herkunft keeps its old value.
  if (herkunft > kHerkunftIndividuell)
    throw EDevException::CreateFmt(QStringLiteral("Unbekannte Parameterherkunft (%D)."), {static_cast<int>(herkunft)},
                                   QStringLiteral("tParamater.Load30218"));
  Herkunft = herkunft;
}

QString tParameter::GetClassCaption() const { return QStringLiteral("Zuschläge"); }

// Bereiche must already exist; both constructors create it. Herkunft, Datum and Zeit are left as
// they are.
void tParameter::Clear() {
  Optionen = 0;
  FlexSchalter = 0;
  Werte.fill({});
  TuVereinbart = false;
  Bereiche->Clear();
  TarifBasis = 0;
  TarifAnteil = 0;
  ApplyPreset();
}

bool tParameter::GetFlexSchalter(int schalter) const {
  return (FlexSchalter & FlexBits(schalter, "tParameter.GetFlexSchalter")) != 0;
}

void tParameter::SetFlexSchalter(int schalter, bool on) {
  const uint16_t bits = FlexBits(schalter, "tParameter.SetFlexSchalter");
  // Example: switch 4 with on false clears 0x0F, which turns switches 0..3 all off.
  FlexSchalter = static_cast<uint16_t>(on ? (FlexSchalter | bits) : (FlexSchalter & ~bits));
}

long double tParameter::GetZunbe() const {
  long double z = GetZunbeGespeichert();
  // With tu vereinbart, and outside variant 1, the range value replaces the stored Zunbe. Example:
  // TarifAnteil 30 and TarifBasis 120 give 30*100/120 = 25, which is the percentage looked up in
  // Bereiche. With TarifBasis 0 or less, the first range's Zuschlag is used, or 0 when there are
  // no ranges.
  if (TuVereinbart && !IsEditionVariant1()) {
    if (TarifBasis > 0) {
      z = Bereiche->FindZuschlag(static_cast<long double>(TarifAnteil) * 100 / TarifBasis);
    } else {
      const tLoadingScope* first = Bereiche->First();
      z = first ? first->Zuschlag : 0;
    }
  }
  // Rounded to what a six-byte real can hold.
  return RoundToReal48(z);
}

void tParameter::SetZunbe(long double v) {
  if (IsEditionVariant1() || IsEditionVariant3()) return;
  SetWert(zsZunbe, v);
}

bool tParameter::GetWartezeitAnrechnung() const {
  if (IsEditionVariant2() || IsEditionVariant3()) return false;
  return (Optionen & kWartezeitBit) != 0;
}

void tParameter::SetWartezeitAnrechnung(bool on) {
  if (IsEditionVariant2() || IsEditionVariant3()) return;
  Optionen = static_cast<uint16_t>(on ? (Optionen | kWartezeitBit) : (Optionen & ~kWartezeitBit));
}

void tParameter::SetZunbeVerzuschlagt(bool on) {
  Optionen = static_cast<uint16_t>(on ? (Optionen | kZunbeVerzuschlagtBit) : (Optionen & ~kZunbeVerzuschlagtBit));
}

// A stored 0, as after Clear, reads as factor 1.
long double tParameter::GetAltFaktor() const {
  const long double f = GetWert(zsAltFaktor);
  return f == 0 ? 1.0L : f;
}

void tParameter::ApplyPreset() {
  // Under variant 3, Zunbe always comes from the preset ranges, because TuVereinbart is forced on
  // and the stored value is zeroed.
  if (!IsEditionVariant3()) return;
  Bereiche->SetPresetRanges();
  Werte[zsZunbe] = {};
  TuVereinbart = true;
}

void tParameter::Assign(const tParameter* other) {
  if (!other)
    throw EDevException(QStringLiteral("Ungültige Zuschlagsparameterinstanz."), QStringLiteral("tParameter.Assign"));
  if (other == this) return;
  Optionen = other->Optionen;
  FlexSchalter = other->FlexSchalter;
  Werte = other->Werte;
  Datum = other->Datum;
  Zeit = other->Zeit;
  Herkunft = other->Herkunft;
  TuVereinbart = other->TuVereinbart;
  // The ranges are copied into this object's own Bereiche. TarifBasis and TarifAnteil are not
  // copied.
  Bereiche->Assign(other->Bereiche.get());
  // Only the variant 1 part of ApplyLoadPresets is repeated here, after the copy.
  if (IsEditionVariant1()) {
    Optionen = 0;
    FlexSchalter = 0;
    Werte[zsZunbe] = {};
  }
  ApplyPreset();
}

bool tParameter::IsEqual(const tParameter* other, uint16_t mask) const {
  using namespace parametermask;
  if (!other)
    throw EDevException(QStringLiteral("Ungültige Zuschlagsparameterinstanz."), QStringLiteral("tParameter.IsEqual"));
  // A slot counts as equal when its mask bit is clear or both unpacked values match.
  auto wert = [&](uint16_t bit, int slot) { return !(mask & bit) || GetWert(slot) == other->GetWert(slot); };
  if ((mask & parametermask::Optionen) && Optionen != other->Optionen) return false;
  if ((mask & parametermask::FlexSchalter) && FlexSchalter != other->FlexSchalter) return false;
  if (!wert(Zrer, zsZrer) || !wert(Zrv, zsZrv) || !wert(Zvp, zsZvp) || !wert(Zvs, zsZvs) || !wert(Zer, zsZer) ||
      !wert(Zunbe, zsZunbe) || !wert(Zsonst, zsZsonst) || !wert(Zflex, zsZflex))
    return false;
  if ((mask & parametermask::Herkunft) && Herkunft != other->Herkunft) return false;
  // Datum and Zeit are compared together under one bit.
  if ((mask & DatumZeit) && !(Datum == other->Datum && Zeit == other->Zeit)) return false;
  if (mask & parametermask::Bereiche) {
    if (TuVereinbart != other->TuVereinbart) return false;
    // The ranges themselves are compared only when tu vereinbart is on in both objects.
    if (TuVereinbart && !Bereiche->IsEqual(*other->Bereiche)) return false;
  }
  return true;
}

// Class 1 takes Zrer and Zrv, plus Zflex when switch 6 is on. Classes 4, 5, 9, 10 and 14 take the
// main surcharges, and any other class returns t unchanged.
long double tParameter::AddZuschlaege(uint8_t klasse, long double t) const {
  const long double zflex = GetZflex();
  if (klasse == 1) {
    // Example: t 100, Zrer 5, Zrv 3, Zflex 2 and switch 6 on give a = 8 + 2, for a result of 110.
    long double a = t * (GetZrer() + GetZrv()) / 100;
    if (GetFlexSchalter(6)) a += t * zflex / 100;
    return t + a;
  }
  if (klasse != 4 && klasse != 5 && klasse != 9 && klasse != 10 && klasse != 14) return t;

  const long double zer = GetZer(), zvp = GetZvp(), zvs = GetZvs(), zsonst = GetZsonst();
  long double a;
  // Outside variant 1, the four percentages are all taken on t. Under variant 1, Zvs comes first
  // and Zvp is taken on t plus that: t 100, Zvs 10 and Zvp 5 give v 10 and 5*110/100 = 5.5, so
  // 15.5 before Zer and Zsonst.
  if (!IsEditionVariant1()) {
    a = t * (zer + zvp + zvs + zsonst) / 100;
  } else {
    const long double v = t * zvs / 100;
    a = v + zvp * (t + v) / 100 + t * (zer + zsonst) / 100;
  }
  long double u = 0;
  const long double zunbe = GetZunbe();
  // Zunbe applies to classes 9 and 10, and to class 14 only with option bit 8. With the
  // verzuschlagt bit, the Zunbe part itself gets the four surcharges: t 100, Zunbe 20 and a sum of
  // 10 give u = 20 + 2 = 22.
  if ((klasse == 9 || klasse == 10 || (klasse == 14 && GetZunbeAufWartezeit())) && zunbe > 0) {
    u = t * zunbe / 100;
    if (GetZunbeVerzuschlagt()) u += u * (zer + zvp + zvs + zsonst) / 100;
  }
  long double r = t + a + u;
  // With switch 5 on, Zflex is taken on the whole result r. Otherwise it is taken only on t, and
  // only when the class's switch is on: 0 for class 4, 1 for 5, 2 for 9, 3 for 10, and 7 for class
  // 14.
  if (zflex > 0) {
    if (!GetFlexSchalter(5)) {
      int schalter = 7;
      switch (klasse) {
        case 4: schalter = 0; break;
        case 5: schalter = 1; break;
        case 9: schalter = 2; break;
        case 10: schalter = 3; break;
        default: schalter = 7; break;
      }
      if (GetFlexSchalter(schalter)) r += t * zflex / 100;
    } else {
      // Example: r 130 and Zflex 10 give 143.
      r += r * zflex / 100;
    }
  }
  return r;
}

void tParameter::SetDateiDatum(const tTVFileStream& file) { file.GetFileDateTime(Datum, Zeit); }

// ---------------------------------------------------------------- plain routines

void GetParametersSourceStr(uint8_t herkunft, QString& text) {
  switch (herkunft) {
    case kHerkunftGrundeinstellungen: text = QStringLiteral("Grundeinstellungen"); break;
    case kHerkunftKostenstelle: text = QStringLiteral("Kostenstelle"); break;
    case kHerkunftIndividuell: text = QStringLiteral("individuell"); break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Unbekannte Zuschlagsherkunft (%D)."), {static_cast<int>(herkunft)},
                                     QStringLiteral("GetParametersSourceStr"));
  }
}

std::unique_ptr<tParameter> LoadParameter(tTVStream* s) {
  if (!s) throw EDevException(QStringLiteral("Ungültige Dateistreaminstanz."), QStringLiteral("LoadParameter"));
  // The first word is peeked and the position restored, so the chosen loader reads the class id
  // itself. If that peek fails, the function returns null and the caller sees the status.
  const int64_t start = s->GetPosition();
  const uint16_t id = s->ReadU16();
  s->SetPosition(start);
  if (s->Status != 0) return nullptr;
  // Known class ids are read as a stream object; any other first word starts a headerless layout
  // 20000 record, which is read from the start position.
  if (id == kParameterClassID || id == kParameter20000ClassID || id == kParameter30218ClassID)
    return s->GetAs<tParameter>();
  auto p = std::make_unique<tParameter>(kLoading);
  p->LoadLayout20000(*s);
  return p;
}

std::unique_ptr<tParameter> LoadParameterFile(const QString& fileName) {
  tObjectFileLayout layout;
  // The root reader goes through LoadParameter, so files without a class id are accepted too.
  layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> { return LoadParameter(&s); };
  tObjectFileResult r = LoadObjectFileOf<tParameter>(fileName, layout);
  // A file that holds no parameter object at all counts as a read error too.
  if (r.Failed == tObjectFileStep::Class) {
    r.Failed = tObjectFileStep::Read;
    r.Status = streamstatus::ReadError;
  }
  tObjectFileMessages messages;
  messages.Open = QStringLiteral("Fehler (%D) beim Öffnen der Zuschlagsparameterdatei \"%S\".");
  messages.Read = QStringLiteral("Fehler (%D) beim Lesen der Zuschlagsparameterdatei \"%S\".");
  messages.Check(r, fileName);
  return TakeRoot<tParameter>(r);
}

void SaveParameter(const QString& fileName, const tParameter* parameters) {
  if (!parameters) throw EDevException(QStringLiteral("Ungültige Parameterinstanz."), QStringLiteral("SaveParameter"));
  // The object is first streamed into memory, so a stream error raises before the file is touched.
  tTVMemoryStream s;
  s.Put(parameters);
  if (s.Status != 0)
    RaiseFileError("Fehler (%D) beim Schreiben der Zuschlagsparameterdatei \"%S\".", s.Status, fileName);
  // The whole file is written beside the old one and renamed over it, so that a failed
  // write leaves the old parameters whole.
  platform::SafeFile file(fileName);
  if (!file.Open())
    RaiseFileError("Fehler (%D) beim Anlegen der Zuschlagsparameterdatei \"%S\".", streamstatus::OpenError, fileName);
  if (!file.Write(s.Data()) || !file.Commit())
    RaiseFileError("Fehler (%D) beim Schreiben der Zuschlagsparameterdatei \"%S\".", streamstatus::WriteError, fileName);
}

// Clear runs first, so when there is no master-data folder or no file, the parameters stay
// cleared.
void LoadDefaultParameters(tParameter* parameters) {
  if (!parameters)
    throw EDevException(QStringLiteral("Ungültige Parameterinstanz."), QStringLiteral("LoadDefaultParameters"));
  parameters->Clear();
  const tStammAppAccess* app = StammAppAccess();
  if (!app || app->GetStammdatenPfad().isEmpty()) return;
  const QString fileName = FindFileAnyCase(app->GetStammdatenPfad() + QString::fromLatin1(kZuschlagDateiName));
  if (!FileExistsEx(fileName)) return;
  const std::unique_ptr<tParameter> read = LoadParameterFile(fileName);
  // Assign applies the edition presets to what was read. A load failure raises before this point
  // and leaves the cleared parameters.
  parameters->Assign(read.get());
}

void SaveDefaultParameters(const tParameter* parameters) {
  if (!parameters)
    throw EDevException(QStringLiteral("Ungültige Parameterinstanz."), QStringLiteral("SaveDefaultParameters"));
  const tStammAppAccess* app = StammAppAccess();
  // Without app access, the name resolves from an empty folder path.
  const QString folder = app ? app->GetStammdatenPfad() : QString();
  SaveParameter(FindFileAnyCase(folder + QString::fromLatin1(kZuschlagDateiName)), parameters);
}

// The three tParameter ids map to their layout loaders, so a stream's class id picks the layout
// that is read.
void RegisterParameterClasses() {
  RegisterStreamClass({kGrundwerteClassID, &tGrundwerte::LoadGrundwerte});
  RegisterStreamClass({kLGEinstellungClassID, &tLGEinstellung::LoadLGEinstellung});
  RegisterStreamClass({kLoadingScopeClassID, &CreateFromStream<tLoadingScope>});
  RegisterStreamClass({kLoadingScopesClassID, &CreateFromStream<tLoadingScopes>});
  RegisterStreamClass({kParameter20000ClassID, &tParameter::Load20000});
  RegisterStreamClass({kParameter30218ClassID, &tParameter::Load30218});
  RegisterStreamClass({kParameterClassID, &tParameter::Load21052});
}
