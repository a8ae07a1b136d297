/*
 * Tests the class dictionary, which reads brelox.ddd from a folder and joins the class information
 * that registered stream classes report with the user classes, user fields and form classes stored
 * in that file. SetUp empties the stream registry, registers the base and dataengine classes plus
 * the test classes below, and each test writes the file bytes before it builds a dictionary. The
 * global dictionary and the registry are process-wide, so TearDown frees and clears both, and no
 * test sees what an earlier one left behind. Failures come back as Exception messages, which
 * messageOf turns into plain text for comparison.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/stream/exceptions.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/classdictionary.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/registerclasses.h"

namespace {

// Class numbers used by the reporting classes; kUserClass appears only in the stored dictionary,
// never among the registered classes.
constexpr uint16_t kAuftrag = 30000;
constexpr uint16_t kLeer = 30001;
constexpr uint16_t kAerger = 30002;
constexpr uint16_t kUserClass = 31000;

// Registered classes that report class information: two under the same class number (the
// lower class id must win), one without fields, one whose name sorts by its umlaut.
template <uint16_t Id, uint16_t ClassNo, int Fields>
class tReporting : public tStreamable {
 public:
  explicit tReporting(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return Id; }
  // Builds the info the dictionary collects, for example tSecond gives class number 30000 named
  // "Klasse 40001" with int32 fields "Feld 1" to "Feld 3" numbered 1 to 3; the kAerger class is
  // renamed so the name index has to sort an umlaut.
  std::unique_ptr<tClassInfo> CreateClassInfo() const override {
    auto ci = std::make_unique<tClassInfo>(ClassNo, QStringLiteral("Klasse %1").arg(Id), false);
    if (ClassNo == kAerger) ci->SetName(QStringLiteral("Ärger"));
    for (int i = 1; i <= Fields; ++i)
      ci->AddField(MakeStreamable<tClassField>(ClassNo, i, QStringLiteral("Feld %1").arg(i),
                                               dtInt32, 0, false));
    return ci;
  }
};
using tFirst = tReporting<40000, kAuftrag, 2>;
using tSecond = tReporting<40001, kAuftrag, 3>;
using tNoFields = tReporting<40002, kLeer, 0>;
using tUmlaut = tReporting<40003, kAerger, 1>;

// A user-defined class information of another unit, stored under its own class id.
class tTestUserInfo : public tUserClassInfo {
 public:
  using tUserClassInfo::tUserClassInfo;
  // Class id 40020 is registered in SetUp, so a stored tTestUserInfo can be created again when the
  // dictionary file is loaded.
  uint16_t GetClassID() const override { return 40020; }
};

// Appends bytes in little-endian order: u16(0x1234) adds 0x34 and then 0x12, matching the layout
// the stored form list is read in.
struct B {
  QByteArray b;
  B& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  B& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  B& raw(const QByteArray& r) { b.append(r); return *this; }
};

class ClassDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Emptying first means only the classes named here are walked, whatever an earlier test
    // registered.
    ClearStreamRegistry();
    RegisterBaseClasses();
    RegisterDataengineClasses();
    // Registered out of order: the registry walks ascending class ids.
    RegisterStreamClass({40001, &CreateFromStream<tSecond>});
    RegisterStreamClass({40000, &CreateFromStream<tFirst>});
    RegisterStreamClass({40002, &CreateFromStream<tNoFields>});
    RegisterStreamClass({40003, &CreateFromStream<tUmlaut>});
    RegisterStreamClass({40020, &CreateFromStream<tTestUserInfo>});
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    // Tests such as GlobalDictionaryAnswersTheClassLookUp install a global dictionary, and it must
    // be gone before the registry it was built from is cleared.
    FreeClassDictionary();
    ClearStreamRegistry();
  }
  QString file(const QString& folder) const { return folder + QStringLiteral("/brelox.ddd"); }
  // The QFile closes when it leaves scope, so the bytes are on disk before the dictionary opens
  // the file; an empty array gives a file of length 0.
  void write(const QString& folder, const QByteArray& bytes) {
    QFile f(file(folder));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QString messageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QStringLiteral("<none>");
  }
  // A stored dictionary: a user class 31000 and a user field for class 30000, then one form
  // class for 30000 and one for 31000.
  static QByteArray storedDictionary() {
    tClassInfoList infos;
    auto user = std::make_unique<tTestUserInfo>(kUserClass, QStringLiteral("Eigene"), true);
    user->AddField(MakeStreamable<tClassField>(kUserClass, 1, QStringLiteral("Frei"), dtInt32, 0, false));
    infos.Insert(std::move(user));
    auto auftrag = std::make_unique<tClassInfo>(kAuftrag, QStringLiteral("Klasse 40000"), false);
    // Field number 40000 of class 30000, flagged as a user field, so it is stored as an addition
    // to a registered class and not as a class of its own.
    auto extra = MakeStreamable<tClassField>(kAuftrag, 40000, QStringLiteral("Zusatz"), dtInt32, 0, false);
    extra->SetUserField(true);
    auftrag->AddField(std::move(extra));
    infos.Insert(std::move(auftrag));
    tTVMemoryStream s;
    infos.Store(s);
    B b;
    // The class info list comes first in the file, and the form class list follows directly after
    // its bytes.
    b.raw(s.Data());
    // The form class list: count, limit, delta, two form classes (26001: class number, name,
    // their types, duplicates), duplicates. The first class has one print type (26002) without
    // versions.
    b.u16(2).u16(5).u16(5);
    // Names are written as a length byte followed by the characters, here 1 and "A"; the second
    // form class below has no types.
    b.u16(26001).u16(kAuftrag).u8(1).raw("A").u16(1).u16(5).u16(5);
    b.u16(26002).u8(5).raw("Druck").u8(2).u16(2100).u16(2970).u16(0).u16(5).u16(5).u8(0);
    b.u8(0);
    b.u16(26001).u16(kUserClass).u8(1).raw("E").u16(0).u16(5).u16(5).u8(0);
    b.u8(0);
    return b.b;
  }
  QTemporaryDir dir;
};

TEST_F(ClassDictionaryTest, EmptyFileGivesTheRegisteredClassesOnly) {
  write(dir.path(), {});
  tClassDictionary d(dir.path(), false);
  EXPECT_EQ(d.GetDirectory(), dir.path() + u'/');
  EXPECT_EQ(d.FileName(), file(dir.path()));
  // Opened read-only, the dictionary holds no file handle.
  EXPECT_EQ(d.DictionaryFile, nullptr);

  // The lower class id wins a shared class number; a class without fields is left out.
  ASSERT_NE(d.GetClassInfo(kAuftrag), nullptr);
  // Two fields, not three: tFirst (id 40000) beats tSecond (id 40001) for class number 30000.
  EXPECT_EQ(d.GetClassInfo(kAuftrag)->Count(), 2);
  EXPECT_EQ(d.GetClassInfo(kLeer), nullptr);
  QString name;
  d.GetDataClassName(kAuftrag, name);
  EXPECT_EQ(name, QStringLiteral("Klasse 40000"));
  d.GetDataClassName(kLeer, name);
  EXPECT_EQ(name, QString());
  d.GetDataClassName(0xFFFF, name);
  EXPECT_EQ(name, QString());
  EXPECT_EQ(d.DataClasses->IndexNr(), 2);
  // Each class info has exactly one data class entry, which is used by the name look-up.
  EXPECT_EQ(d.ClassInfos->Count(), d.DataClasses->Count());
  EXPECT_EQ(d.FormularClasses->Count(), 0);

  // Index 1 keeps the names in ascending order of their German upper case.
  d.DataClasses->SetIndexNr(1);
  for (int i = 1; i < d.DataClasses->Count(); ++i)
    EXPECT_LE(d.DataClasses->compare(d.DataClasses->KeyOf(d.DataClasses->At(i - 1)),
                                     d.DataClasses->KeyOf(d.DataClasses->At(i))), 0);
}

TEST_F(ClassDictionaryTest, StoredDefinitionsAndFormsAreMergedAndBound) {
  write(dir.path(), storedDictionary());
  // A folder already ending in a slash is kept as it is and not given a second one.
  tClassDictionary d(dir.path() + u'/', false);
  EXPECT_EQ(d.GetDirectory(), dir.path() + u'/');

  tClassInfo* user = d.GetClassInfo(kUserClass);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Added, 1);
  EXPECT_EQ(user->FindFieldByName(QStringLiteral("Frei"))->FieldNr, 1);
  ASSERT_NE(d.GetClassInfo(kAuftrag), nullptr);
  EXPECT_NE(d.GetClassInfo(kAuftrag)->FindFieldByID(MakeFieldID(kAuftrag, 40000)), nullptr);

  ASSERT_EQ(d.FormularClasses->Count(), 2);
  tFormularClass* form = d.FormularClasses->FindClass(kAuftrag);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassID, kAuftrag);
  ASSERT_EQ(form->Count(), 1);
  // The owner link is set after loading, because the stream holds no pointer back.
  EXPECT_EQ(form->TypeAt(0)->Owner, form);  // linked after loading
  EXPECT_EQ(d.FormularClasses->FindClass(kLeer), nullptr);
}

TEST_F(ClassDictionaryTest, EmptyDirectoryMeansTheProgramFolder) {
  const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/brelox.ddd");
  // The file must be missing from the program folder, or the open would succeed and the expected
  // error 2 would not be raised.
  ASSERT_FALSE(QFile::exists(expected));
  EXPECT_EQ(messageOf([] { tClassDictionary d(QString(), false); }),
            QStringLiteral("Fehler (2) beim Öffnen der Datenbeschreibungsdatei \"%1\".").arg(expected));
}

TEST_F(ClassDictionaryTest, FailedReloadKeepsEverything) {
  write(dir.path(), storedDictionary());
  tClassDictionary d(dir.path(), false);
  tClassInfoList* infos = d.ClassInfos.get();
  tDataClassList* classes = d.DataClasses.get();
  tFormularClassList* forms = d.FormularClasses.get();
  const QString other = dir.path() + QStringLiteral("/leer");
  ASSERT_TRUE(QDir().mkpath(other));

  // The folder exists but has no brelox.ddd, so the open fails before anything of the current
  // dictionary is replaced.
  EXPECT_EQ(messageOf([&] { d.ReadDictionaryFile(other); }),
            QStringLiteral("Fehler (2) beim Öffnen der Datenbeschreibungsdatei \"%1\".").arg(file(other)));
  EXPECT_EQ(d.GetDirectory(), dir.path() + u'/');
  EXPECT_EQ(d.ClassInfos.get(), infos);
  EXPECT_EQ(d.DataClasses.get(), classes);
  EXPECT_EQ(d.FormularClasses.get(), forms);
  EXPECT_EQ(forms->Count(), 2);

  // A damaged file (an unknown class id in the form list) fails the load the same way.
  B bad;
  // An empty list header followed by a form list of one class whose id 49999 is not registered, so
  // loading fails with a negative code.
  bad.u16(0).u16(5).u16(5).u8(0).u16(1).u16(5).u16(5).u16(49999);
  write(other, bad.b);
  EXPECT_TRUE(messageOf([&] { d.ReadDictionaryFile(other); })
                  .startsWith(QStringLiteral("Fehler (-")));
  EXPECT_EQ(d.GetDirectory(), dir.path() + u'/');
  EXPECT_EQ(d.ClassInfos.get(), infos);

  // A successful reload replaces the lists.
  write(other, {});
  // The new file is empty: the stored user class disappears, and the registered classes come back
  // from the registry.
  d.ReadDictionaryFile(other);
  EXPECT_EQ(d.GetDirectory(), other + u'/');
  EXPECT_EQ(d.FormularClasses->Count(), 0);
  EXPECT_EQ(d.GetClassInfo(kUserClass), nullptr);
  ASSERT_NE(d.GetClassInfo(kAuftrag), nullptr);
}

TEST_F(ClassDictionaryTest, WritableCreatesTheFileAndKeepsOtherWritersOut) {
  {
    tClassDictionary d(dir.path(), true);
    ASSERT_TRUE(QFile::exists(file(dir.path())));
    // A writable dictionary creates the missing file with length 0.
    EXPECT_EQ(QFileInfo(file(dir.path())).size(), 0);
    EXPECT_NE(d.DictionaryFile, nullptr);
    EXPECT_NE(d.GetClassInfo(kAuftrag), nullptr);

    EXPECT_EQ(messageOf([&] { tClassDictionary second(dir.path(), true); }),
              QStringLiteral("Die Datenbeschreibungsdatei \"%1\" wird bereits bearbeitet. Der Zugriff "
                             "auf die Datei wurde verweigert.").arg(file(dir.path())));
    // Readers are not kept out, and the holder may reload its own file.
    tClassDictionary reader(dir.path(), false);
    EXPECT_NE(reader.GetClassInfo(kAuftrag), nullptr);
    // The holder may reload its own file and keeps the handle, so a second writer is still refused
    // afterwards.
    d.ReadDictionaryFile(dir.path());
    EXPECT_NE(d.DictionaryFile, nullptr);
    EXPECT_TRUE(messageOf([&] { tClassDictionary second(dir.path(), true); })
                    .endsWith(QStringLiteral("wird bereits bearbeitet. Der Zugriff auf die Datei wurde verweigert.")));
  }
  // Released with the dictionary, written back unchanged.
  tClassDictionary again(dir.path(), true);
  EXPECT_EQ(QFileInfo(file(dir.path())).size(), 0);

  const QString missing = dir.path() + QStringLiteral("/fehlt/nicht");
  // The folder does not exist, so creating the file fails and the message carries the negative
  // code between its fixed parts.
  const QString msg = messageOf([&] { tClassDictionary d(missing, true); });
  EXPECT_TRUE(msg.startsWith(QStringLiteral("Fehler(-"))) << msg.toStdString();
  EXPECT_TRUE(msg.endsWith(QStringLiteral(") beim Erzeugen der Datenbeschreibungsdatei!"))) << msg.toStdString();
}

TEST_F(ClassDictionaryTest, AccessDenied) {
  testsupport::WithoutRootFileRights asAnyUser;
  write(dir.path(), {});
  // With every permission removed, even a read-only open is refused, and the access-denied text is
  // given instead of the error-code text.
  QFile::setPermissions(file(dir.path()), QFileDevice::Permissions());
  EXPECT_EQ(messageOf([&] { tClassDictionary d(dir.path(), false); }),
            QStringLiteral("Der Zugriff auf die Datenbeschreibungsdatei \"%1\" wurde verweigert. Ggf. muss "
                           "der Schreibschutz für diese Datei entfernt werden.").arg(file(dir.path())));
  // Permissions are restored afterwards; an EXPECT failure does not return early, so this line
  // always runs.
  QFile::setPermissions(file(dir.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ClassDictionaryTest, GlobalDictionaryAnswersTheClassLookUp) {
  write(dir.path(), {});
  // Nothing is installed yet, so the look-up interface has no target.
  EXPECT_EQ(ClassDictionaryAccess(), nullptr);
  SetClassDictionary(std::make_unique<tClassDictionary>(dir.path(), false));
  ASSERT_NE(ClassDictionary, nullptr);
  ASSERT_NE(ClassDictionaryAccess(), nullptr);
  // The look-up interface answers with the same pointer the dictionary returns itself.
  EXPECT_EQ(ClassDictionaryAccess()->FindClassInfo(kAuftrag), ClassDictionary->GetClassInfo(kAuftrag));
  FreeClassDictionary();
  EXPECT_EQ(ClassDictionary, nullptr);
  EXPECT_EQ(ClassDictionaryAccess(), nullptr);
}

TEST_F(ClassDictionaryTest, MasterDataFolderDecidesWhetherADictionaryExists) {
  const QString other = dir.path() + QStringLiteral("/ohne");
  ASSERT_TRUE(QDir().mkpath(other));
  // A folder without brelox.ddd leaves no global dictionary at all, and this is not treated as an
  // error.
  UpdateClassDictionaryFor(other, false);
  EXPECT_EQ(ClassDictionary, nullptr);

  write(dir.path(), {});
  UpdateClassDictionaryFor(dir.path(), false);
  ASSERT_NE(ClassDictionary, nullptr);
  tClassDictionary* first = ClassDictionary;
  EXPECT_EQ(ClassDictionary->GetDirectory(), dir.path() + u'/');

  write(dir.path(), storedDictionary());
  // The same folder again reloads the existing object, so pointers already taken to it stay valid
  // while the stored user class appears.
  UpdateClassDictionaryFor(dir.path(), false);  // reloaded in place
  EXPECT_EQ(ClassDictionary, first);
  EXPECT_NE(ClassDictionary->GetClassInfo(kUserClass), nullptr);

  UpdateClassDictionaryFor(other, false);
  EXPECT_EQ(ClassDictionary, nullptr);
  EXPECT_EQ(ClassDictionaryAccess(), nullptr);
}

TEST_F(ClassDictionaryTest, ClassInfoListIsRegistered) {
  const tStreamRegistration* rec = FindStreamClass(kClassInfoListClassID, true);
  ASSERT_NE(rec, nullptr);
  // The registration can load an object from a null stream, and that object is a tClassInfoList.
  EXPECT_NE(dynamic_cast<tClassInfoList*>(rec->Load(nullptr).get()), nullptr);
}

}  // namespace
