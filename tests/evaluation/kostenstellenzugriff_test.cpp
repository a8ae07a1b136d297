// The plausibility check asks the master data for a cost centre's surcharges.
#include <gtest/gtest.h>

#include "../dataengine/rmfixture.h"
#include "base/fields/classinfo.h"
#include "evaluation/kostenstellenzugriff.h"
#include "evaluation/validitycheck.h"
#include "evaluationsupport.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/parameter.h"
#include "study/zeitstudie.h"

namespace {

// Answers only for the cost-centre class ID, with the class info of a fresh tKostenstelle. Any
// other ID gets nullptr.
struct Dictionary : tClassDictionaryAccess {
  std::unique_ptr<tClassInfo> info = MakeStreamable<tKostenstelle>()->CreateClassInfo();
  tClassInfo* FindClassInfo(uint16_t id) override { return id == kKostenstelleClassID ? info.get() : nullptr; }
};

class KostenstellenZugriff : public RecordManagerFixture {
 protected:
  // The setup installs a master-data path inside the fixture folder, a current user Anna and the
  // class dictionary as global sources. These are in place before any cost-centre database is
  // opened.
  void SetUp() override {
    RecordManagerFixture::SetUp();
    studysupport::PrepareOnce();
    app.stammPfad = dir.path() + QLatin1Char('/');
    users.AddUser(MakeStreamable<TUser>(QStringLiteral("Anna"), QString()));
    users.SetCurrentUser(QStringLiteral("Anna"));
    SetApplicationUserListSource([this] { return &users; });
    SetClassDictionaryAccess(&dict);
  }
  // The teardown removes each global source installed by SetUp, and the parameter access installed
  // by the test, before the record manager is torn down.
  void TearDown() override {
    SetKostenstellenParameterAccess(nullptr);
    FreeKostenstellenProvider();
    SetClassDictionaryAccess(nullptr);
    SetApplicationUserListSource({});
    RecordManagerFixture::TearDown();
  }
  studysupport::TestAccess access;
  masterdatasupport::TestApp app;
  TUserList users;
  Dictionary dict;
};

}  // namespace

TEST_F(KostenstellenZugriff, TheCheckComparesWithTheCostCentresOwnSurcharges) {
  auto eigene = MakeStreamable<tParameter>();
  eigene->SetZer(4);
  eigene->Herkunft = kHerkunftKostenstelle;
  {
    auto db = tKostenstellenDB::Create(0);
    auto k = MakeStreamable<tKostenstelle>();
    k->SetCode(QStringLiteral("4711"));
    k->Zuschlaege.reset(static_cast<tParameter*>(eigene->Clone().release()));
    db->InsertObject(k.get(), true);
  }
  InstallKostenstellenParameterAccess();
  auto studie = MakeStreamable<tZeitstudie>(false);
  tZeitstudie& z = *studie;
  z.SetKostenstellenCode(QStringLiteral("4711"));
  z.GetParameter().Assign(eigene.get());
  // The study's Zer of 4 equals the cost centre's Zer of 4, so the parameters are current.
  // Changing it to 5 makes them outdated.
  EXPECT_FALSE(IsParameterVeraltet(z));
  z.GetParameter().SetZer(5);
  EXPECT_TRUE(IsParameterVeraltet(z));
  // An unknown cost centre counts as changed.
  z.GetParameter().SetZer(4);
  // The study's Zer matches again, but code 0815 has no record, so the parameters still count as
  // outdated.
  z.SetKostenstellenCode(QStringLiteral("0815"));
  z.GetParameter().Herkunft = kHerkunftKostenstelle;
  EXPECT_TRUE(IsParameterVeraltet(z));
}
