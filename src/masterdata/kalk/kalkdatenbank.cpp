/*
 * Holds the process-wide factory for the code-entry dialog and the shared logic of the master-data
 * databases. A database learns its record level and class from one record made by CreateObject and
 * tests codes against index 11. When asked, it loops over the dialog until a code is new, a
 * duplicate is accepted or the user cancels. The usage-proof condition stores its code with a
 * trailing "*" for a prefix, so SetCode restores the flag on load. It matches a record of class
 * KlassenID, or searches the record's children for one. The usage-proof index owns one such
 * condition as its first filter entry and builds its name from it.
 */
#include "masterdata/kalk/kalkdatenbank.h"

#include "base/fields/classfield.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/stringroutines.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "platform/hooks.h"

namespace {
// A function-local static, so the slot exists on first use; while it holds an empty function,
// AskNewCode reports a cancel.
tCodeEingabeFactory& CodeEingabeFactory() {
  static tCodeEingabeFactory factory;
  return factory;
}
}  // namespace

// Replacing the factory affects every later AskNewCode; passing an empty function disables the
// dialog.
void SetCodeEingabeFactory(tCodeEingabeFactory factory) {
  platform::noteHook("SetCodeEingabeFactory", static_cast<bool>(factory));
  CodeEingabeFactory() = std::move(factory);
}

// ---------------------------------------------------------------------- tKalkDatenbank

tKalkDatenbank::tKalkDatenbank(const QString& FileName, const QString& Name, int8_t OpenMode)
    : tObjectDatenbank(FileName, Name, OpenMode) {}

tKalkDatenbank::~tKalkDatenbank() = default;

// A null record from CreateObject leaves ObjektEbene and ObjektKlasse at their current values.
void tKalkDatenbank::InitObjektArt() {
  std::unique_ptr<tStammKalkObject> o = CreateObject();
  if (!o) return;
  ObjektEbene = o->GetEbene();
  ObjektKlasse = static_cast<int16_t>(o->GetClassInfoID());
}

bool tKalkDatenbank::CodeExists(const QString& Code) {
  // The work-method and influence-factor databases have no code index 11: no code exists
  // there as far as this check can tell.
  if (!GetIndexList() || !GetIndexList()->FindDefinition(11)) return false;
  // The current access path is saved so the caller's index selection survives the lookup.
  const uint8_t path = GetAccessPath();
  bool found = false;
  SetIndex(128 + 11);
  // A lookup that throws counts as not found.
  try {
    const void* values[] = {&Code};
    found = FindObject(0, values, 0) != nullptr;
  } catch (...) {
    found = false;
  }
  // Restoring runs even after a failed lookup; an error while restoring is swallowed so the answer
  // is still returned.
  try {
    SetIndex(path);
  } catch (...) {
  }
  return found;
}

// Without asking, the record keeps whatever code CreateObject gives it; with asking, the entered
// code is set only when CreateObject yields a record.
std::unique_ptr<tStammKalkObject> tKalkDatenbank::CreateNewObject(bool Ask) {
  if (!Ask) return CreateObject();
  QString code;
  bool cancel = false;
  AskNewCode(code, cancel);
  if (cancel) return nullptr;
  std::unique_ptr<tStammKalkObject> o = CreateObject();
  if (o) o->SetCode(code);
  return o;
}

void tKalkDatenbank::AskNewCode(QString& Code, bool& Cancel) {
  // Cancel starts true, so a missing factory or a null dialog reads as a cancel to the caller.
  Cancel = true;
  if (!CodeEingabeFactory()) return;
  std::unique_ptr<tCodeEingabe> dialog = CodeEingabeFactory()();
  if (!dialog) return;
  // Each round starts the dialog from the last entered code, so a rejected duplicate is shown
  // again for editing.
  for (;;) {
    QString entered = Code;
    // Any result other than 1 ends the loop as a cancel.
    if (dialog->Execute(entered) != 1) {
      Cancel = true;
      return;
    }
    Code = entered;
    if (!CodeExists(Code)) {
      Cancel = false;
      return;
    }
    // For a duplicate, an answer of 6 accepts it, 2 cancels, and any other answer reopens the
    // dialog with the same code.
    const int answer = AskYesNoCancel(QStringLiteral("Ein Datensatz mit dem Code \"") + Code +
                                      QStringLiteral("\" ist bereits vorhanden.\rSoll trotzdem ein neuer "
                                                     "Datensatz erzeugt werden?"));
    if (answer == 6) {
      Cancel = false;
      return;
    }
    if (answer == 2) {
      Cancel = true;
      return;
    }
  }
}

// ---------------------------------------------------------------------- usage proof

tNachweisFilterBedingung::tNachweisFilterBedingung(uint16_t KlassenID) : KlassenID(KlassenID) {}

void tNachweisFilterBedingung::Store(tTVStream& s) const {
  tFilterBedingung::Store(s);
  // Example: Code "K12" with Praefix 1 is written as "K12*"; Load passes that through SetCode,
  // which restores Code "K12" and the prefix flag.
  s.WriteStr(Praefix ? Code + QLatin1Char('*') : Code);
  s.WriteU16(KlassenID);
}

void tNachweisFilterBedingung::Load(tTVStream& s) {
  tFilterBedingung::Load(s);
  SetCode(s.ReadStr());
  KlassenID = s.ReadU16();
}

// The older layout ends after the code, so KlassenID is set to the fixed 30110 instead of being
// read.
void tNachweisFilterBedingung::LoadOld(tTVStream& s) {
  tFilterBedingung::Load(s);
  SetCode(s.ReadStr());
  KlassenID = 30110;
}

void tNachweisFilterBedingung::SetCode(const QString& S) {
  QString c = S;
  // The star is tested before trimming: " K12* " ends in a blank, so Praefix stays 0 and Code
  // becomes "K12*" with its star.
  Praefix = c.endsWith(QLatin1Char('*')) ? 1 : 0;
  if (Praefix) c.chop(1);
  Code = TrimSStr(c);
}

bool tNachweisFilterBedingung::Matches(const tStreamable* Object) {
  const auto* o = dynamic_cast<const tStammKalkObject*>(Object);
  if (!o) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  // A record of another class matches when any child matches, searched depth-first from child 1 to
  // GetChildCount; the first hit ends the search.
  if (o->GetClassInfoID() != KlassenID) {
    const int n = o->GetChildCount();
    for (int i = 1; i <= n; ++i) {
      tStammKalkObject* c = o->GetChild(i);
      if (c && Matches(c)) return true;
    }
    return false;
  }
  // Example: Code "K12" without prefix matches only "K12"; with prefix it also matches "K123" but
  // not "XK12". Both comparisons are case-sensitive.
  const QString code = o->GetCode();
  // An empty code matches every record of the class with the prefix flag, and only an empty
  // code without it.
  if (Praefix) return Code.isEmpty() || code.startsWith(Code, Qt::CaseSensitive);
  return code.isEmpty() ? Code.isEmpty() : code == Code;
}

// The index has one field, Code (short string of 25), and owns one condition for FilterKlassenID
// as its first filter entry, which GetBedingung reads back.
tNachweisIndexDefinition::tNachweisIndexDefinition(uint16_t ClassNo, uint16_t FilterKlassenID)
    : tFilterIndexDefinition(QStringLiteral("Verwendungsnachweis"), true, ClassNo, false, 0) {
  AddField(QStringLiteral("Code"), dtPShortString, 0, false, 25);
  Filter->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tNachweisFilterBedingung>(FilterKlassenID).release()));
}

tNachweisFilterBedingung* tNachweisIndexDefinition::GetBedingung() const {
  // Null when there is no filter, when it is empty or when its first entry is not a usage-proof
  // condition.
  if (!Filter || Filter->Count() == 0) return nullptr;
  return dynamic_cast<tNachweisFilterBedingung*>(Filter->At(0));
}

void tNachweisIndexDefinition::GetName(QString& S) const {
  tFilterIndexDefinition::GetName(S);
  const tNachweisFilterBedingung* b = GetBedingung();
  // The blank is appended even without a condition, so the name then ends in a space.
  S += QLatin1Char(' ');
  if (b) {
    S += b->Code;
    if (b->Praefix) S += QLatin1Char('*');
  }
}

// The old condition layout 30131 gets its own creator, CreateFromStreamOld.
void RegisterKalkDatenbankClasses() {
  RegisterStreamClass({kNachweisFilterBedingungOldClassID, &CreateFromStreamOld<tNachweisFilterBedingung>});
  RegisterStreamClass({kNachweisIndexDefinitionClassID, &CreateFromStream<tNachweisIndexDefinition>});
  RegisterStreamClass({kNachweisFilterBedingungClassID, &CreateFromStream<tNachweisFilterBedingung>});
}
