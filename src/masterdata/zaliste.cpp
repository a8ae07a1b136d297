/*
 * Keeps the time kinds (tZA) in three groups (human, machine and material), each a tCollection
 * addressed by group and 1-based number. A list is either filled with built-in defaults or read
 * from "zeitart.glo" by LoadZeitartenDateien, which also loads colour assignments from
 * "Zeitarten.dca". Those assignments are looked up by keys that GetColorKey builds from group and
 * number. Most member lookups mask the group number with 0x7F, so bit 7 is ignored there. The
 * plain routines map classes 0..kMaxZAKlasse to language-text names and to bits of a 16-bit mark
 * word. RegisterZAClasses registers tZA with the stream registry under kZAClassID.
 */
#include "masterdata/zaliste.h"

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/numbertexts.h"
#include "base/stream/streamregistry.h"
#include "base/text/stringroutines.h"
#include "base/stream/tvstream.h"

namespace {

// A built-in kind: its code padded with blanks to 3 characters, the language-text number of its
// name, and its class.
struct DefaultZA {
  const char* code;
  int text;
  uint8_t klasse;
};

// The three tables hold 19, 11 and 10 entries; GetZAStandardAnzahl returns these counts as plain
// numbers, so the two must change together. Several human kinds share class 11 or 12.
constexpr DefaultZA kMensch[] = {
    {"trg", 223, 1},  {"trv", 110, 2},  {"tnb", 224, 4},  {"thb", 225, 5},  {"Vsv", 226, 6},
    {"Vsk", 227, 7},  {"Vp ", 228, 8},  {"tnu", 229, 9},  {"thu", 230, 10}, {"N  ", 231, 11},
    {"N1 ", 232, 11}, {"N2 ", 233, 11}, {"F  ", 234, 12}, {"F1 ", 235, 12}, {"F2 ", 236, 12},
    {"F3 ", 237, 12}, {"Er ", 101, 13}, {"tw ", 96, 14},  {"NZ ", 238, 0},
};
constexpr DefaultZA kMaschine[] = {
    {"trg", 271, 1}, {"trv", 239, 2}, {"tnb", 240, 4},  {"thb", 241, 5},
    {"tv ", 242, 6}, {"tnu", 243, 9}, {"thu", 244, 10}, {"N  ", 245, 11},
    {"F  ", 246, 12}, {"tb ", 247, 14}, {"NZ ", 238, 0},
};
// Material kinds have no class 1, 2, 3, 7 or 8, and "NZ " here has its own name text 257.
constexpr DefaultZA kMaterial[] = {
    {"AEF", 248, 5}, {"AEZ", 249, 10}, {"AFH", 250, 4}, {"AFT", 251, 9},  {"AZ ", 252, 11},
    {"AP ", 253, 12}, {"AA ", 254, 14}, {"AS ", 255, 6}, {"AL ", 256, 13}, {"NZ ", 257, 0},
};

// Class names by class and group; 0 = no name.
constexpr int kKlassenNamen[kMaxZAKlasse + 1][kZAGruppen] = {
    {258, 258, 258}, {108, 271, 0}, {259, 239, 0},   {260, 0, 0},     {261, 272, 250},
    {262, 273, 248}, {263, 242, 255}, {264, 0, 0},   {265, 0, 0},     {266, 274, 251},
    {267, 275, 249}, {268, 276, 252}, {269, 277, 253}, {270, 0, 256}, {96, 247, 254},
};

// Example: group 1, number 5 gives key 0x20005; group 0 keys are the bare numbers.
constexpr int32_t kColorKeyBase[kZAGruppen] = {0, 0x20000, 0x40000};

constexpr int kZACollectionLimit = 10;
constexpr int kZACollectionDelta = 10;

std::unique_ptr<tCollection> NewGroup() {
  return std::make_unique<tCollection>(kZACollectionLimit, kZACollectionDelta);
}

// 15 class rows mean kMaxZAKlasse is 14, so a valid class always fits a bit of the 16-bit mark
// word.
void CheckKlasse(uint8_t klasse, const char* routine) {
  if (klasse > kMaxZAKlasse)
    throw Exception(DelphiFormat(QStringLiteral("Ungültige Zeitartkennung \"%D\" (%S)."),
                                 {static_cast<int>(klasse), QString::fromLatin1(routine)}));
}

// Language text 278, a blank, the status in 4 characters, language text 279.
QString ZeitartDateiFehler(int16_t status) {
  QString nr;
  IntToStrWidth(status, 4, nr);
  return GetLanguageText(278) + u' ' + nr + GetLanguageText(279);
}

}  // namespace

// ---------------------------------------------------------------- tZA

void tZA::Store(tTVStream& s) const {
  s.WriteStr(Code);
  s.WriteStr(Name);
  s.WriteU8(Klasse);
}

void tZA::Load(tTVStream& s) {
  Code = s.ReadStr();
  Name = s.ReadStr();
  Klasse = s.ReadU8();
}

// Stored codes such as "Vp " already carry blanks; shorter ones are padded here to 3.
QString tZA::GetCode() const { return PadRightStr(Code, 3); }

// ---------------------------------------------------------------- tZAListe

tZAListe::tZAListe(bool fillDefaults) : Farben(std::make_unique<tColorAllocations>()) {
  for (auto& g : Liste) g = NewGroup();
  if (fillDefaults)
    for (uint8_t g = 0; g < kZAGruppen; ++g) FillDefaults(g);
}

std::unique_ptr<tZAListe> tZAListe::LoadFromStream(tTVStream& s) {
  // Built without defaults so Load starts from empty groups.
  auto list = std::make_unique<tZAListe>(false);
  list->Load(s);
  // A list read from a stream starts with an empty colour set; LoadZeitartenDateien adds the
  // colours afterwards.
  list->Farben = std::make_unique<tColorAllocations>();
  return list;
}

void tZAListe::Store(tTVStream& s) const {
  for (const auto& g : Liste) g->Store(s);
}

void tZAListe::Load(tTVStream& s) {
  for (uint8_t g = 0; g < kZAGruppen; ++g) {
    // The human group is always read; the others only while the stream holds more.
    const bool present = s.Status == 0 && (g == 0 || s.GetPosition() < s.GetSize());
    if (present) {
      // The group is the collection as stored, with its own limit and growth step.
      auto loaded = std::make_unique<tCollection>(kLoading);
      loaded->Load(s);
      // Only time kinds are kept (at most 255, the numbers are bytes): a damaged file can
      // leave empty or foreign items.
      for (int i = loaded->Count() - 1; i >= 0; --i)
        if (i >= kMaxZAProGruppe || !dynamic_cast<tZA*>(loaded->At(i))) loaded->AtFree(i);
      // The loaded collection replaces the empty group made by the constructor.
      Liste[g] = std::move(loaded);
    }
    // A group the file does not hold gets its defaults, and so does a group that a failed
    // stream left without any kind.
    if (!present || (s.Status != 0 && Liste[g]->Count() == 0)) {
      // Replaces whatever was partly loaded, so a group that a failed stream left empty still gets
      // its defaults.
      Liste[g] = NewGroup();
      FillDefaults(g);
    }
  }
}

tCollection* tZAListe::GroupOf(uint8_t g) const {
  // Example: 0x81 masks to group 1; values of 3 and above give null, and GetCount then returns 0.
  g &= 0x7F;
  return g < kZAGruppen ? Liste[g].get() : nullptr;
}

int tZAListe::GetCount(uint8_t g) const {
  const tCollection* c = GroupOf(g);
  return c ? c->Count() : 0;
}

// Numbers run from 1 to the group's count; 0 is never valid.
bool tZAListe::IsValidNr(uint8_t g, int n) const { return n >= 1 && n <= GetCount(g); }

int tZAListe::GetStandardAnzahl(uint8_t g) { return GetZAStandardAnzahl(g); }

tZA* tZAListe::GetZA(uint8_t g, int n) const {
  if (!IsValidNr(g, n)) return nullptr;
  // The collection is 0-based, hence n - 1.
  return GroupOf(g)->AtAs<tZA>(n - 1);
}

QString tZAListe::GetCode(uint8_t g, int n) const {
  const tZA* za = GetZA(g, n);
  // An invalid group or number gives an empty code.
  return za ? TrimStr(za->Code) : QString();
}

QString tZAListe::GetCode4(uint8_t g, int n) const { return PadRightStr(GetCode(g, n), 4); }

QString tZAListe::GetName(uint8_t g, int n) const {
  const tZA* za = GetZA(g, n);
  // An invalid group or number gives language text 222 instead of a name.
  return za ? za->Name : GetLanguageText(222);
}

uint8_t tZAListe::GetKlasse(uint8_t g, int n) const {
  const tZA* za = GetZA(g, n);
  return za ? za->Klasse : 0;
}

int tZAListe::FindCode(uint8_t g, const QString& code) const {
  // Both sides are trimmed, so "N" finds "N  ". The first match wins, and 0 means none was found.
  const QString wanted = TrimStr(code);
  const int count = GetCount(g);
  for (int n = 1; n <= count; ++n) {
    const tZA* za = GetZA(g, n);
    if (za && TrimStr(za->Code) == wanted) return n;
  }
  return 0;
}

int32_t tZAListe::GetColorKey(uint8_t g, int n) {
  g &= 0x7F;
  // n is not checked, and an unknown group adds no base.
  return n | (g < kZAGruppen ? kColorKeyBase[g] : 0);
}

tColorAllocation* tZAListe::GetColor(uint8_t g, int n) const {
  // Null when no colour set exists or the key has no assignment.
  return Farben ? Farben->Find(GetColorKey(g, n)) : nullptr;
}

bool tZAListe::AddZA(uint8_t g, std::unique_ptr<tZA> za) {
  tCollection* c = GroupOf(g);
  // A full group, an unknown group or a null kind is refused with false, and the kind passed in is
  // destroyed.
  if (!c || !za || c->Count() >= kMaxZAProGruppe) return false;
  c->Insert(std::unique_ptr<tStreamable>(std::move(za)));
  return true;
}

int tZAListe::CountUsedZA(uint8_t g, bool all) const {
  int used = 0;
  const int count = GetCount(g);
  for (int n = 1; n <= count; ++n) {
    const tZA* za = GetZA(g, n);
    // Only kinds with Summe above 0 count; without all, class 0 kinds such as "NZ " are left out.
    if (za && za->Summe > 0 && (all || za->Klasse != 0)) ++used;
  }
  return used;
}

void tZAListe::FillDefaults(uint8_t g) {
  g &= 0x7F;
  const DefaultZA* first = nullptr;
  const DefaultZA* last = nullptr;
  switch (g) {
    case kZAGruppeMensch: first = std::begin(kMensch); last = std::end(kMensch); break;
    case kZAGruppeMaschine: first = std::begin(kMaschine); last = std::end(kMaschine); break;
    case kZAGruppeMaterial: first = std::begin(kMaterial); last = std::end(kMaterial); break;
    // Any other group gets no defaults.
    default: return;
  }
  for (const DefaultZA* d = first; d != last; ++d)
    AddZA(g, std::make_unique<tZA>(QString::fromLatin1(d->code), d->klasse, GetLanguageText(d->text)));
}

// ---------------------------------------------------------------- plain routines

int GetZAStandardAnzahl(uint8_t g) {
  // Unlike FillDefaults, the group is not masked: every other value, material included, gives 10.
  switch (g) {
    case kZAGruppeMensch: return 19;
    case kZAGruppeMaschine: return 11;
    default: return 10;
  }
}

void GetZAKlassenName(uint8_t g, uint8_t klasse, QString& text) {
  text.clear();
  // An unknown group or class leaves the text empty, as does a 0 in the name table.
  if (g >= kZAGruppen || klasse > kMaxZAKlasse) return;
  const int nr = kKlassenNamen[klasse][g];
  if (nr != 0) text = GetLanguageText(nr);
}

bool IsZAKlasseUnbeeinflussbar(uint8_t klasse) {
  // Only classes 0, 1, 4 and 5 count as influenceable; every other value, invalid ones included,
  // counts as not influenceable.
  return !(klasse == 0 || klasse == 1 || klasse == 4 || klasse == 5);
}

uint16_t BuildZAKenWord(uint8_t klasse, uint16_t& word) {
  CheckKlasse(klasse, "BuildZAKenWord");
  // Example: class 3 gives bit 8; a word of 0x0001 becomes 0x0009, and 8 is returned.
  const auto bit = static_cast<uint16_t>(1u << klasse);
  word |= bit;
  return bit;
}

bool CheckZAKenWord(uint8_t klasse, uint16_t word) {
  CheckKlasse(klasse, "CheckZAKenWord");
  return (word & (1u << klasse)) != 0;
}

void LoadZeitartenDateien(const QString& folder, std::unique_ptr<tZAListe>& list) {
  // The folder is joined directly with the name, so it must end in a separator; the file name is
  // matched without regard to case.
  const QString listFile = FindFileAnyCase(folder + QStringLiteral("zeitart.glo"));
  if (FileExistsEx(listFile)) {
    tTVFileStream s(listFile, tTVFileStream::ModeRead);
    if (s.Status != 0) {
      ShowError(ZeitartDateiFehler(s.Status));
      // When the file cannot be opened, the list is left as it was, and neither colours nor the
      // human-group check are applied.
      return;
    }
    list = tZAListe::LoadFromStream(s);
    // Read errors are reported, but the partly read list is kept; Load has filled the missing
    // groups with defaults.
    if (s.Status != 0) ShowError(ZeitartDateiFehler(s.Status));
    s.CloseFile();
  } else {
    // Without a time-kind file every group gets its defaults.
    list = std::make_unique<tZAListe>(true);
  }

  const QString colorFile = FindFileAnyCase(folder + QStringLiteral("Zeitarten.dca"));
  if (FileExistsEx(colorFile)) {
    try {
      list->Farben = LoadColorAllocations(colorFile);
    } catch (const Exception& e) {
      ShowError(QStringLiteral("Fehler beim Laden der Zeitartenfarbzuweisungen.\r") + e.Message());
      // A failed colour file leaves an empty colour set rather than none.
      list->Farben = std::make_unique<tColorAllocations>();
    }
  }

  // A human group with fewer kinds than its 19 defaults is reported with text 281.
  if (list->GetCount(kZAGruppeMensch) < GetZAStandardAnzahl(kZAGruppeMensch))
    ShowInfo(GetLanguageText(281));
}

void RegisterZAClasses() { RegisterStreamClass({kZAClassID, &CreateFromStream<tZA>}); }
