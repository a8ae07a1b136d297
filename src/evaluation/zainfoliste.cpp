/*
 * Builds the time-kind analysis lines of one work place from its sequence sections and offers
 * lookups and totals over them. CreateZAInfoliste walks the sections in order and keeps those
 * whose time-kind class is in the mask. Later sections sharing a sequence-text code are merged
 * into the first one's line. The list accessors use 1-based positions over the underlying
 * collection.
 */
#include "evaluation/zainfoliste.h"

#include "base/text/stringroutines.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

tZAInfo* tZAInfoliste::GetInfo(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  // An item that is not a tZAInfo yields nullptr through the cast.
  return dynamic_cast<tZAInfo*>(At(i - 1));
}

bool tZAInfoliste::HasCode(const QString& code) const {
  const QString c = TrimStr(code);
  for (int i = 1; i <= Count(); ++i)
    if (const tZAInfo* z = GetInfo(i); z && TrimStr(z->GetCode()) == c) return true;
  return false;
}

long double tZAInfoliste::GetSumme() const {
  long double s = 0;
  for (int i = 1; i <= Count(); ++i)
    if (const tZAInfo* z = GetInfo(i)) s += z->GetSumme();
  return s;
}

long double tZAInfoliste::GetAnteilAZSumme() const {
  long double s = 0;
  for (int i = 1; i <= Count(); ++i)
    if (const tZAInfo* z = GetInfo(i)) s += z->GetAnteilAZ();
  return s;
}

std::unique_ptr<tZAInfoliste> CreateZAInfoliste(tZeitstudie& study, uint16_t apPos, uint32_t classMask,
                                                long double groupTotal, long double total) {
  auto liste = std::make_unique<tZAInfoliste>();
  tAPlatz* ap = study.GetAPlatzListe().GetAPlatz(apPos);
  if (!ap || !ap->HasAblaufabschnitte()) return liste;
  const tZAListe* za = StudyZeitarten();
  if (!za) return liste;
  const uint8_t g = ap->GetZAListe();
  const int anzahl = ap->GetAnzahlAblaufabschnitte();
  for (int i = 1; i <= anzahl; ++i) {
    tAblaufabschnitt* s = ap->GetAblaufabschnitt(i);
    if (!s) continue;
    const tZA* z = za->GetZA(g, ap->GetZeitart(s->GetAANr()));
    if (!z) continue;
    const uint8_t klasse = z->GetKlasse();
    const bool zaehlt = klasse <= 31 && (classMask & (1u << klasse)) != 0;
    // Testing groupTotal here keeps the group share below from dividing by a total that is not
    // positive.
    if (!zaehlt || !(groupTotal > 0)) continue;
    const tAblauftext* text = study.GetAblauftext(s->GetAANr());
    if (!text) continue;
    const QString& code = text->GetCode();
    long double summe = s->GetSumme();
    if (!code.isEmpty()) {
      // A code already listed was summed into its first line when that line was built, so this
      // later section is skipped.
      if (liste->HasCode(code)) continue;
      // Later sections are added by code alone, without their own class test; for example sections
      // of 120 and 80 HM under one code make a single line of 200 HM.
      for (int j = i + 1; j <= anzahl; ++j) {
        tAblaufabschnitt* t = ap->GetAblaufabschnitt(j);
        if (!t) continue;
        const tAblauftext* tt = study.GetAblauftext(t->GetAANr());
        if (tt && tt->GetCode() == code) summe += t->GetSumme();
      }
    }
    // Sections of uncoded texts reach this point one by one, each getting its own line.
    liste->Insert(std::make_unique<tZAInfo>(code, text->GetText(), summe, summe * 100 / groupTotal,
                                            summe * 100 / total));
  }
  return liste;
}
