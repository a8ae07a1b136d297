/*
 * Runs the plausibility rules chosen by the option bits over one or all work places of a study and
 * collects each finding as a hint in a tValidityCheckInfos list. ValidityCheck decides once
 * whether the surcharge parameters are outdated, then hands each work place to checkAPlatz, which
 * appends point hints (rating rules) and section hints (time kind and influence-factor rules) in
 * position order. The cost-centre comparison goes through a lookup installed by
 * SetKostenstellenParameterAccess. Until one is installed, a cost-centre origin always counts as
 * outdated. The two text functions map a hint type to its message and to the kind of item it
 * refers to.
 */
#include "evaluation/validitycheck.h"

#include "base/stream/exceptions.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "platform/hooks.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

namespace {

// The parts of the parameters that must match their source.
constexpr uint16_t kParameterMaske = 0x13FF;

// A function-local static, so the lookup exists on first use; it stays empty, and every
// cost-centre search finds nothing, until SetKostenstellenParameterAccess assigns one.
tKostenstellenParameterLookup& kostenstellenLookup() {
  static tKostenstellenParameterLookup lookup;
  return lookup;
}

const QString kRoutine = QStringLiteral("ValidityCheck");

// Appends the hints of one work place. The parameter hint uses point number 0; point hints carry
// the 1-based position in the point list, section hints the section's AA number and remark number.
// `veraltet` comes from the caller so the parameter comparison runs once per check, not once per
// work place.
void checkAPlatz(tZeitstudie& studie, tAPlatz* ap, tValidityCheckInfos& infos, uint8_t options, bool veraltet) {
  if (!ap) throw EDevException(QStringLiteral("Ungültige Arbeitsplatzinstanz."), kRoutine);
  const int32_t apNr = ap->GetNr();
  if ((options & 0x10) && veraltet) infos.AddHint(apNr, 0, 0, kVCParameterGeaendert);

  // The work place's time-kind list number selects the class for the rating rules and the
  // unassigned kind for the section rules.
  const uint8_t g = ap->GetZAListe();
  if (options & 0x03) {
    const tZAListe* za = StudyZeitarten();
    if (tMPListe* punkte = ap->GetMPListe()) {
      for (int i = 1; i <= punkte->Count(); ++i) {
        const tMesspunkt* mp = punkte->GetMesspunkt(i);
        if (!mp || !mp->IsLGGesetzt()) continue;
        // Without the programme's time-kind list the class falls back to 0 for the effective
        // rating.
        const uint8_t klasse = za ? za->GetKlasse(g, ap->GetZeitart(mp->GetAANr())) : 0;
        if ((options & 0x01) && mp->GetEffektivLG(klasse) != mp->LG) infos.AddHint(apNr, i, 0, kVCLGUngleich100);
        // The bounds are inclusive: 70 and 160 pass, 69 and 161 give a hint.
        if ((options & 0x02) && (mp->LG < 70 || mp->LG > 160)) infos.AddHint(apNr, i, 0, kVCLGUngueltig);
      }
    }
  }

  if (options & 0x0C) {
    // The standard count of the list serves as the unassigned time kind NZ that the time-kind rule
    // compares against.
    const int nz = tZAListe::GetStandardAnzahl(g);
    for (int j = 1; j <= ap->GetAnzahlAblaufabschnitte(); ++j) {
      const tAblaufabschnitt* a = ap->GetAblaufabschnitt(j);
      if (!a) continue;
      if ((options & 0x04) && a->GetZeitart(g) == nz)
        infos.AddHint(apNr, a->GetAANr(), a->GetBemerkungNr(), kVCKeineZeitart);
      if (options & 0x08) {
        const tAblauftext* text = studie.GetAblauftext(a->GetAANr());
        // Only the influence-factor rule needs the text, so a section without one is skipped after
        // its time-kind rule has already run.
        if (!text) continue;
        // Factors 1..6 are tried; the first with a code but a value of exactly 0 gives a hint and
        // ends the search, so a section gets at most one such hint.
        for (int k = 1; k <= 6; ++k) {
          if (!text->GetEFGCode(k).isEmpty() && a->GetEFGWert(k) == 0.0f) {
            infos.AddHint(apNr, a->GetAANr(), a->GetBemerkungNr(), kVCFehlendeEFGWerte);
            break;
          }
        }
      }
    }
  }
}

}  // namespace

tValidityCheckInfo* tValidityCheckInfos::Info(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return Infos[static_cast<size_t>(i)].get();
}

// The first hint in finding order, so with every work place selected it is the earliest work place
// in list order that has a hint.
int32_t tValidityCheckInfos::FirstAPlatzNr() const { return Infos.empty() ? -1 : Infos.front()->APlatzNr; }

void tValidityCheckInfos::Add(std::unique_ptr<tValidityCheckInfo> info) {
  // A null hint is dropped without effect.
  if (info) Infos.push_back(std::move(info));
}

void tValidityCheckInfos::AddHint(int32_t aplatzNr, int32_t nr, int32_t bemerkungNr, uint8_t typ) {
  Infos.push_back(std::make_unique<tValidityCheckInfo>(aplatzNr, nr, bemerkungNr, typ));
}

void SetKostenstellenParameterAccess(tKostenstellenParameterLookup lookup) {
  // The hook is told only whether a lookup is being installed; an empty function returns to the
  // state where every code is not found.
  platform::noteHook("SetKostenstellenParameterAccess", static_cast<bool>(lookup));
  kostenstellenLookup() = std::move(lookup);
}

bool IsParameterVeraltet(const tZeitstudie& studie) {
  const tParameter& eigene = studie.GetParameter();
  // Only the two origins with a source are compared, both with the same mask, so differences
  // outside the mask never make the parameters outdated.
  switch (eigene.Herkunft) {
    case kHerkunftGrundeinstellungen: {
      tParameter standard;
      LoadDefaultParameters(&standard);
      return !eigene.IsEqual(&standard, kParameterMaske);
    }
    case kHerkunftKostenstelle: {
      std::unique_ptr<tParameter> quelle;
      // A missing lookup and a cost centre without parameters both leave `quelle` empty, which
      // counts as outdated.
      if (kostenstellenLookup()) quelle = kostenstellenLookup()(studie.GetKostenstellenCode());
      return !quelle || !eigene.IsEqual(quelle.get(), kParameterMaske);
    }
    default:
      return false;
  }
}

void ValidityCheck(tZeitstudie* studie, tValidityCheckInfos* infos, uint8_t selection, uint8_t options) {
  // The list is checked before the study, so with both null the list message is the one raised.
  if (!infos) throw EDevException(QStringLiteral("Ungültige Listennstanz."), kRoutine);
  if (!studie) throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), kRoutine);
  // Evaluated once here; with bit 4 off IsParameterVeraltet is not called at all.
  const bool veraltet = (options & 0x10) && IsParameterVeraltet(*studie);
  // Hints are appended to whatever the list already holds; nothing is cleared first.
  switch (selection) {
    case kVCAktuellerAPlatz:
      checkAPlatz(*studie, studie->GetAktAPlatz(), *infos, options, veraltet);
      break;
    case kVCAlleAPlaetze: {
      tAPlatzListe& liste = studie->GetAPlatzListe();
      for (int i = 1; i <= liste.Count(); ++i) checkAPlatz(*studie, liste.GetAPlatz(i), *infos, options, veraltet);
      break;
    }
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Arbeitsplatzauswahl (%D)."), {static_cast<int>(selection)}, kRoutine);
  }
}

bool RunValidityCheck(tZeitstudie* studie, uint8_t selection, uint8_t options, int32_t& firstAPlatzNr) {
  tValidityCheckInfos infos;
  // Exceptions from ValidityCheck propagate, and `firstAPlatzNr` is then left unchanged.
  ValidityCheck(studie, &infos, selection, options);
  firstAPlatzNr = infos.FirstAPlatzNr();
  // Hints of every type count, so a parameter hint alone already makes the result false.
  return infos.Count() == 0;
}

bool RunValidityCheck(tZeitstudie* studie, uint8_t selection, uint8_t options) {
  int32_t first = -1;
  return RunValidityCheck(studie, selection, options, first);
}

void GetValidityCheckHint(uint8_t typ, QString& text) {
  switch (typ) {
    case kVCKeineFehler: text = QStringLiteral("(es wurden keine Fehler gefunden)"); break;
    case kVCLGUngleich100: text = QStringLiteral("Leistungsgrad muß 100 sein"); break;
    case kVCLGUngueltig: text = QStringLiteral("Leistungsgrad außerhalb [70..160]"); break;
    case kVCKeineZeitart: text = QStringLiteral("keine Zeitart zugeordnet"); break;
    case kVCFehlendeEFGWerte: text = QStringLiteral("fehlende EFG-Werte"); break;
    case kVCParameterGeaendert: text = QStringLiteral("Zuschlagsparameter sind nicht mehr aktuell"); break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Hinweistyp (%D)."), {static_cast<int>(typ)},
                                     QStringLiteral("GetValidityCheckHint"));
  }
}

void GetValidityCheckDataType(uint8_t typ, QString& text) {
  switch (typ) {
    case kVCKeineFehler:
    // These two types name no point or section, so their data type is empty.
    case kVCParameterGeaendert: text.clear(); break;
    case kVCLGUngleich100:
    case kVCLGUngueltig: text = QStringLiteral("Meßpunkt"); break;
    case kVCKeineZeitart:
    case kVCFehlendeEFGWerte: text = QStringLiteral("Ablaufabschnitt"); break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Hinweistyp (%D)."), {static_cast<int>(typ)},
                                     QStringLiteral("GetValidityCheckDataType"));
  }
}
