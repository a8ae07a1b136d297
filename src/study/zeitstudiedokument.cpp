// The document operations of a study: work places, file name, cost centre, sequence texts,
// recording type, parameters and the transfers from another study.
#include <QFileInfo>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "media/mediaitem.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/freiesdeckblatt.h"
#include "study/protokollliste.h"
#include "study/zeitstudie.h"
#include "study/zyklusdefinition.h"

namespace {

// The group defaults of a new text's time kinds: human, machine, material.
constexpr uint8_t kZeitartVorgabe[3] = {19, 11, 10};

}  // namespace

// The cover sheet keeps its own modified state, so a change made only on the sheet still counts as
// a change of the study.
bool tZeitstudie::IsModified() const { return Modified != 0 || (Deckblatt && Deckblatt->IsModified()); }

void tZeitstudie::ClearModified() {
  Modified = 0;
  if (Deckblatt) Deckblatt->SetModified(false);
  if (Deckblatt) Deckblatt->Modified = 0;
}

// ------------------------------------------------------------------ work places

tTaluAPlatz* tZeitstudie::AddAPlatz(uint16_t nr, uint8_t zaListe, uint8_t byte2, const QString& name) {
  // The new work place is tied to the study's shared parts: the own sequence texts (nullptr when
  // the study uses the master-data texts), basic values, change protocol and rating settings.
  return APlaetze->AddAPlatz(nr, Ablauftexte.get(), zaListe, byte2, name, Grundwerte.get(), Protokoll.get(),
                             LGEinstellung.get());
}

// nullptr clears the current work place but leaves AktAPlatzPos, AktStart and AktEnde as they
// were. A position of 0 or less also keeps the previous AktAPlatzPos.
void tZeitstudie::SetAktAPlatz(tAPlatz* ap) {
  AktAPlatz = ap;
  if (!ap) return;
  const int pos = APlaetze->IndexOfAPlatz(ap->GetNr());
  if (pos > 0) AktAPlatzPos = static_cast<uint16_t>(pos);
  AktStart = ap->Start;
  AktEnde = ap->Ende;
}

// A number not yet in the list gets a new work place named with text 1022, with list and byte2 0.
// That place then becomes current.
void tZeitstudie::SelectAPlatzNr(uint16_t nr) {
  tAPlatz* ap = APlaetze->FindAPlatz(nr);
  if (!ap) ap = AddAPlatz(nr, 0, 0, GetLanguageText(1022));
  SetAktAPlatz(ap);
}

// n counts from 1 over the work places that pass the filter. Example: places 1, 2 and 3, where
// only 1 and 3 have sections, with nurMitDaten: n = 2 selects place 3. An n of 0 or beyond the
// count gives false.
bool tZeitstudie::SelectAPlatzIndex(int n, bool nurMitDaten) {
  int k = 0;
  for (int i = 1; i <= APlaetze->Count(); ++i) {
    tAPlatz* ap = APlaetze->GetAPlatz(i);
    if (!ap || (nurMitDaten && !ap->HasAblaufabschnitte())) continue;
    if (++k == n) {
      SetAktAPlatz(ap);
      return true;
    }
  }
  return false;
}

// The reverse of SelectAPlatzIndex with nurMitDaten set. In the same example, current place 3
// gives 2. A missing current place, or one without sections, gives 0.
int tZeitstudie::GetAktAPlatzDatenIndex() {
  if (!AktAPlatz || !AktAPlatz->HasAblaufabschnitte()) return 0;
  int k = 0;
  for (int i = 1; i <= APlaetze->Count(); ++i) {
    tAPlatz* ap = APlaetze->GetAPlatz(i);
    if (!ap || !ap->HasAblaufabschnitte()) continue;
    ++k;
    if (ap == AktAPlatz) return k;
  }
  return 0;
}

// Lines are appended in list order with the same filter as SelectAPlatzIndex, as text 1023,
// number, ": ", name. Only when lines starts empty does line k match index k there.
void tZeitstudie::FillAPlatzListe(QStringList& lines, bool nurMitDaten) {
  const QString text = GetLanguageText(1023);
  for (int i = 1; i <= APlaetze->Count(); ++i) {
    tAPlatz* ap = APlaetze->GetAPlatz(i);
    if (!ap || (nurMitDaten && !ap->HasAblaufabschnitte())) continue;
    lines.append(text + QString::number(ap->GetNr()) + QStringLiteral(": ") + ap->GetName());
  }
}

bool tZeitstudie::HasAblaufabschnitte() const { return APlaetze->HasAblaufabschnitte(); }

// ------------------------------------------------------------------ file name, quantity, cost centre

void tZeitstudie::SetDateiname(const QString& fileName) {
  Dateiname = fileName;
  // Field 1 gets only the name without folder; for example "/data/x.zs" becomes "x.zs".
  Deckblatt->SetFeld(1, GetDateinameKurz());
}

QString tZeitstudie::GetDateinameKurz() const { return QFileInfo(Dateiname).fileName(); }

long double tZeitstudie::GetMenge() const {
  const long double m = UnpackReal48(Menge);
  // A stored 0 reads as 1.0. Any other value, negative ones included, is returned as unpacked.
  return m == 0.0L ? 1.0L : m;
}

void tZeitstudie::SetKostenstellenCode(const QString& code) {
  // Setting the same code again does nothing: no modified flag and no OnAenderung.
  if (code == KostenstellenCode) return;
  KostenstellenCode = code;
  SetModified(true);
  std::unique_ptr<tParameter> zuschlaege;
  if (OnKostenstellenZuschlaege) zuschlaege = OnKostenstellenZuschlaege(code);
  // With no hook, or no parameters for the code, the current surcharges stay as they are but count
  // as individual. OnAenderung runs only after the parameters are updated.
  if (zuschlaege) {
    Parameter->Assign(zuschlaege.get());
    Parameter->Herkunft = kHerkunftKostenstelle;
  } else {
    Parameter->Herkunft = kHerkunftIndividuell;
  }
  if (OnAenderung) OnAenderung();
}

// ------------------------------------------------------------------ cycle and sequence texts

bool tZeitstudie::HasZyklus() const { return AktAPlatz && AktAPlatz->HasZyklus(); }

tZyklusDefinition* tZeitstudie::GetZyklusDefinition() const {
  return AktAPlatz ? AktAPlatz->GetZyklusDefinition() : nullptr;
}

void tZeitstudie::SetZyklusDefinitionIndex(int i) {
  // i is a 0-based index into the cycle definitions. With no current work place, or an index out
  // of range, the call is ignored.
  if (!AktAPlatz || i < 0 || i >= ZyklusDefinitionen->Count()) return;
  AktAPlatz->SetZyklusDefinition(ZyklusDefinitionen->AtAs<tZyklusDefinition>(i), i);
}

tAblauftext* tZeitstudie::GetAblauftext(uint16_t nr) const {
  // nullptr both when the study has no own texts and when the number is not found. Text and code
  // are then empty strings.
  return Ablauftexte ? Ablauftexte->FindNr(nr) : nullptr;
}

QString tZeitstudie::GetAblauftextText(uint16_t nr) const {
  const tAblauftext* t = GetAblauftext(nr);
  return t ? t->GetText() : QString();
}

QString tZeitstudie::GetAblauftextCode(uint16_t nr) const {
  const tAblauftext* t = GetAblauftext(nr);
  return t ? t->GetCode() : QString();
}

// 0 when the study has no own texts.
uint16_t tZeitstudie::GetMaxAblaufNr() const { return Ablauftexte ? Ablauftexte->GetMaxNr() : 0; }

// 0.0 with no current work place.
float tZeitstudie::GetLGStudie(bool mitKlasse1) { return AktAPlatz ? AktAPlatz->GetLG(mitKlasse1) : 0.0f; }

// ------------------------------------------------------------------ recording type

void tZeitstudie::SetErfassungstyp(uint8_t typ) {
  Erfassungstyp = typ;
  // Type 0 detaches the change protocol from the own texts and any other type attaches it. Without
  // own texts only the type is stored.
  if (Ablauftexte) Ablauftexte->SetProtokoll(typ != 0 ? Protokoll.get() : nullptr);
}

QString tZeitstudie::GetErfassungstypName(int typ) {
  // Types 4 and 5 are 2 and 3 shifted by SetUrprotokollOriginal, so they share names. Unknown
  // types give an empty string.
  switch (typ) {
    case 0: return GetLanguageText(899);
    case 1: return QStringLiteral("Vellumark");
    case 2:
    case 4: return QStringLiteral("TRAXPAD");
    case 3:
    case 5: return QStringLiteral("ZENTRALOG");
    case 6: return QStringLiteral("PAVENO");
    case 7: return QStringLiteral("TALU");
    case 8: return QStringLiteral("Video");
    default: return QString();
  }
}

// Only types 4 and 5, and only while neither the study nor its cover sheet is modified, so any
// edit ends it.
bool tZeitstudie::HasUrprotokoll() const { return (Erfassungstyp == 4 || Erfassungstyp == 5) && !IsModified(); }

// Shifts 2↔4 and 3↔5 (for example 3 with on gives 5, and 5 without gives 3). Other types stay, and
// repeated calls change nothing more.
void tZeitstudie::SetUrprotokollOriginal(bool on) {
  if (on && (Erfassungstyp == 2 || Erfassungstyp == 3)) Erfassungstyp = static_cast<uint8_t>(Erfassungstyp + 2);
  if (!on && (Erfassungstyp == 4 || Erfassungstyp == 5)) Erfassungstyp = static_cast<uint8_t>(Erfassungstyp - 2);
}

// ------------------------------------------------------------------ parameters

void tZeitstudie::SetGrundwerte(std::unique_ptr<tGrundwerte> grundwerte) {
  // nullptr keeps the current values. The work places get the new pointer because the reset
  // destroys the object they were given.
  if (!grundwerte) return;
  Grundwerte = std::move(grundwerte);
  APlaetze->SetGrundwerte(Grundwerte.get());
}

void tZeitstudie::SetLGEinstellung(std::unique_ptr<tLGEinstellung> settings) {
  // As in SetGrundwerte: the work places must not keep the destroyed settings.
  if (!settings) return;
  LGEinstellung = std::move(settings);
  APlaetze->SetLGEinstellung(LGEinstellung.get());
}

// ------------------------------------------------------------------ transfers

void tZeitstudie::UebernehmeDeckblatt(const tZeitstudie& other) {
  // The other study's dates and recording texts describe another recording: they stay this
  // study's own, as when raw data bring the other's sheet with them (LeseAngehaengteTeile).
  for (int nr = 1; nr <= kDeckblattFelder; ++nr)
    if (!IstEigenesRohdatenFeld(nr) && Deckblatt->GetFeld(nr).isEmpty())
      Deckblatt->SetFeld(nr, other.Deckblatt->GetFeld(nr));
  // Evaluation fields copied from the other sheet are emptied again.
  Deckblatt->ClearAuswertung();
  // Only dates still empty here are filled, because the loop above never copies the dates.
  DatenAusPerioden(true);
  auto beschreibung = other.Beschreibung->Clone();
  // Ownership moves only when the clone really is a description. Otherwise the clone is dropped
  // and the old description stays.
  if (auto* b = dynamic_cast<tBeschreibung*>(beschreibung.get())) {
    beschreibung.release();
    Beschreibung.reset(b);
  }
  auto medien = other.Deckblatt->GetMediaItems()->Clone();
  if (auto* m = dynamic_cast<tMediaItems*>(medien.get())) {
    medien.release();
    Deckblatt->SetMediaItems(std::unique_ptr<tMediaItems>(m));
  }
}

void tZeitstudie::UebernehmeFreiesDeckblatt(const tZeitstudie* other) {
  if (!other)
    throw EDevException(QStringLiteral("Ungültige Studieninstanz."),
                        QStringLiteral("tZeitstudie.UebernehmeFreiesDeckblatt"));
  if (!other->FreiesDeckblatt) return;
  // An existing free cover sheet is reused; a new one is bound to this study before the copy.
  if (!FreiesDeckblatt) FreiesDeckblatt = MakeStreamable<tFreiesDeckblatt>(this);
  FreiesDeckblatt->Assign(other->FreiesDeckblatt.get());
}

void tZeitstudie::UebernehmeAblauftexte(const tZeitstudie& other) {
  if (other.Ablauftexte) UebernehmeAblauftexte(*other.Ablauftexte);
}

void tZeitstudie::UebernehmeAblauftexte(const tAblauftextListe& other) {
  // Without own texts nothing is merged.
  if (!Ablauftexte) return;
  for (int i = 1; i <= other.Count(); ++i) {
    const tAblauftext* t = other.GetAblauftext(i);
    if (!t) continue;
    tAblauftext* eigen = Ablauftexte->FindNr(t->GetNr());
    if (!eigen) {
      Ablauftexte->Insert(std::make_unique<tAblauftext>(*t));
      continue;
    }
    // Missing texts are inserted as copies, and own texts that are not empty are kept. Empty ones
    // take the other's text, but a group whose other kind is the default keeps its own value.
    // Example: own {5, 11, 3} and other {19, 12, 10} give {5, 12, 3}.
    if (!eigen->IsLeer()) continue;
    const std::array<uint8_t, 3> vorher = eigen->Zeitarten;
    eigen->Assign(*t);
    for (int g = 0; g < 3; ++g)
      if (t->GetZeitart(static_cast<uint8_t>(g)) == kZeitartVorgabe[g]) eigen->Zeitarten[static_cast<size_t>(g)] = vorher[static_cast<size_t>(g)];
  }
}

void tZeitstudie::UebernehmeBemerkungen(const tZeitstudie& other) {
  if (!Bemerkungen || !other.Bemerkungen) return;
  // The other's remarks are appended after this study's own, without any check for duplicates.
  for (int i = 0; i < other.Bemerkungen->Count(); ++i) Bemerkungen->Insert(QString(other.Bemerkungen->At(i)));
}

void tZeitstudie::UebernehmeMessdaten(const tZeitstudie& other) {
  // A study that already has sections keeps its periods, fields and rating settings, and its type
  // becomes 0. Otherwise the other's periods are appended, and the six raw-data fields are copied
  // even when empty.
  if (HasAblaufabschnitte()) {
    Erfassungstyp = 0;
  } else {
    Erfassungstyp = other.Erfassungstyp;
    for (int i = 0; i < other.Perioden->Count(); ++i)
      if (const auto* p = other.Perioden->AtAs<tAgendaItem>(i)) Perioden->Insert(std::make_unique<tAgendaItem>(*p));
    for (int nr : {5, 9, 12, 14, 47, 48}) Deckblatt->SetFeld(nr, other.Deckblatt->GetFeld(nr));
    Deckblatt->ClearAuswertung();
    LGEinstellung->StandardLG = other.LGEinstellung->StandardLG;
    LGEinstellung->AuffuellModus = other.LGEinstellung->AuffuellModus;
    LGEinstellung->AuffuellVariante = other.LGEinstellung->AuffuellVariante;
  }
  // A type of 4 or 5 becomes 2 or 3.
  SetUrprotokollOriginal(false);

  tAPlatz* quelle = other.AktAPlatz;
  tAPlatz* ziel = nullptr;
  // The target is the first work place without sections. If there is none, a new one is numbered
  // one past the last number (7 gives 8, an empty list gives 1).
  for (int i = 1; i <= APlaetze->Count() && !ziel; ++i) {
    tAPlatz* ap = APlaetze->GetAPlatz(i);
    if (ap && !ap->HasAblaufabschnitte()) ziel = ap;
  }
  if (!ziel) {
    const int n = APlaetze->Count();
    const uint16_t nr = n > 0 ? static_cast<uint16_t>(APlaetze->GetAPlatzNr(n) + 1) : 1;
    ziel = AddAPlatz(nr, quelle ? quelle->GetZAListe() : 0, quelle ? quelle->Byte2 : 0, GetLanguageText(1022));
  }
  // Each point is converted with this study's rating settings. Its time kind comes from the source
  // place by sequence number, and an unset kind becomes 0.
  if (quelle && ziel) {
    tMPListe* mp = quelle->GetMPListe();
    for (int i = 1; mp && i <= mp->Count(); ++i) {
      const tMesspunkt* p = mp->GetMesspunkt(i);
      if (!p) continue;
      uint8_t zeitart = quelle->GetZeitart(p->GetAANr());
      if (zeitart == kZeitartNichtGesetzt) zeitart = 0;
      ziel->AddMesspunkt(tTaluMesspunkt::CreateFrom(p, LGEinstellung.get()), zeitart);
    }
  }
  SetModified(true);
  // The sections are rebuilt once, after all points are added.
  if (ziel) ziel->RebuildAblaufabschnitte();
}
