// The record-manager file layer: creation, status messages, BOF/EOF, positions,
// statistics and process-wide nested transactions.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

#include "dataengine/btrievedatei.h"
#include "dataengine/fieldddfdb.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"
#include "rmfixture.h"

namespace rm = platform::recordmanager;

namespace {

// A test file: records of 12 bytes, key 0 a unique 4-byte number at offset 0, key 1 a
// 4-byte number with duplicates at offset 4.
class tTestDatei : public tBtrieveDatei {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override { return KeyNo <= 1 ? 4 : 0; }
  uint16_t GetRecordLength() const override { return 12; }
  void CreateFile() override {
    std::vector<uint8_t> fileDef(48, 0);
    fileDef[0] = 12;
    fileDef[3] = 4;  // 1024
    fileDef[4] = 2;
    auto seg = [&](int i, uint8_t pos, uint16_t flags) {
      fileDef[16 + 16 * i] = pos;
      fileDef[18 + 16 * i] = 4;
      fileDef[20 + 16 * i] = static_cast<uint8_t>(flags);
      fileDef[21 + 16 * i] = static_cast<uint8_t>(flags >> 8);
      fileDef[26 + 16 * i] = rm::ktInteger;
    };
    seg(0, 1, rm::kfExtendedType | rm::kfModifiable);
    seg(1, 5, rm::kfExtendedType | rm::kfModifiable | rm::kfDuplicates);
    QByteArray name = EncodedFileName();
    uint16_t len = static_cast<uint16_t>(fileDef.size());
    Execute(14, fileDef.data(), len, name.data(), -1);
    CheckStatus();
  }

  void Insert(int32_t id, int32_t group) {
    int32_t rec[3] = {id, group, 0};
    std::memcpy(RecordBuffer.data(), rec, 12);
    uint16_t len = 12;
    Execute(2, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
    CheckStatus();
  }
  // A get by key; the id of the record read, or 0 when none was read.
  int32_t Get(uint16_t op, int32_t key = 0) {
    std::memcpy(KeyBuffer.data(), &key, 4);
    uint16_t len = 12;
    Execute(op, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
    CheckStatus();
    if (Status != 0) return 0;
    int32_t id;
    std::memcpy(&id, RecordBuffer.data(), 4);
    return id;
  }

 protected:
  friend class tBtrieveDatei;
  tTestDatei(const QString& name, int8_t mode) : tBtrieveDatei(name, mode) {}
};

class BtrieveDatei : public RecordManagerFixture {
 protected:
  void TearDown() override {
    while (tBtrieveDatei::GetTransactionDepth() > 0) file->AbortTransaction();
    file.reset();
    RecordManagerFixture::TearDown();
  }
  std::unique_ptr<tTestDatei> Open(const QString& name, int8_t mode = 0) {
    return tBtrieveDatei::Make<tTestDatei>(name, mode);
  }
  std::unique_ptr<tTestDatei> file;
};

QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EBtrieveException& e) {
    return e.Message();
  } catch (const Exception& e) {
    return QStringLiteral("other: ") + e.Message();
  }
  return QStringLiteral("no exception");
}

}  // namespace

TEST_F(BtrieveDatei, MissingFileIsCreatedThenOpened) {
  file = Open(Path("neu.dat"));
  EXPECT_TRUE(QFile::exists(Path("neu.dat")));
  EXPECT_EQ(ops, (std::vector<uint16_t>{14, 0}));
  EXPECT_EQ(file->GetRecordCount(0), 0u);
  EXPECT_TRUE(file->IsEmpty(0));
  file->Insert(1, 10);
  file->Insert(2, 10);
  file->Insert(3, 20);
  EXPECT_EQ(file->GetRecordCount(0), 3u);
  EXPECT_EQ(file->GetRecordCount(1), 2u);  // different values of key 1
  EXPECT_EQ(file->GetRecordCount(7), 0u);
  // Opening again does not create it anew.
  ops.clear();
  auto second = Open(Path("neu.dat"));
  EXPECT_EQ(ops, (std::vector<uint16_t>{0}));
  EXPECT_EQ(second->GetRecordCount(0), 3u);
}

TEST_F(BtrieveDatei, StatusMessagesAsTheyAreShown) {
  file = Open(Path("f.dat"));
  file->Insert(1, 10);
  file->Insert(2, 10);
  EXPECT_EQ(MessageOf([&] { file->Insert(2, 30); }),
            QStringLiteral("Fehler 5 (Doppelter Schlüsselwert) bei Operation 2 (Insert)."));
  EXPECT_EQ(MessageOf([&] { file->Get(9, 3); }),
            QStringLiteral("Fehler 9 (Dateiende erreicht) bei Operation 9 (Get greater equal)."));
  EXPECT_EQ(MessageOf([&] { file->Get(5, 3); }),
            QStringLiteral("Fehler 4 (Schlüssel nicht gefunden) bei Operation 5 (Get equal)."));
  EXPECT_EQ(MessageOf([&] { file->Get(10, 1); }), QStringLiteral("Fehler 9 (Dateiende erreicht) bei Operation 10 ()."));
  // A key whose length is 0 raises before anything reaches the record manager.
  ops.clear();
  EXPECT_EQ(MessageOf([&] { file->SetKeyNumber(5); }),
            QStringLiteral("other: Ein Index mit der Nummer 5 existiert nicht."));
  EXPECT_TRUE(ops.empty());
  EXPECT_EQ(tBtrieveDatei::GetStatusText(44, 3), QStringLiteral("Datensatz ist in diesem Index (3) nicht vorhanden"));
}

TEST_F(BtrieveDatei, RefusedOpenNamesTheFileWithoutItsZero) {
  // A file that is not one of ours: status 30 has no text, so the parentheses stay empty.
  const QString name = Path("fremd.dat");
  QFile q(name);
  ASSERT_TRUE(q.open(QIODevice::WriteOnly));
  q.write("Fremde Daten");
  q.close();
  const QString msg = MessageOf([&] { Open(name); });
  EXPECT_EQ(msg, QStringLiteral("Fehler 30 () beim Öffnen der Datei %1.\rOrdner: \"%2\".").arg(name, dir.path()));
  EXPECT_FALSE(msg.contains(QChar(0)));
  ASSERT_TRUE(q.open(QIODevice::ReadOnly));
  EXPECT_EQ(q.readAll(), QByteArray("Fremde Daten"));
  // The field-definition file of old data is not created when missing.
  EXPECT_EQ(MessageOf([&] { tBtrieveDatei::Make<tFieldDDFDb>(QStringLiteral(" %1 ").arg(Path("FELDDEF.DDF")), 0); }),
            QStringLiteral("other: Die Datei %1 wurde nicht gefunden.Datenimport wird abgebrochen.").arg(Path("FELDDEF.DDF")));
}

// A server that cannot be reached: the box says the record manager is not active and then the
// server's own message, naming the server.
TEST_F(BtrieveDatei, AnUnreachableServerIsNamedInTheMessage) {
  const QString socket = Path("nosocket");
  ASSERT_TRUE(rm::SetServerFolder(dir.path(), QStringLiteral("host='%1' port=5999 dbname=stamm user=talu").arg(socket)));
  const QString msg = MessageOf([&] { Open(Path("kst.dat")); });
  const QString head = QStringLiteral("Fehler 20 (Btrieve ist nicht aktiv) beim Erzeugen der Datei %1.\r").arg(Path("kst.dat"));
  EXPECT_TRUE(msg.startsWith(head)) << msg.toStdString();
  EXPECT_TRUE(msg.contains(QStringLiteral("Der Datenbankserver %1:5999/stamm ist nicht erreichbar: ").arg(socket)))
      << msg.toStdString();
  EXPECT_TRUE(msg.contains(QStringLiteral("No such file or directory"))) << msg.toStdString();  // libpq's words
}

// A damaged file: the box of status 2 names the file and what is wrong on its own line.
TEST_F(BtrieveDatei, ADamagedFileIsNamedInTheMessage) {
  file = Open(Path("kaputt.dat"));
  file->Insert(1, 10);
  file.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path("kaputt.dat").toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE rm_records SET data=zeroblob(0)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  file = Open(Path("kaputt.dat"));
  EXPECT_EQ(MessageOf([&] { file->Get(12); }),
            QStringLiteral("Fehler 2 () bei Operation 12 ().\rDie Datei %1 ist beschädigt: Satz 1 ist 0 Bytes lang, die "
                           "Satzlänge der Datei ist 12.")
                .arg(Path("kaputt.dat")));
}

TEST_F(BtrieveDatei, BeginAndEndOfFileWithoutExceptions) {
  file = Open(Path("e.dat"));
  EXPECT_EQ(file->Get(12), 0);  // get first of an empty file
  EXPECT_TRUE(file->IsBOF());
  EXPECT_FALSE(file->IsEOF());
  EXPECT_EQ(file->Get(13), 0);  // get last
  EXPECT_TRUE(file->IsEOF());
  for (int32_t i = 1; i <= 3; ++i) file->Insert(i, 0);
  EXPECT_EQ(file->Get(12), 1);
  EXPECT_FALSE(file->IsBOF());
  EXPECT_EQ(file->Get(7), 0);  // previous before the first
  EXPECT_TRUE(file->IsBOF());
  EXPECT_EQ(file->Get(13), 3);
  EXPECT_EQ(file->Get(6), 0);  // next after the last
  EXPECT_TRUE(file->IsEOF());
  EXPECT_EQ(file->Get(8, 3), 0);  // greater than the last
  EXPECT_TRUE(file->IsEOF());
}

TEST_F(BtrieveDatei, SavedPositionIsRestoredForTheNextStep) {
  file = Open(Path("p.dat"));
  for (int32_t i = 1; i <= 4; ++i) file->Insert(i, 0);
  EXPECT_EQ(file->Get(5, 2), 2);
  file->SavePosition();
  EXPECT_TRUE(file->IsPositionValid());
  EXPECT_EQ(file->Get(13), 4);
  file->RestorePosition();
  EXPECT_EQ(file->Get(6), 3);
  // On key 1 (all values equal) the restored place is in key 1's order.
  file->SetKeyNumber(1);
  file->RestorePosition();
  EXPECT_EQ(file->Get(6), 3);
}

TEST_F(BtrieveDatei, NestedTransactionsIssueOneBeginAndOneEnd) {
  file = Open(Path("t.dat"));
  auto other = Open(Path("t2.dat"));
  ops.clear();
  EXPECT_EQ(file->BeginTransaction(true), 1);
  EXPECT_EQ(other->BeginTransaction(true), 2);  // the depth is the process's, not the file's
  file->Insert(1, 0);
  other->Insert(1, 0);
  EXPECT_EQ(other->EndTransaction(), 1);
  EXPECT_EQ(file->EndTransaction(), 0);
  EXPECT_EQ(file->EndTransaction(), 0);  // below 1: nothing
  EXPECT_EQ(ops, (std::vector<uint16_t>{1219, 2, 2, 20}));
  EXPECT_EQ(file->GetRecordCount(0), 1u);

  // Begin, begin, abort, end: one begin and one abort, no end; nothing stays.
  ops.clear();
  file->BeginTransaction(false);
  file->BeginTransaction(false);
  file->Insert(2, 0);
  EXPECT_EQ(file->AbortTransaction(), 1);
  EXPECT_TRUE(tBtrieveDatei::IsTransactionAborted());
  EXPECT_EQ(file->EndTransaction(), 0);
  EXPECT_EQ(ops, (std::vector<uint16_t>{1019, 2, 21}));
  EXPECT_EQ(file->GetRecordCount(0), 1u);
  EXPECT_EQ(MessageOf([&] { file->Get(5, 2); }),
            QStringLiteral("Fehler 4 (Schlüssel nicht gefunden) bei Operation 5 (Get equal)."));
}

// A commit that fails ends the record manager's transaction: the end raises with the real
// cause and leaves the depth to the caller's abort, which counts it down without an error.
TEST_F(BtrieveDatei, AFailedEndLeavesTheDepthToTheAbort) {
  file = Open(Path("t.dat"));
  auto other = Open(Path("t2.dat"));
  rm::SetCommitHook([](const std::string& path) -> int16_t {
    return QString::fromStdString(path).endsWith(QStringLiteral("t2.dat")) ? rm::stDiskFull : 0;
  });
  ops.clear();
  file->BeginTransaction(true);
  file->Insert(1, 0);
  other->Insert(1, 0);
  EXPECT_EQ(MessageOf([&] { file->EndTransaction(); }), QStringLiteral("Fehler 18 () bei Operation 20 ()."));
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 1);
  EXPECT_EQ(file->AbortTransaction(), 0);
  EXPECT_EQ(ops, (std::vector<uint16_t>{1219, 2, 2, 20, 21}));
  rm::SetCommitHook({});
  // The file written first was committed before the other's commit failed.
  EXPECT_EQ(file->GetRecordCount(0), 1u);
  EXPECT_EQ(other->GetRecordCount(0), 0u);
  // Transactions work as before: this one is undone whole.
  file->BeginTransaction(false);
  other->Insert(2, 0);
  EXPECT_EQ(file->AbortTransaction(), 0);
  EXPECT_EQ(other->GetRecordCount(0), 0u);
  // An abort the record manager refuses for another reason still counts down, then raises.
  file->BeginTransaction(false);
  SetBtrvEngineEntry([](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen, int8_t keyNum) {
    if (op == rm::opAbortTransaction) {
      CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
      return int16_t(rm::stIoError);
    }
    return CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
  });
  EXPECT_EQ(MessageOf([&] { file->AbortTransaction(); }), QStringLiteral("Fehler 2 () bei Operation 21 ()."));
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
}

TEST_F(BtrieveDatei, LongFileNamesAreNotCut) {
  QString sub = dir.path();
  for (int i = 0; i < 3; ++i) {
    sub += QStringLiteral("/Verzeichnis mit einem recht langen Namen für Stammdaten Nummer %1").arg(i);
    sub += QString(40, QChar(u'x'));
    ASSERT_TRUE(QDir().mkpath(sub));
  }
  const QString name = sub + QStringLiteral("/Stammdaten.dat");
  ASSERT_GT(name.size(), 300);
  file = Open(name);
  file->Insert(1, 0);
  EXPECT_TRUE(QFile::exists(name));
  EXPECT_EQ(file->GetFileName(), name);
}

TEST_F(BtrieveDatei, FieldDefinitionsAreReadByNumber) {
  // A field-definition file of 60-byte records under a 4-byte key (number, then 16 zero bits).
  std::vector<uint8_t> fileDef(32, 0);
  fileDef[0] = 60;
  fileDef[3] = 4;
  fileDef[4] = 1;
  fileDef[16] = 1;
  fileDef[18] = 4;
  fileDef[20] = rm::kfBinary;
  const QString name = Path("FELDDEF.DDF");
  QByteArray n = QFile::encodeName(name);
  uint8_t pb[128] = {};
  uint32_t len = static_cast<uint32_t>(fileDef.size());
  ASSERT_EQ(rm::Call(rm::opCreate, pb, fileDef.data(), &len, n.data(), 255, 0), 0);
  ASSERT_EQ(rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0), 0);
  std::vector<uint8_t> rec(60, 0);
  rec[0] = 7;
  std::memcpy(rec.data() + 4, "Feldname", 8);
  uint8_t key[4];
  len = 60;
  ASSERT_EQ(rm::Call(rm::opInsert, pb, rec.data(), &len, key, 255, 0), 0);
  auto ddf = tBtrieveDatei::Make<tFieldDDFDb>(name, 0);
  ddf->ReadFieldDef(7);
  EXPECT_EQ(std::vector<uint8_t>(ddf->GetRecordBuffer(), ddf->GetRecordBuffer() + 60), rec);
  ddf->ReadFieldDef(8);  // missing: the buffer is zero-filled, nothing raised
  EXPECT_EQ(ddf->GetStatus(), 4);
  EXPECT_EQ(std::vector<uint8_t>(ddf->GetRecordBuffer(), ddf->GetRecordBuffer() + 60), std::vector<uint8_t>(60, 0));
}
