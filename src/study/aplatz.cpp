/*
 * Reads, stores and wires up a work place. LoadFelder and StoreFelder stream the point list,
 * cycle, section list and current data, then the plain fields; the Talu class appends extra data
 * and a connect protocol. After loading, Connect gives the sections and the cycle their links and
 * finds the current section. Adding or rebuilding points feeds each point to the section list and
 * then to the cycle.
 */
#include "study/aplatz.h"

#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "study/ablauftext.h"
#include "study/zyklusdefinition.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

namespace {

// The extra data of a work place: a body this program does not interpret, kept byte for
// byte so that storing writes it back unchanged.
class tAPlatzZusatzDaten : public tZusatzDaten {
 public:
  tAPlatzZusatzDaten() = default;
  // A length of zero or less, or one beyond the bytes left in the stream, leaves Daten empty and
  // reads nothing.
  void LoadDaten(tTVStream& s) override {
    Daten.clear();
    if (Laenge <= 0 || Laenge > s.GetSize() - s.GetPosition()) return;
    Daten = s.ReadBytes(Laenge);
  }
  void StoreDaten(tTVStream& s) const override { s.WriteBytes(Daten); }
  int32_t GetDatenLaenge() const override { return static_cast<int32_t>(Daten.size()); }

  QByteArray Daten;
};

}  // namespace

// ------------------------------------------------------------------ tAPlatz

tAPlatz::tAPlatz(LoadingTag t)
    : tStreamable(t),
      Zyklus(std::make_unique<tZyklus>(t)),
      AblaufListe(std::make_unique<tAblaufListe>(t)),
      AktDaten(std::make_unique<tAktDaten>(t)) {}

tAPlatz::~tAPlatz() = default;

void tAPlatz::LoadMPListe(tTVStream& s) {
  MPListe = std::make_unique<tMPListe>(kLoading);
  MPListe->Load(s);
}

// Stops after the point list, cycle or section list once the stream status is non-zero; later
// fields are read without further checks. wertAlsSingle picks a 32-bit float for the value, else a
// 16-bit integer.
void tAPlatz::LoadFelder(tTVStream& s, bool wertAlsSingle) {
  LoadMPListe(s);
  if (s.GetStatus() != 0) return;
  Zyklus->Load(s);
  if (s.GetStatus() != 0) return;
  AblaufListe->Load(s);
  if (s.GetStatus() != 0) return;
  AktDaten->Load(s);
  Start = s.ReadU32();
  Ende = s.ReadU32();
  ZAListe = s.ReadU8();
  Byte2 = s.ReadU8();
  Nr = s.ReadU16();
  Name = s.ReadStr();
  ReserveByte = s.ReadU8();
  Wert = wertAlsSingle ? ReadStudyFloat(s, kStudieFehlerKeineZahlArbeitsplatz) : static_cast<float>(s.ReadU16());
  ReserveWort = s.ReadU32();
}

void tAPlatz::StoreFelder(tTVStream& s, bool wertAlsSingle) const {
  MPListe->Store(s);
  Zyklus->Store(s);
  AblaufListe->Store(s);
  AktDaten->Store(s);
  s.WriteU32(Start);
  s.WriteU32(Ende);
  s.WriteU8(ZAListe);
  s.WriteU8(Byte2);
  s.WriteU16(Nr);
  s.WriteStr(Name);
  s.WriteU8(ReserveByte);
  // The 16-bit form cuts the value to an integer, so any fraction is lost.
  if (wertAlsSingle)
    s.WriteSingle(Wert);
  else
    s.WriteU16(static_cast<uint16_t>(Wert));
  s.WriteU32(ReserveWort);
}

void tAPlatz::Load(tTVStream& s) { LoadFelder(s, false); }
void tAPlatz::Store(tTVStream& s) const { StoreFelder(s, false); }

int16_t tAPlatz::SearchText(const QString& text, bool ignoreCase) {
  return AblaufListe->SearchText(text, ignoreCase);
}

// Run after loading, before the sections are used. The section list gets this work place's own
// point list, and the current section is looked up by the key of AA number, remark number, BZM and
// AK.
void tAPlatz::Connect(tAblauftextListe* texte, tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung,
                      tTaluProtokollListe* protokoll, tCollection* zyklusDefinitionen) {
  Texte = texte;
  Grundwerte = grundwerte;
  LGEinst = lgEinstellung;
  Protokoll = protokoll;
  ZyklusDefinitionen = zyklusDefinitionen;
  AblaufListe->Connect(texte, MPListe.get(), lgEinstellung, grundwerte);
  Zyklus->Connect(zyklusDefinitionen, grundwerte);
  tAAKey key;
  AktDaten->GetAAKey(key);
  AktAblaufabschnitt = AblaufListe->FindAblaufabschnitt(key);
}

tUBInfo& tAPlatz::GetUBMerker() {
  // Basic values with Byte2 of 3 choose the multi marker; without basic values the single marker
  // is used.
  if (Grundwerte && Grundwerte->Byte2 == 3) return MultiMerker;
  return Merker;
}

// A null point does nothing. FZ is read before the list takes the point; a failed insert changes
// nothing else. Otherwise the end time becomes that FZ, the point's position goes to the sections,
// and the cycle sets the current AA number.
void tAPlatz::AddMesspunkt(std::unique_ptr<tMesspunkt> punkt, uint8_t zeitart) {
  if (!punkt) return;
  const int32_t fz = punkt->FZ;
  if (!MPListe->Insert(std::unique_ptr<tStreamable>(punkt.release()))) return;
  Ende = static_cast<uint32_t>(fz);
  const int i = MPListe->Count();
  AblaufListe->AddMesspunkt(i, zeitart, LGEinst, Grundwerte, ZAListe);
  AktDaten->AANr = Zyklus->CheckAANr(i, MPListe.get());
}

// Clears cycle and sections and switches the list to FZ order without zero times before walking
// it. Points with an interruption mark above 1 reach neither sections nor cycle. Sections left
// empty are deleted at the end.
void tAPlatz::RebuildAblaufabschnitte() {
  Zyklus->Reset();
  AblaufListe->ResetAll();
  MPListe->SetIndexFZ();
  MPListe->RemoveNullzeiten();
  for (int i = 1; i <= MPListe->Count(); ++i) {
    tMesspunkt* p = MPListe->GetMesspunkt(i);
    if (p->GetUBKennung() > 1) continue;
    const tAblaufabschnitt* a = AblaufListe->AddMesspunkt(i, 0, LGEinst, Grundwerte, ZAListe);
    Zyklus->CheckAANr(i, MPListe.get());
    // The section's first point without workers or quantity takes the defaults of the basic
    // values, set on the point itself: its link and interruption mark stay as they are.
    if (a && a->GetAnzahlMP() == 1 && (p->GetAK() == 0.0f || p->GetBZM() == 0.0f)) {
      p->SetBZM(Grundwerte ? Grundwerte->MengeVorgabe : 1.0f);
      p->SetAK(Grundwerte ? static_cast<float>(Grundwerte->AnzahlVorgabe) : 1.0f);
    }
  }
  AblaufListe->DeleteEmpty();
}

// Rebuilds only the cycle from the same points RebuildAblaufabschnitte uses; the sections are
// untouched.
void tAPlatz::CalcZyklus() {
  Zyklus->Reset();
  for (int i = 1; i <= MPListe->Count(); ++i)
    if (MPListe->GetMesspunkt(i)->GetUBKennung() <= 1) Zyklus->CheckAANr(i, MPListe.get());
}

void tAPlatz::SetZyklusDefinition(tZyklusDefinition* definition, int index) {
  Zyklus->SetDefinition(definition, index);
}

// Does nothing for the number already current. Otherwise the section, time kind, mean and next
// observation number follow the new number; with no section, mean 0 and next number 1. On return
// to an interrupted section the next number drops by one, e.g. 4 points give 5, then 4. In multi
// mode that return is when the multi marker knows the number, else its state becomes 0.
void tAPlatz::SetAktAA(uint16_t aaNr) {
  if (aaNr == AktDaten->AANr) return;
  AktAblaufabschnitt = AblaufListe->FindAANr(aaNr);
  AktDaten->AANr = aaNr;
  AktDaten->Zeitart = GetZeitart(aaNr);
  if (AktAblaufabschnitt) {
    AktDaten->Mittelwert = AktAblaufabschnitt->GetMittelwert();
    AktDaten->NaechsteBeobNr = static_cast<uint16_t>(AktAblaufabschnitt->GetAnzahlMP() + 1);
  } else {
    AktDaten->Mittelwert = 0.0f;
    AktDaten->NaechsteBeobNr = 1;
  }
  if (Grundwerte && Grundwerte->Byte2 == 3) {
    if (!MultiMerker.HasAANr(aaNr)) {
      MultiMerker.SetZustand(0);
      return;
    }
    MultiMerker.SetZustand(kUBZustandRueckkehr);
  } else {
    if (Merker.GetZustand() != kUBZustandRueckkehr) return;
    if (aaNr != Merker.GetLetzteAANr()) return;
  }
  if (AktDaten->NaechsteBeobNr > 0) --AktDaten->NaechsteBeobNr;
}

// Without basic values nothing happens; unless immer is set, defaults apply only when Wert2 is 0.
void tAPlatz::UebernehmeVorgaben(bool immer) {
  if (!Grundwerte || (!immer && Grundwerte->Wert2 != 0)) return;
  AktDaten->AK = static_cast<float>(Grundwerte->AnzahlVorgabe);
  AktDaten->BZM = Grundwerte->MengeVorgabe;
}

void tAPlatz::SetGrundwerte(tGrundwerte* grundwerte) {
  Grundwerte = grundwerte;
  AblaufListe->SetGrundwerte(grundwerte);
  Zyklus->SetGrundwerte(grundwerte);
  UebernehmeVorgaben(false);
}

void tAPlatz::SetLGEinstellung(tLGEinstellung* settings) {
  LGEinst = settings;
  AblaufListe->SetLGEinstellung(settings);
}

// Without settings, mode 1, variant 2 and standard 100 apply. Mode 0 resets target times and gives
// each point without an LG the standard. Modes 1, 3, 5 and 6 leave filling to the section list.
// Modes 2 and 4 fill over all points in list order. Other modes do nothing.
void tAPlatz::LGAuffuellen() {
  const uint16_t modus = LGEinst ? LGEinst->AuffuellModus : 1;
  const uint16_t variante = LGEinst ? LGEinst->AuffuellVariante : 2;
  const uint8_t standard = LGEinst ? LGEinst->StandardLG : 100;
  switch (modus) {
    case 0:
      AblaufListe->ResetSollzeit();
      for (int i = 1; i <= MPListe->Count(); ++i) {
        tMesspunkt* p = MPListe->GetMesspunkt(i);
        if (!p->IsLGGesetzt()) p->LG = standard;
      }
      break;
    case 1:
    case 3:
    case 5:
    case 6:
      AblaufListe->LGAuffuellen();
      break;
    case 2:
    case 4: {
      AblaufListe->ResetSollzeit();
      std::vector<tMesspunkt*> punkte;
      for (int i = 1; i <= MPListe->Count(); ++i) punkte.push_back(MPListe->GetMesspunkt(i));
      LGListeAuffuellen(punkte, modus == 4, variante, standard);
      break;
    }
    default:
      break;
  }
}

// Without manual input, the sum of single times. For the AA index the list is switched to FZ order
// for the lookup and back, so the caller's index is unchanged.
int32_t tAPlatz::GetMaxFZ(tMPListe& liste, int index, bool mitHandeingabe) {
  if (!mitHandeingabe) return liste.GetSummeEZ(false);
  switch (index) {
    case mpiFZ:
      return liste.GetLetzteFZ();
    case mpiAA: {
      liste.SetIndex(mpiFZ);
      const int32_t fz = liste.GetLetzteFZ();
      liste.SetIndex(mpiAA);
      return fz;
    }
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Index (%D)."), {index},
                                     QStringLiteral("tAPlatz.GetMaxFZ"));
  }
}

int32_t tAPlatz::GetMaxFZ(bool mitHandeingabe) {
  return GetMaxFZ(*MPListe, MPListe->GetIndex(), mitHandeingabe);
}

// An empty list counts as manual only. In FZ order only the first point is checked; otherwise
// every point must be a manual entry.
bool tAPlatz::IsNurHandeingabe() const {
  if (MPListe->Count() == 0) return true;
  if (MPListe->GetIndex() == mpiFZ) return MPListe->GetMesspunkt(1)->GetHandeingabeKennung() == kHandeingabe;
  for (int i = 1; i <= MPListe->Count(); ++i)
    if (MPListe->GetMesspunkt(i)->GetHandeingabeKennung() != kHandeingabe) return false;
  return true;
}

std::unique_ptr<tAPProtokollListe> tAPlatz::CreateProtokollListe() {
  const bool nurHand = IsNurHandeingabe();
  const int ende = nurHand ? 0 : MPListe->GetAnzahlHandeingabeEnde();
  return BuildAPProtokollListe(Protokoll, Nr, ZAListe, nurHand, ende);
}

// A null converter leaves the kind unchanged; only the current data's kind is converted.
void tAPlatz::ConvertZeitartenAlt(uint8_t (*convert)(uint8_t)) {
  if (convert) AktDaten->Zeitart = convert(AktDaten->Zeitart);
}

// ------------------------------------------------------------------ tTaluAPlatz

tTaluAPlatz::tTaluAPlatz(uint16_t nr, tAblauftextListe* texte, uint8_t zaListe, uint8_t byte2,
                         const QString& name, tGrundwerte* grundwerte, tTaluProtokollListe* protokoll,
                         tLGEinstellung* lgEinstellung, int mpLimit, int mpDelta)
    : tAPlatz(kLoading),
      Zusatzdaten(std::make_unique<tAPlatzZusatzDaten>()),
      VerbindenProtokoll(std::make_unique<tVerbindenProtokollListe>()) {
  // Loading is cleared, and the parts made for loading are replaced by fresh ones.
  Loading = 0;
  MPListe = std::make_unique<tTaluMPListe>(mpLimit, mpDelta);
  Zyklus = std::make_unique<tZyklus>(nullptr, grundwerte, 0);
  AblaufListe = std::make_unique<tAblaufListe>();
  AktDaten = std::make_unique<tAktDaten>();
  Nr = nr;
  ZAListe = zaListe;
  Byte2 = byte2;
  Name = name;
  AktDaten->APlatzNr = nr;
  Texte = texte;
  Grundwerte = grundwerte;
  LGEinst = lgEinstellung;
  Protokoll = protokoll;
  AblaufListe->Connect(texte, MPListe.get(), lgEinstellung, grundwerte);
  // Defaults are taken regardless of Wert2. The current data start at AA 1, and SetAktAA ignores
  // the current number, so switching to 2 first makes the setup for 1 run.
  UebernehmeVorgaben(true);
  SetAktAA(2);
  SetAktAA(1);
}

tTaluAPlatz::tTaluAPlatz(LoadingTag t)
    : tAPlatz(t),
      Zusatzdaten(std::make_unique<tAPlatzZusatzDaten>()),
      VerbindenProtokoll(std::make_unique<tVerbindenProtokollListe>(t)) {}

// Cycle, sections and current data are moved out of alt, and any missing part is made fresh. The
// point list is rebuilt as a Talu list, or is empty with limit and delta 20. The extra data always
// start empty. The connect protocol comes from alt only when alt is a Talu work place that still
// has one.
tTaluAPlatz::tTaluAPlatz(tAPlatz&& alt) : tAPlatz(kLoading) {
  Loading = 0;
  Zyklus = std::move(alt.Zyklus);
  AblaufListe = std::move(alt.AblaufListe);
  AktDaten = std::move(alt.AktDaten);
  Name = alt.Name;
  alt.Merker.CopyTo(Merker);
  alt.MultiMerker.CopyTo(MultiMerker);
  Start = alt.Start;
  Ende = alt.Ende;
  ZAListe = alt.ZAListe;
  Byte2 = alt.Byte2;
  Nr = alt.Nr;
  ReserveByte = alt.ReserveByte;
  Wert = alt.Wert;
  ReserveWort = alt.ReserveWort;
  if (alt.MPListe)
    MPListe = tTaluMPListe::CreateFrom(*alt.MPListe);
  else
    MPListe = std::make_unique<tTaluMPListe>(20, 20);
  Zusatzdaten = std::make_unique<tAPlatzZusatzDaten>();
  auto* altTalu = dynamic_cast<tTaluAPlatz*>(&alt);
  if (altTalu && altTalu->VerbindenProtokoll)
    VerbindenProtokoll = std::move(altTalu->VerbindenProtokoll);
  else
    VerbindenProtokoll = std::make_unique<tVerbindenProtokollListe>();
  Texte = alt.Texte;
  Grundwerte = alt.Grundwerte;
  LGEinst = alt.LGEinst;
  Protokoll = alt.Protokoll;
  ZyklusDefinitionen = alt.ZyklusDefinitionen;
  if (!Zyklus) Zyklus = std::make_unique<tZyklus>(nullptr, Grundwerte, 0);
  if (!AblaufListe) AblaufListe = std::make_unique<tAblaufListe>();
  if (!AktDaten) AktDaten = std::make_unique<tAktDaten>();
  // The sections refer to the point list: they follow the converted one.
  AblaufListe->Connect(Texte, MPListe.get(), LGEinst, Grundwerte);
}

tTaluAPlatz::~tTaluAPlatz() = default;

void tTaluAPlatz::LoadMPListe(tTVStream& s) {
  MPListe = std::make_unique<tTaluMPListe>(kLoading);
  MPListe->Load(s);
}

// Each later part is read only while the stream status is 0.
void tTaluAPlatz::Load(tTVStream& s) {
  LoadFelder(s, true);
  if (s.GetStatus() != 0) return;
  Zusatzdaten->Load(s);
  if (s.GetStatus() != 0) return;
  VerbindenProtokoll->Load(s);
}

// Reads fields and extra data but no connect protocol, then gives a fresh one so Store writes the
// 21028 form. A null stream leaves the item as made for loading.
std::unique_ptr<tStreamable> tTaluAPlatz::Load21005(tTVStream* s) {
  auto p = std::make_unique<tTaluAPlatz>(kLoading);
  if (s) {
    p->LoadFelder(*s, true);
    if (s->GetStatus() == 0) p->Zusatzdaten->Load(*s);
  }
  p->VerbindenProtokoll = std::make_unique<tVerbindenProtokollListe>();
  return p;
}

void tTaluAPlatz::Store(tTVStream& s) const {
  StoreFelder(s, true);
  Zusatzdaten->Store(s);
  VerbindenProtokoll->Store(s);
}

// Class 21005 uses Load21005 instead of the generic factory.
void RegisterAPlatzClasses() {
  RegisterStreamClass({kAPlatzClassID, &CreateFromStream<tAPlatz>});
  RegisterStreamClass({kTaluAPlatzClassID, &CreateFromStream<tTaluAPlatz>});
  RegisterStreamClass({kTaluAPlatz21005ClassID, &tTaluAPlatz::Load21005});
}
