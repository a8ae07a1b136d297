#include "study/zyklus.h"

#include <algorithm>
#include <cmath>

#include "base/stream/streamregistry.h"
#include "study/mpliste.h"
#include "study/zyklusdefinition.h"
#include "base/stream/tvstream.h"

tZyklus::tZyklus(tZyklusDefinition* definition, tGrundwerte* grundwerte, int index)
    : tEpsilon(grundwerte) {
  SetDefinition(definition, index);
}

tZyklus::tZyklus(LoadingTag t) : tEpsilon(t), Zeiten(t) {}

void tZyklus::Store(tTVStream& s) const {
  s.WriteU16(Anzahl);
  s.WriteI32(Summe);
  s.WriteU8(Berechnet);
  s.WriteU8(Undo);
  s.WriteSingle(EpsilonCache);
  s.WriteI32(LetzterWert);
  s.WriteSingle(NStrich);
  Zeiten.Store(s);
  s.WriteU8(DefinitionNr);
  s.WriteU16(NaechsteAANr);
  s.WriteI16(Position);
  s.WriteI32(Laufzeit);
  s.WriteU8(Unterbrochen);
  s.WriteU16(SaveAnzahl);
  s.WriteU16(SaveNaechsteAANr);
  s.WriteI16(SavePosition);
  s.WriteI32(SaveLaufzeit);
  s.WriteU8(SaveUnterbrochen);
}

void tZyklus::Load(tTVStream& s) {
  Anzahl = s.ReadU16();
  Summe = s.ReadI32();
  Berechnet = s.ReadU8();
  Undo = s.ReadU8();
  EpsilonCache = s.ReadSingle();
  // A cached epsilon that is no number is worked out again (the program stores only finite ones;
  // n' may be infinite for a target of 0 and reads as 0).
  if (!std::isfinite(EpsilonCache)) {
    EpsilonCache = 0.0f;
    Berechnet = 0;
  }
  LetzterWert = s.ReadI32();
  NStrich = s.ReadSingle();
  Zeiten.Load(s);
  DefinitionNr = s.ReadU8();
  NaechsteAANr = s.ReadU16();
  Position = s.ReadI16();
  Laufzeit = s.ReadI32();
  Unterbrochen = s.ReadU8();
  SaveAnzahl = s.ReadU16();
  SaveNaechsteAANr = s.ReadU16();
  SavePosition = s.ReadI16();
  SaveLaufzeit = s.ReadI32();
  SaveUnterbrochen = s.ReadU8();
  // The count never exceeds the times held, whatever the file says.
  if (Anzahl > Zeiten.Count()) Anzahl = static_cast<uint16_t>(Zeiten.Count());
}

int32_t tZyklus::GetWert(int i) const {
  if (i < 1 || i > Anzahl || i > Zeiten.Count()) return 0;
  return Zeiten.GetInteger(i - 1);
}

void tZyklus::AddWert(int32_t value) {
  if (!Unterbrochen) {
    Zeiten.AddInteger(value);
    Summe = Add32(Summe, value);
    ++Anzahl;
    LetzterWert = value;
    tEpsilon::AddWert(value);
  }
  Laufzeit = 0;
  Unterbrochen = 0;
}

void tZyklus::UndoWert() {
  if (!IsUndoErlaubt() || Anzahl == 0 || Zeiten.Count() == 0) return;
  Summe = Sub32(Summe, Zeiten.GetInteger(Zeiten.Count() - 1));
  Zeiten.AtDelete(Zeiten.Count() - 1);
  --Anzahl;
  tEpsilon::UndoWert();
}

void tZyklus::ResetPosition() {
  if (Definition && Definition->Count() > 0) {
    Position = 0;
    NaechsteAANr = Definition->GetVon(0);
  } else {
    Position = -1;
    NaechsteAANr = 1;
  }
}

void tZyklus::Reset() {
  Zeiten.FreeAll();
  Anzahl = 0;
  Summe = 0;
  EpsilonCache = 0.0f;
  LetzterWert = 0;
  Laufzeit = 0;
  Unterbrochen = 0;
  ResetPosition();
  tEpsilon::Reset();
}

float tZyklus::CalcEpsilon() {
  if (IsBerechnet()) return EpsilonCache;
  EpsilonCache = tEpsilon::CalcEpsilon();
  return EpsilonCache;
}

void tZyklus::SaveState() {
  SaveAnzahl = Anzahl;
  SaveNaechsteAANr = NaechsteAANr;
  SavePosition = Position;
  SaveLaufzeit = Laufzeit;
  SaveUnterbrochen = Unterbrochen;
}

void tZyklus::SetDefinition(tZyklusDefinition* definition, int index) {
  Reset();
  if (Definition) Definition->DecUseCount();
  Definition = definition;
  if (Definition) Definition->IncUseCount();
  DefinitionNr = Definition ? static_cast<uint8_t>(index + 1) : 0;
  ResetPosition();
  SaveState();
}

void tZyklus::Connect(tCollection* definitionen, tGrundwerte* grundwerte) {
  tEpsilon::SetGrundwerte(grundwerte);
  Definition = nullptr;
  if (definitionen && DefinitionNr >= 1 && DefinitionNr <= definitionen->Count())
    Definition = dynamic_cast<tZyklusDefinition*>(definitionen->At(DefinitionNr - 1));
  if (Definition) Definition->IncUseCount();
}

bool tZyklus::Schritt(int16_t& position, uint16_t& naechste) const {
  if (position < 0 || !Definition) {
    ++naechste;
    return false;
  }
  if (Definition->GetBis(position) <= naechste) {
    ++position;
    if (position >= Definition->Count()) {
      position = 0;
      naechste = Definition->GetVon(0);
      return true;
    }
    naechste = Definition->GetVon(position);
    return false;
  }
  ++naechste;
  return false;
}

bool tZyklus::SucheVoraus(uint16_t a, int16_t& position, uint16_t& naechste) const {
  // The steps walk a range up from the value they enter it with to its "to" (a range whose
  // "to" is not above its "from" holds that "from" alone), then enter the next range at its
  // "from", the first one after the last. So the values met, in order, are: the rest of the
  // current range, the following ranges whole, and round to the current range again from its
  // "from". The first range that holds a finds the first state that the walk would meet with
  // a, however large the ranges are.
  const int anzahl = Definition->Count();
  const int p = position;
  const int n = naechste;
  const auto treffen = [&](int k, int von, int bis) {
    if (a < von || a > bis) return false;
    position = static_cast<int16_t>(k);
    naechste = a;
    return true;
  };
  // The rest of the current range (a position outside the list counts as the range 1..1).
  if (treffen(p, n + 1, Definition->GetBis(p))) return true;
  // The following ranges: those after the current one, then those before it (all of them
  // from a position outside the list), found through the definition's index.
  const bool innen = p < anzahl;
  int k = innen ? Definition->ErsterBereichMit(a, p + 1, anzahl) : Definition->ErsterBereichMit(a, 0, anzahl);
  if (k < 0 && innen) k = Definition->ErsterBereichMit(a, 0, p);
  if (k >= 0) {
    position = static_cast<int16_t>(k);
    naechste = a;
    return true;
  }
  if (!innen) return false;
  // The current range from its "from". The walk stops when it comes back to the starting
  // value, but the values from there on were met first in the rest of the range (and a is
  // not the starting value); a walk that never comes back meets no new states after this.
  const int von = Definition->GetVon(p);
  return treffen(p, von, std::max<int>(von, Definition->GetBis(p)));
}

void tZyklus::AddPunkt(int i, tMPListe* liste) {
  const tMesspunkt* p = liste->GetMesspunkt(i);
  if (p && p->GetKennung() != 0) Unterbrochen = 1;
  Laufzeit = Add32(Laufzeit, liste->GetEZKette(i));
  if (Schritt(Position, NaechsteAANr)) AddWert(Laufzeit);
}

uint16_t tZyklus::CheckAANr(int i, tMPListe* liste) {
  const tMesspunkt* p = liste ? liste->GetMesspunkt(i) : nullptr;
  if (!p) return NaechsteAANr;
  const uint16_t a = p->GetAANr();
  if (!Definition || Definition->Count() == 0) {
    NaechsteAANr = static_cast<uint16_t>(a + 1 > 9999 ? 1 : a + 1);
    return NaechsteAANr;
  }
  if (Position < 0) ResetPosition();
  SaveState();
  const uint16_t erster = Definition->GetVon(0);
  if (a == NaechsteAANr) {
    if (Position == 0 && NaechsteAANr == erster) {
      Laufzeit = 0;
      Unterbrochen = 0;
    }
    AddPunkt(i, liste);
    return NaechsteAANr;
  }
  if (a == erster) {
    Position = 0;
    NaechsteAANr = erster;
    Laufzeit = 0;
    Unterbrochen = 0;
    AddPunkt(i, liste);
    return NaechsteAANr;
  }
  // Does a lie ahead? That is, would stepping on from the current state meet a before it
  // comes back to that state?
  int16_t pos = Position;
  uint16_t naechste = NaechsteAANr;
  const bool gefunden = SucheVoraus(a, pos, naechste);
  if (gefunden) {
    Position = pos;
    NaechsteAANr = naechste;
    Unterbrochen = 1;
    if (Schritt(Position, NaechsteAANr)) AddWert(Laufzeit);
    return NaechsteAANr;
  }
  if (a < erster) {
    Unterbrochen = 1;
    return static_cast<uint16_t>(a + 1);
  }
  return NaechsteAANr;
}

void RegisterZyklusClasses() { RegisterStreamClass({kZyklusClassID, &CreateFromStream<tZyklus>}); }
