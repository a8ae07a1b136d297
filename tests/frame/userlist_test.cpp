/*
 * Tests TUserList, its users and its rights end to end. They cover the exact stored bytes, salted
 * password hashes, case-blind German name order, the current user and administrator, right-ID
 * checks with the password check on and off, login through an environment-supplied name and a
 * replaceable login dialog, file storage under failing writes and the rules for new user names.
 * The Users fixture sets global state before each test and puts it back after. roundTrip sends a
 * list through a memory stream into a fresh list, which each storage test relies on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "base/lang/languagetexts.h"
#include "base/text/codepage.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "frame/passwordhash.h"
#include "frame/product.h"
#include "base/stream/objectfile.h"
#include "frame/scramble.h"
#include "frame/userlist.h"
#include "framesupport.h"
#include "platform/filelock.h"
#include "platform/systemerror.h"

using testsupport::fromHex;
using testsupport::hex;

namespace {

struct Users : ::testing::Test {
  // A low iteration count keeps the many password hashes the tests create quick; TearDown restores
  // kDefaultPasswordIterations.
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    SetPasswordHashIterations(1000);
    testsupport::presenter().clear();
  }
  // The iteration count, login dialog and presenter are set through free functions, so they are
  // reset here to keep one test's settings and shown messages out of the next.
  void TearDown() override {
    SetPasswordHashIterations(kDefaultPasswordIterations);
    SetLoginDialog(nullptr);
    testsupport::presenter().clear();
  }

  // Gives the names in list order, index 0 to GetUserCount()-1, which the tests compare with the
  // expected sorted order.
  static QStringList names(const TUserList& list) {
    QStringList out;
    for (int i = 0; i < list.GetUserCount(); ++i) out << list.GetUserName(i);
    return out;
  }

  // The stream is rewound to 0 before loading so Load reads what Store just wrote. The two checks
  // demand status 0 and that Load consumed exactly every stored byte, so an extra or missing field
  // fails here.
  static std::unique_ptr<TUserList> roundTrip(const TUserList& list) {
    tTVMemoryStream s;
    list.Store(s);
    s.SetPosition(0);
    auto back = std::make_unique<TUserList>(kLoading);
    back->Load(s);
    EXPECT_EQ(s.Status, 0);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    return back;
  }
};

// The stored bytes of a scrambled short string.
QString scrambled(const QString& text) {
  // The stored form is the name's OEM bytes behind one length byte, scrambled with the UserName
  // seed. For "Jö" the OEM text is two bytes, so the length byte is 02. The result is hex so it
  // can be joined into the expected dump.
  const QByteArray oem = UnicodeToOem(text);
  QByteArray out;
  out.append(static_cast<char>(oem.size()));
  out.append(ScrambleText(oem, scrambleseed::UserName));
  return hex(out);
}

}  // namespace

TEST_F(Users, UserFileByteForByte) {
  TUserList list;
  auto user = MakeStreamable<TPathUser>(QStringLiteral("Jö"), QString(), QStringLiteral("P1"));
  // FreeAll empties the default rights so only table right 128, named "A", is stored, keeping the
  // expected dump short.
  user->Rights->FreeAll();
  auto right = MakeTableRight(128);
  right->SetName(QStringLiteral("A"));
  ASSERT_TRUE(user->Rights->AddRight(std::move(right)));
  ASSERT_TRUE(list.AddUser(std::move(user)));
  // This flag becomes the byte after the users' duplicates flag in the dump.
  list.SetPasswordCheckFlag(true);

  tTVMemoryStream s;
  list.Store(s);
  const QString expected =
      QStringLiteral("01 00 0A 00 05 00 ") +                   // count 1, limit 10, delta 5
      QStringLiteral("D0 5B ") + scrambled(QStringLiteral("Jö")) +  // TPathUser, scrambled name
      QStringLiteral(" 00 ") +                                 // empty password
      QStringLiteral("01 00 11 00 01 00 ") +                   // rights: count 1, limit 17, delta 1
      QStringLiteral("D2 5B 00 00 00 00 80 00 00 00 01 41 01 0A 41 6B 74 69 76 69 65 72 65 6E ") +
      QStringLiteral("01 ") +                                  // rights: duplicates allowed
      QStringLiteral("02 50 31 ") +                            // path-setting name "P1"
      QStringLiteral("00 ") +                                  // users: no duplicates
      QStringLiteral("01 ") +                                  // password check on
      QStringLiteral("00");                                    // empty administrator password
  // The whole stream must match byte for byte; the fixed-size counts are little-endian 16-bit
  // values.
  EXPECT_EQ(hex(s.Data()), expected);
  EXPECT_FALSE(s.Data().contains("J\x94"));  // the name is not stored in clear

  // Storing the loaded list again must give identical bytes. Lookups with "JÖ" and "jö" show that
  // FindUser ignores case, umlauts included.
  auto back = roundTrip(list);
  EXPECT_EQ(hex(framesupport::StoreBytes(*back)), expected);
  ASSERT_NE(back->FindUser(QStringLiteral("JÖ")), nullptr);
  EXPECT_EQ(back->FindUser(QStringLiteral("jö"))->GetPathSettingName(), QStringLiteral("P1"));
  EXPECT_TRUE(back->PasswordCheckOn());
}

TEST_F(Users, PasswordsAreStoredAsSaltedHashes) {
  TUserList list;
  list.SetAdminPassword(QStringLiteral("Chef"));
  ASSERT_TRUE(list.AddNewUser(QStringLiteral("Meier"), QStringLiteral("Geheim")));
  const QByteArray bytes = framesupport::StoreBytes(list);
  // Comparing in upper case catches the clear password in any spelling, not only as typed.
  EXPECT_FALSE(bytes.toUpper().contains("GEHEIM"));
  EXPECT_FALSE(bytes.toUpper().contains("CHEF"));

  auto back = roundTrip(list);
  EXPECT_TRUE(IsPasswordHash(back->GetAdminPassword()));
  // "chef" passes against "Chef", so password checks ignore case; "GEHEIM" and "Neu" below rely on
  // the same rule.
  EXPECT_TRUE(back->CheckAdminPassword(QStringLiteral("chef")));
  EXPECT_FALSE(back->CheckAdminPassword(QStringLiteral("Geheim")));
  TUser* meier = back->FindUser(QStringLiteral("MEIER"));
  ASSERT_NE(meier, nullptr);
  EXPECT_TRUE(meier->CheckPassword(QStringLiteral("GEHEIM")));
  // An empty password does not match a user whose password is set.
  EXPECT_FALSE(meier->CheckPassword(QString()));
  // AddNewUser makes a TPathUser whose path setting defaults to "Grundeinstellungen".
  EXPECT_EQ(meier->GetClassID(), kPathUserClassID);
  EXPECT_EQ(meier->GetPathSettingName(), QStringLiteral("Grundeinstellungen"));
  meier->SetPassword(QStringLiteral("neu"));
  EXPECT_TRUE(meier->CheckPassword(QStringLiteral("Neu")));
}

TEST_F(Users, NamesSortAndCompareInGermanUpperCase) {
  TUserList list;
  for (const char* n : {"Zorro", "ärger", "Anton", "otto", "Öhm"})
    ASSERT_TRUE(list.AddNewUser(QString::fromUtf8(n), QString())) << n;
  // Ä, Ö (0xC4, 0xD6 in the Windows code page) sort after Z.
  EXPECT_EQ(names(list), (QStringList{"Anton", "otto", "Zorro", "ärger", "Öhm"}));
  // Adding the same name in other case is refused, since names compare in upper case.
  EXPECT_FALSE(list.AddNewUser(QStringLiteral("ÄRGER"), QString()));  // same name, other case
  // The lookup matches whole names only: "OTTO" finds index 1, the prefix "Ott" gives -1, and an
  // index past the end yields an empty name rather than an error.
  EXPECT_EQ(list.IndexOfUser(QStringLiteral("OTTO")), 1);
  EXPECT_EQ(list.IndexOfUser(QStringLiteral("Ott")), -1);
  EXPECT_EQ(list.GetUserName(9), QString());

  // The administrator name is refused in every spelling, through both AddNewUser and AddUser.
  for (const char* admin : {"Warden", "WARDEN", "warden", "wArDeN"}) {
    EXPECT_FALSE(list.AddNewUser(QString::fromLatin1(admin), QString())) << admin;
    EXPECT_FALSE(list.AddUser(MakeStreamable<TUser>(QString::fromLatin1(admin), QString()))) << admin;
  }
  std::unique_ptr<TUser> nil;
  // An empty pointer is refused rather than stored.
  EXPECT_FALSE(list.AddUser(std::move(nil)));
  // A refused user stays with the caller.
  auto dup = MakeStreamable<TUser>(QStringLiteral("ZORRO"), QString());
  EXPECT_FALSE(list.AddUser(std::move(dup)));
  // The refused object must still be held by dup, so AddUser gives it up only when it succeeds.
  EXPECT_NE(dup, nullptr);

  EXPECT_TRUE(list.DeleteUser(QStringLiteral("zorro")));
  // The second delete finds nothing and returns false; 5 users minus Zorro leaves 4.
  EXPECT_FALSE(list.DeleteUser(QStringLiteral("zorro")));
  EXPECT_EQ(list.GetUserCount(), 4);
}

TEST_F(Users, CurrentUserTakesTheStoredSpelling) {
  TUserList list;
  ASSERT_TRUE(list.AddNewUser(QStringLiteral("Müller"), QString()));
  // The match ignores case, and the current name takes the list's spelling "Müller".
  list.SetCurrentUser(QStringLiteral("MÜLLER"));
  EXPECT_EQ(list.GetCurrentUserName(), QStringLiteral("Müller"));
  ASSERT_NE(list.GetCurrentUser(), nullptr);
  EXPECT_FALSE(list.IsAdminAccount());

  list.SetCurrentUser(QStringLiteral("WARDEN"));
  EXPECT_EQ(list.GetCurrentUserName(), QStringLiteral("Warden"));
  EXPECT_TRUE(list.IsAdminAccount());
  // The administrator has no TUser object, so GetCurrentUser is null while IsAdminAccount is true.
  EXPECT_EQ(list.GetCurrentUser(), nullptr);

  // An unknown name throws EUser and leaves the previous current user in place.
  EXPECT_THROW(list.SetCurrentUser(QStringLiteral("Niemand")), EUser);
  EXPECT_EQ(list.GetCurrentUserName(), QStringLiteral("Warden"));
}

TEST_F(Users, RightsTestsWithAndWithoutPasswordCheck) {
  TUserList list;
  ASSERT_TRUE(list.AddNewUser(QStringLiteral("Meier"), QString()));
  TUser* meier = list.FindUser(QStringLiteral("Meier"));
  // Only sub-right 1 of right 128 is revoked for Meier; all his other rights stay granted.
  meier->GetRights().GetRight(128)->SetSubRightValue(1, false);
  list.SetCurrentUser(QStringLiteral("meier"));

  // Check off: every valid pair passes, whatever the user holds.
  list.SetPasswordCheckFlag(false);
  EXPECT_TRUE(list.CheckUserRight(128, 1));
  try {
    list.CheckUserRight(128, 2);
    FAIL();
  } catch (const ERight& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Subrecht (2)."));
  }
  // Sub-right 3 of 16384, sub-right 4 of 1, and right 3 (not a right ID) all fail the ID check
  // even with the password check off.
  EXPECT_THROW(list.CheckUserRight(16384, 3), ERight);
  EXPECT_THROW(list.CheckUserRight(1, 4), ERight);
  EXPECT_THROW(list.CheckUserRight(3, 1), ERight);

  // Check on: the user's own rights count.
  list.SetPasswordCheckFlag(true);
  // With the check on, Meier's revoked sub-right gives false, and a granted one such as 65536/2
  // gives true.
  EXPECT_FALSE(list.CheckUserRight(128, 1));
  EXPECT_TRUE(list.CheckUserRight(65536, 2));
  // Here the invalid pair 128/2 throws EDevException, not the ERight thrown with the check off,
  // because the user's right object rejects it.
  EXPECT_THROW(list.CheckUserRight(128, 2), EDevException);  // checked by the right's class

  // The administrator passes every valid test.
  list.SetCurrentUser(QStringLiteral("warden"));
  EXPECT_TRUE(list.CheckUserRight(128, 1));

  // A current user that vanished from the list fails every test with a message.
  list.SetCurrentUser(QStringLiteral("Meier"));
  // Deleting the current user leaves a name with no entry; the next check returns false and shows
  // exactly one message ending with that name.
  ASSERT_TRUE(list.DeleteUser(QStringLiteral("Meier")));
  EXPECT_FALSE(list.CheckUserRight(65536, 1));
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_TRUE(testsupport::presenter().shown()[0].text.endsWith(QStringLiteral(" Meier.")));
}

TEST_F(Users, CheckRightIDTable) {
  struct Case {
    int32_t right, sub;
    bool valid;
  };
  // CheckRightID returns true for a valid pair and throws ERight otherwise, never returning false
  // here. Right 64 takes sub 2 but not 3, right 16384 takes 32 but not 64 or 3, and 0 and 131072
  // are not right IDs.
  const std::vector<Case> cases = {
      {1, 1, true},      {64, 2, true},     {64, 3, false},     {128, 1, true},   {32768, 1, true},
      {8192, 2, false},  {16384, 32, true}, {16384, 64, false}, {16384, 3, false}, {65536, 2, true},
      {65536, 4, false}, {131072, 1, false}, {0, 1, false},
  };
  for (const Case& c : cases) {
    if (c.valid)
      EXPECT_TRUE(TUserList::CheckRightID(c.right, c.sub)) << c.right << "/" << c.sub;
    else
      EXPECT_THROW(TUserList::CheckRightID(c.right, c.sub), ERight) << c.right << "/" << c.sub;
  }
}

TEST_F(Users, MissingRightsCountAsGrantedAfterTheLogin) {
  // A user of an older file holds only right 1, with load but not store.
  TUserList list;
  auto user = MakeStreamable<TUser>(QStringLiteral("Alt"), QString());
  // Only right 1 is kept, with sub-right 2 revoked, to build a user that lacks most rights.
  user->Rights->FreeAll();
  auto load = MakeTableRight(1);
  load->SetSubRightValue(2, false);
  user->Rights->AddRight(std::move(load));
  list.AddUser(std::move(user));
  auto back = roundTrip(list);
  // Loading does not fill in the missing rights; the user still holds one.
  ASSERT_EQ(back->FindUser(QStringLiteral("alt"))->GetRights().Count(), 1);

  // BRELOX_USER holds a reference to a second variable, and the proposed name "ALT" shows InitList
  // resolves it.
  qputenv("BRELOX_USER", "%TALU_TEST_LOGIN%");
  qputenv("TALU_TEST_LOGIN", "ALT");
  QString proposed;
  // The stub records the proposed name and accepts it, standing in for a real login.
  SetLoginDialog([&](TUserList&, const QString& name) {
    proposed = name;
    return name;
  });
  // After the login the user gets the list's spelling "Alt", and the missing rights are added, so
  // Count reaches kRightCount. The stored revocation of 1/2 survives, and the added rights are
  // granted even with the password check on.
  EXPECT_TRUE(back->InitList(QStringLiteral("TALUViewer"), kViewerProductNo, QStringLiteral("Letzter")));
  // The variables are cleared at once so no later InitList picks them up.
  qunsetenv("BRELOX_USER");
  qunsetenv("TALU_TEST_LOGIN");
  EXPECT_EQ(proposed, QStringLiteral("ALT"));
  EXPECT_EQ(back->GetCurrentUserName(), QStringLiteral("Alt"));
  EXPECT_TRUE(back->IsLoggedIn());
  TUser* alt = back->GetCurrentUser();
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt->GetRights().Count(), kRightCount);
  EXPECT_FALSE(alt->GetRightValue(1, 2));  // what was stored stays
  back->SetPasswordCheckFlag(true);
  EXPECT_TRUE(back->CheckUserRight(32768, 1));
  EXPECT_TRUE(back->CheckUserRight(16384, 32));

  // A cancelled login leaves nobody logged in; the last user is proposed.
  SetLoginDialog([&](TUserList&, const QString& name) {
    proposed = name;
    return QString();
  });
  TUserList other;
  EXPECT_FALSE(other.InitList(QStringLiteral("TALUViewerTest"), kViewerProductNo, QStringLiteral("Letzter")));
  EXPECT_EQ(proposed, QStringLiteral("Letzter"));
}

TEST_F(Users, RightsListRules) {
  TRights rights;
  // Creates kRightCount rights with IDs 1<<i, every sub-right granted. Index 16 exists and 131072
  // (1<<17) is refused, so there are 17.
  rights.CreateAllRights();
  ASSERT_EQ(rights.Count(), kRightCount);
  for (int i = 0; i < rights.Count(); ++i) {
    const TRight* r = rights.RightAt(i);
    EXPECT_EQ(r->GetRightID(), 1 << i);
    for (int k = 0; k < r->GetSubRightCount(); ++k) EXPECT_TRUE(r->GetSubRightValue(r->GetSubRightID(k)));
  }
  EXPECT_EQ(rights.RightAt(16)->GetName(), QStringLiteral("Suchpfade"));
  EXPECT_EQ(rights.RightAt(15)->GetSubRightLabel(1), QStringLiteral("Aktivieren"));
  // CreateRight returns null for an ID already present. A duplicate AddRight is refused and leaves
  // the object with the caller.
  EXPECT_EQ(rights.CreateRight(4), nullptr);  // there already
  auto again = MakeTableRight(4);
  EXPECT_FALSE(rights.AddRight(std::move(again)));
  EXPECT_NE(again, nullptr);
  // 5 is not a right ID, so CreateRight throws instead of returning null.
  EXPECT_THROW(rights.CreateRight(5), ERight);
  EXPECT_THROW(rights.GetRight(131072), ERight);

  // The offered rights of the viewer.
  TUserList list;
  list.SetProductNo(kViewerProductNo);
  // 130979 is 131071 with bits 2, 3, 4 and 6 cleared, so it offers 17 - 4 = 13 rights.
  EXPECT_EQ(list.GetOfferedRights(), 130979);
  auto masked = rights.CopyMaskedRights(list.GetOfferedRights());
  EXPECT_EQ(masked->Count(), 13);
  // The masked list holds the same pointers as the full list instead of new objects.
  EXPECT_EQ(masked->At(0), rights.RightAt(0));  // refers to, does not own
  list.SetProductNo(kViewerProductNo + 1);
  // An unknown product number offers no rights at all.
  EXPECT_EQ(list.GetOfferedRights(), 0);
}

TEST_F(Users, UserFileOnDisk) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("TALUViewer.USE"));
  int16_t status = 0;
  // A missing file gives null and a nonzero status instead of throwing.
  EXPECT_EQ(LoadUserList(file, status), nullptr);
  EXPECT_NE(status, 0);

  TUserList list;
  list.AddNewUser(QStringLiteral("Meier"), QStringLiteral("x"));
  ASSERT_EQ(StoreUserList(list, file), 0);
  auto back = LoadUserList(file, status);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(names(*back), QStringList{QStringLiteral("Meier")});

  // A write that fails leaves the old file whole.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  // The writer puts two bytes out and then fails. SaveStreamFile returns that error, and the file
  // must still hold its earlier bytes.
  EXPECT_EQ(SaveStreamFile(file, [](tTVStream& s) {
              s.WriteU16(1);
              s.SetError(streamstatus::WriteError, 0);
            }),
            streamstatus::WriteError);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  f.close();
  // A directory that does not exist also reports WriteError.
  EXPECT_EQ(StoreUserList(list, dir.filePath(QStringLiteral("fehlt/TALUViewer.USE"))), streamstatus::WriteError);

  // A truncated file is refused.
  QFile t(dir.filePath(QStringLiteral("kurz.USE")));
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  // Three bytes cut off the end must make the load fail with a nonzero status rather than yield a
  // partial list.
  t.write(before.left(before.size() - 3));
  t.close();
  EXPECT_EQ(LoadUserList(t.fileName(), status), nullptr);
  EXPECT_NE(status, 0);
}

TEST_F(Users, AFullDiskAtAnyWriteKeepsTheOldUserFileAndReportsTheWriteError) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("TALUViewer.USE"));
  TUserList list;
  list.AddNewUser(QStringLiteral("Meier"), QStringLiteral("geheim"));
  list.AddNewUser(QStringLiteral("Schulze"), QString());
  ASSERT_EQ(StoreUserList(list, file), 0);
  int added = 0;
  int16_t status = 0;
  // Each call adds one more user (Neu1, Neu2, ...) and stores the list, returning true when the
  // store fails. The helper's count of writes is checked to be above 10.
  const int writes = testsupport::expectFullDiskKeepsFile(file, [&] {
    list.AddNewUser(QStringLiteral("Neu%1").arg(++added), QStringLiteral("pw"));
    status = StoreUserList(list, file);
    return status != 0;
  });
  EXPECT_GT(writes, 10);
  EXPECT_EQ(status, streamstatus::WriteError);
  // After every failed store the file still loads as the two original users with Meier's password
  // intact.
  auto back = LoadUserList(file, status);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(names(*back), (QStringList{QStringLiteral("Meier"), QStringLiteral("Schulze")}));
  EXPECT_TRUE(back->FindUser(QStringLiteral("Meier"))->CheckPassword(QStringLiteral("geheim")));
  // The merged write takes the file's lock first: a lock file the full disk cannot hold gives
  // the disk's reason, and the file stays as it was.
  const auto before = testsupport::filesIn(dir.path());
  tUserListSnapshot base = SnapshotUserList(list);
  QString reason;
  // Lock-file creation is made to fail with ENOSPC and reset to 0 right after, so later locks in
  // the process work again.
  platform::filelocktest::SetCreationError(ENOSPC);
  status = StoreUserListMerged(list, file, base, &reason);
  platform::filelocktest::SetCreationError(0);
  EXPECT_EQ(status, streamstatus::WriteError);
  EXPECT_TRUE(reason.contains(platform::SystemErrorText(ENOSPC))) << reason.toStdString();
  // The failed merged write must leave the directory's files exactly as before.
  EXPECT_EQ(testsupport::filesIn(dir.path()), before);
}

TEST_F(Users, NewUserNamesTheFilesCannotHoldAreRefusedWithAMessageButStoredNamesLoadUnchanged) {
  // The language file supplies the German texts compared below; CloseLanguageFile at the end
  // undoes it.
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
  TUserList list;
  for (const char* ok : {"Jörg Groß", "Anne-Marie O'Neil", "Zoë Müller-Lüdenscheidt"}) {
    const QString name = QString::fromUtf8(ok);
    // Names with umlauts, ß, ë, hyphens and an apostrophe pass the check and are added.
    EXPECT_TRUE(TUserList::NewUserNameError(name).isEmpty()) << ok;
    EXPECT_TRUE(list.AddNewUser(name, QString())) << ok;
  }
  // Refused: what the settings file (Windows-1252) or the user file (the DOS code page) cannot
  // hold, with the characters named.
  const struct {
    const char* name;
    const char* lost;
  } refused[] = {{"Łukasz", "\"Ł\""}, {"Łukasz €uro Ńowak", "\"Ł\", \"Ń\""}, {"Anna–Maria", "\"–\""},
                 {"O’Neil 😀", "\"’\", \"😀\""}, {"a]b", ""}, {"[x", ""}, {"x\ny", ""}, {"x\ty", ""},
                 {"x\u0081y", ""}, {" lead", ""}, {"trail ", ""}};
  for (const auto& bad : refused) {
    const QString name = QString::fromUtf8(bad.name);
    QString expected = QString::fromUtf8(
                           "Der Benutzername \"%1\" kann nicht gespeichert werden. Er darf nur Zeichen enthalten, die "
                           "die Benutzerdatei halten kann (Buchstaben, auch Umlaute und ß, Ziffern und einfache "
                           "Satzzeichen, aber zum Beispiel keinen Gedankenstrich \"–\"), keine "
                           "Steuerzeichen und keine eckigen Klammern, und weder mit einem Leerzeichen beginnen noch enden.")
                           .arg(name);
    // Names with characters neither file can hold get those characters listed after the base
    // message. Brackets, control characters and leading or trailing spaces get the base message
    // alone.
    if (*bad.lost) expected += QStringLiteral(" Diese Zeichen kann die Benutzerdatei nicht halten: ") + QString::fromUtf8(bad.lost);
    EXPECT_EQ(TUserList::NewUserNameError(name), expected) << bad.name;
    EXPECT_FALSE(list.AddNewUser(name, QString())) << bad.name;
  }
  // Only the three accepted names were added; every refused one left the list unchanged.
  EXPECT_EQ(list.GetUserCount(), 3);
  // A user file that already holds such names (written by an earlier version) loads as it is.
  TUserList old;
  // AddUser does not apply NewUserNameError, so names that AddNewUser refuses can still be built
  // to mimic an older file.
  for (const char* unusual : {"a]b", " lead"})
    ASSERT_TRUE(old.AddUser(MakeStreamable<TPathUser>(QString::fromUtf8(unusual), QString(), QStringLiteral("G"))));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("TALUViewer.USE"));
  ASSERT_EQ(StoreUserList(old, file), 0);
  int16_t status = -1;
  const auto loaded = LoadUserList(file, status);
  ASSERT_TRUE(loaded) << status;
  // The names load unchanged, with " lead" sorting before "a]b" because the space comes before
  // letters.
  EXPECT_EQ(names(*loaded), (QStringList{QStringLiteral(" lead"), QStringLiteral("a]b")}));
  CloseLanguageFile();
}
