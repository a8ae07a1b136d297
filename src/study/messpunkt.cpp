/*
 * Stores, loads and edits the three levels of measuring point, each writing its parent's fields
 * first and appending its own, and turns any point into a full tTaluMesspunkt. The interruption
 * mark is split over two places, bit A in the flag byte and bit B in the number word. The base
 * level answers the input kind and the chain-link setter only with the abstract-method error;
 * tAkBzmMesspunkt takes over the chain link, and tTaluMesspunkt also takes over the input kind.
 */
#include "study/messpunkt.h"

#include <cmath>

#include "base/fields/beschreibung.h"
#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "study/studyaccess.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

// ---------------------------------------------------------------- tMesspunkt

tMesspunkt::tMesspunkt(uint16_t aaNr, int32_t fz, uint8_t lg, uint8_t flags)
    : Nummer(aaNr & kMPAANrMask), FZ(fz), LG(lg), Flags(flags) {
  // The own-rating bit comes from lg, whatever bit 7 the flags argument carried; a zero rating
  // leaves the bit clear, so tMPListe::SetStandardLG may later overwrite LG.
  SetLGGesetzt(lg != 0);
}

void tMesspunkt::Store(tTVStream& s) const {
  s.WriteU16(Nummer);
  s.WriteI32(FZ);
  s.WriteU8(LG);
  s.WriteU8(Flags);
}

void tMesspunkt::Load(tTVStream& s) {
  Nummer = s.ReadU16();
  FZ = s.ReadI32();
  LG = s.ReadU8();
  Flags = s.ReadU8();
}

uint16_t tMesspunkt::GetHandeingabeKennung() const {
  // This level has no input kind; tTaluMesspunkt overrides both accessors.
  RaiseAbstractError(ClassName(), QStringLiteral("GetHandeingabeKennung"));
}

void tMesspunkt::SetHandeingabeKennung(uint16_t) {
  RaiseAbstractError(ClassName(), QStringLiteral("SetHandeingabeKennung"));
}

void tMesspunkt::SetVerkettung(int16_t) {
  RaiseAbstractError(ClassName(), QStringLiteral("SetVerkettung"));
}

void tMesspunkt::SetKennung(uint16_t value) {
  if (value != 0)
    Flags |= kMPFlagKennung;
  else
    Flags &= static_cast<uint8_t>(~kMPFlagKennung);
}

uint8_t tMesspunkt::GetUBKennung() const {
  // Example: flag bit 5 set and number bit 14 clear give 1 ("UA"); both set give 3 ("UE").
  return static_cast<uint8_t>(((Flags & kMPFlagUBA) ? 1 : 0) + ((Nummer & kMPBitUBB) ? 2 : 0));
}

void tMesspunkt::SetUBKennung(uint8_t mark) {
  // A is set for marks 1 and 3, B for 2 and 3, and both for any mark above 3, so 7 acts as 3.
  const bool a = mark != 0 && mark != 2;
  const bool b = mark != 0 && mark != 1;
  if (a)
    Flags |= kMPFlagUBA;
  else
    Flags &= static_cast<uint8_t>(~kMPFlagUBA);
  if (b)
    Nummer |= kMPBitUBB;
  else
    Nummer &= static_cast<uint16_t>(~kMPBitUBB);
}

void tMesspunkt::SetLGGesetzt(bool value) {
  if (value)
    Flags |= kMPFlagLG;
  else
    Flags &= static_cast<uint8_t>(~kMPFlagLG);
}

// Class 14 follows the study-wide setting read through StudyLGWirktAufTw; 100 makes the point's
// time count at full value in tMPListe::GetLGKette.
uint8_t tMesspunkt::GetEffektivLG(uint8_t klasse) const {
  switch (klasse) {
    case 0:
    case 1:
    case 4:
    case 5:
      return LG;
    case 14:
      return StudyLGWirktAufTw() ? LG : 100;
    default:
      return 100;
  }
}

void tMesspunkt::GetAAKey(tAAKey& key) const {
  key.AANr = GetAANr();
  key.BemerkungNr = GetBemerkungNr();
  key.BZM = GetBZM();
  key.AK = GetAK();
}

QString GetUBKennungText(uint8_t mark) {
  switch (mark) {
    case 0:
      return QStringLiteral("--");
    case 1:
      return QStringLiteral("UA");
    case 2:
      return QStringLiteral("UM");
    case 3:
      return QStringLiteral("UE");
    default:
      return {};
  }
}

// ---------------------------------------------------------------- tAkBzmMesspunkt

tAkBzmMesspunkt::tAkBzmMesspunkt(uint16_t aaNr, int32_t fz, uint8_t lg, uint8_t flags, float ak,
                                 float bzm)
    : tAkBzmMesspunkt(NoWorkersTag{}, aaNr, fz, lg, flags) {
  // The qualified calls reach this class's own setters, so the workers go through the range check
  // into AK16.
  tAkBzmMesspunkt::SetAK(ak);
  tAkBzmMesspunkt::SetBZM(bzm);
}

tAkBzmMesspunkt::tAkBzmMesspunkt(NoWorkersTag, uint16_t aaNr, int32_t fz, uint8_t lg,
                                 uint8_t flags)
    : tMesspunkt(aaNr, fz, lg, flags) {
  // tMPListe::GetItem reads bit 15 to choose between the 16-byte and the 8-byte layout.
  Nummer |= kMPBitAkBzm;
  Verkettung = 0;
}

void tAkBzmMesspunkt::SetAK(float value) {
  // The field is 16 bits wide: a value that does not fit is refused rather than wrapped.
  const double t = std::trunc(static_cast<double>(value));
  // The negated test also refuses NaN, for which both comparisons are false. Example: 3.9 stores
  // 3, -0.5 truncates to -0 and stores 0, and 70000 raises.
  if (!(t >= 0.0 && t <= 65535.0)) throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung"));
  AK16 = static_cast<uint16_t>(t);
}

void tAkBzmMesspunkt::Store(tTVStream& s) const {
  tMesspunkt::Store(s);
  s.WriteI16(Verkettung);
  s.WriteU16(AK16);
  s.WriteSingle(BZM);
}

void tAkBzmMesspunkt::Load(tTVStream& s) {
  tMesspunkt::Load(s);
  Verkettung = s.ReadI16();
  AK16 = s.ReadU16();
  BZM = ReadStudyFloat(s);
}

// ---------------------------------------------------------------- tTaluMesspunkt

tTaluMesspunkt::tTaluMesspunkt(uint16_t aaNr, int32_t fz, uint8_t lg, float ak, float bzm,
                               uint16_t bemerkungNr)
    : tAkBzmMesspunkt(NoWorkersTag{}, aaNr, fz, lg, 0),
      Zusatz(std::make_unique<tZusatzAAErgaenzung>()) {
  // The workers go into the float AK, not AK16.
  AK = ak;
  BZM = bzm;
  BemerkungNr = bemerkungNr;
}

tTaluMesspunkt::tTaluMesspunkt(LoadingTag t)
    : tAkBzmMesspunkt(t), Zusatz(std::make_unique<tZusatzAAErgaenzung>(kLoading)) {}

tTaluMesspunkt::~tTaluMesspunkt() = default;

std::unique_ptr<tTaluMesspunkt> tTaluMesspunkt::CreateFrom(const tMesspunkt* point,
                                                           const tLGEinstellung* settings) {
  if (!point) {
    const uint8_t lg = settings ? settings->StandardLG : 100;
    return std::make_unique<tTaluMesspunkt>(1, 0, lg, 1.0f, 1.0f, 0);
  }
  // A source without its own rating passes 0, so the copy also has bit 7 clear and the source's LG
  // is not kept.
  const uint8_t lg = point->IsLGGesetzt() ? point->LG : 0;
  auto p = std::make_unique<tTaluMesspunkt>(point->GetAANr(), point->FZ, lg, point->GetAK(),
                                            point->GetBZM(), point->GetBemerkungNr());
  // The marks are copied after construction because the constructor starts with flag byte 0.
  p->SetUBKennung(point->GetUBKennung());
  p->SetKennung(point->GetKennung());
  p->SetVerkettung(point->GetVerkettung());
  // Only a full source supplies the input kind and the supplement text; the clone is taken over
  // only if it is a tBeschreibung, otherwise it is freed and the copy keeps its empty supplement.
  // Any other source gets input kind kKonvertiert (3).
  if (const auto* talu = dynamic_cast<const tTaluMesspunkt*>(point)) {
    p->BemerkungNr = talu->BemerkungNr;
    p->Handeingabekennung = talu->Handeingabekennung;
    auto text = talu->GetZusatz().GetBem().Clone();
    if (auto* bem = dynamic_cast<tBeschreibung*>(text.get())) {
      text.release();
      p->Zusatz->SetBem(std::unique_ptr<tBeschreibung>(bem));
    }
  } else {
    p->Handeingabekennung = kKonvertiert;
  }
  return p;
}

void tTaluMesspunkt::Store(tTVStream& s) const {
  tAkBzmMesspunkt::Store(s);
  s.WriteSingle(AK);
  s.WriteU16(BemerkungNr);
  s.WriteU16(Handeingabekennung);
  // Load reads these fields back in exactly this order.
  s.WriteU16(Kennung);
  Zusatz->Store(s);
}

void tTaluMesspunkt::Load(tTVStream& s) {
  tAkBzmMesspunkt::Load(s);
  AK = ReadStudyFloat(s);
  BemerkungNr = s.ReadU16();
  Handeingabekennung = s.ReadU16();
  Kennung = s.ReadU16();
  // Read into the point's own supplement: a large study loads many points, and each would
  // otherwise make and drop one more object.
  Zusatz->Load(s);
}
