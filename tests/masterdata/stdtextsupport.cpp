/*
 * Backs the standard-text tests with four pieces. A provider hands out clones of the records added
 * to it, matched by code, and counts each clone made through an entry. A time-kind look-up knows
 * two codes of list 0, and a dictionary holds the class infos of the masterdata classes plus a
 * test section. The fixture installs dictionary and look-up before each test and builds a fresh
 * provider.
 */
#include "masterdata/stdtextsupport.h"

#include "base/stream/tvstream.h"
#include "masterdata/kalk/efginfo.h"
#include "masterdata/kalk/efgwert.h"

namespace stdtexttest {

// Matches by code alone and does not count as a load.
std::unique_ptr<tStammdatenObject> TestProvider::GetSTDText(const QString& Code) {
  for (const auto& t : texts)
    if (t->Code == Code) {
      std::unique_ptr<tStreamable> c = t->Clone();
      return std::unique_ptr<tStammdatenObject>(static_cast<tStammdatenObject*>(c.release()));
    }
  return nullptr;
}

void TestProvider::GetZACode(int, int Nummer, QString& S) {
  // "Z" and the number, left-justified to four characters, so 7 gives "Z7" and two spaces.
  S = (QStringLiteral("Z") + QString::number(Nummer)).leftJustified(4, u' ');
}

std::unique_ptr<tStammdatenObject> TestProvider::Copy(const std::vector<std::unique_ptr<tStammdatenObject>>& from,
                                                       const tStammdatenIdx* Entry) {
  // A null entry gives null without counting.
  if (!Entry) return nullptr;
  for (const auto& o : from)
    if (o->Code == Entry->Code) {
      // Counts only clones made, so tests can see whether an entry loaded again.
      ++loads;
      std::unique_ptr<tStreamable> c = o->Clone();
      return std::unique_ptr<tStammdatenObject>(dynamic_cast<tStammdatenObject*>(c.release()));
    }
  return nullptr;
}

int TestZeitarten::FindCode(uint8_t list, const QString& code) const {
  // Only list 0 knows codes; surrounding spaces are ignored.
  if (list != 0) return 0;
  if (code.trimmed() == QLatin1String("001")) return 4;
  if (code.trimmed() == QLatin1String("123")) return 7;
  return 0;
}

TestDictionary::TestDictionary() {
  auto add = [this](std::unique_ptr<tClassInfo> ci) {
    // Classes without a class info are skipped; a later info with the same id replaces the earlier
    // one in the map.
    if (!ci) return;
    const uint16_t id = ci->ClassID;
    infos.insert(id, std::shared_ptr<tClassInfo>(std::move(ci)));
  };
  add(tSTDText(uint8_t{0}).CreateClassInfo());
  add(tEFG(QString(), QString()).CreateClassInfo());
  add(tArbeitsverfahren().CreateClassInfo());
  add(tEFGKategorie().CreateClassInfo());
  add(tZeitformel(nullptr).CreateClassInfo());
  add(tEFGInfo(1, 0, 0).CreateClassInfo());
  add(tEFGWert(nullptr, 0, nullptr, nullptr, 1).CreateClassInfo());
  // A section with the value list as its list field 1.
  auto section = std::make_unique<tClassInfo>(kAbschnittClassInfo, QStringLiteral("Testabschnitt"), false);
  section->AddField(MakeStreamable<tEFGWertListeClassField>(kAbschnittClassInfo, 1, QStringLiteral("EFG Werte"),
                                                            kEFGWertClassID, false));
  add(std::move(section));
}
TestDictionary::~TestDictionary() = default;

tClassInfo* TestDictionary::FindClassInfo(uint16_t id) {
  auto it = infos.find(id);
  return it == infos.end() ? nullptr : it->get();
}

QByteArray StammdatenPart(const tStammdatenObject& o) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  // The qualified call stores only the tStammdatenObject part, without the overrides of derived
  // classes.
  o.tStammdatenObject::Store(s);
  return s.Data();
}

std::unique_ptr<tEFG> MakeEFG(const char* code, uint8_t typ) {
  auto e = MakeStreamable<tEFG>(QString::fromLatin1(code), QStringLiteral("Faktor ") + QString::fromLatin1(code));
  e->SetDatentyp(typ);
  // Cleared so a new factor starts unmodified.
  e->ClearModified();
  return e;
}

void Fixture::SetUp() {
  kalktest::KalkFixture::SetUp();
  SetClassDictionaryAccess(&stddict);
  SetZeitartAccess(&zeitarten);
  provider = std::make_unique<TestProvider>();
}

void Fixture::TearDown() {
  provider.reset();
  SetZeitartAccess(nullptr);
  kalktest::KalkFixture::TearDown();
}

}  // namespace stdtexttest
