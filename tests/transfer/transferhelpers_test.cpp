// Request exchange, file reception and the block-size routines against the simulated device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "platform/safefile.h"
#include "transfer/systemfile.h"
#include "transfer/transferhelpers.h"
#include "transfer/ui/transfersizecombo.h"
#include "transferfixture.h"

namespace te = transfererror;
using D = DeviceSimulator;

namespace {

// The reason a write meets on a full disk.
const QString kDiskFull = QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz frei.");

// Builds the 45-byte header the device sends: total, block size, six zero bytes, a length byte, up
// to 30 name bytes, zero fill. For "TEST0001.KWS": 4 + 4 + 6 + 1 + 12 = 27 bytes plus 18 zeros. A
// given lengthByte can claim more than the name holds.
QByteArray fileHeader(int32_t total, int32_t blockSize, const QByteArray& name, int lengthByte = -1) {
  QByteArray h = D::U32(uint32_t(total)) + D::U32(uint32_t(blockSize)) + QByteArray(6, '\0');
  h += char(lengthByte < 0 ? name.size() : lengthByte);
  h += name.left(30);
  h += QByteArray(45 - h.size(), '\0');
  return h;
}

// Reproducible bytes that run through every value, so misplaced blocks change the content.
QByteArray sample(int n) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char((i * 13 + 5) & 0xFF);
  return b;
}

tRequestBlock answerBlock(uint16_t code, uint16_t value) {
  tRequestBlock a;
  a.SetCode(code);
  a.SetValue(value);
  return a;
}

// The block's first 64 bytes, as they go on the wire.
QByteArray bytesOf(const tRequestBlock& b) { return QByteArray(reinterpret_cast<const char*>(b.Bytes.data()), 64); }

// Records what the progress hook reports.
struct ProgressLog {
  ProgressLog() {
    SetProgressHook([this](QObject*, int p) { percents.push_back(p); }, nullptr);
  }
  ~ProgressLog() { ClearProgressHook(); }
  std::vector<int> percents;
};

class HelperTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // Without the handshake the device's CTS is still raised, so the port is not held back.
    port->UseHandshake = false;  // the new protocol
    sim.SetCTS(true);
  }
};

}  // namespace

TEST_F(HelperTest, RequestFillsTheBlockSizeOnlyWhenZero) {
  struct Case { uint16_t asked; uint16_t programWide; uint16_t onWire; };
  // Zero takes the program-wide size; any other asked size goes on the wire unchanged.
  for (const Case c : {Case{0, 4090, 4090}, Case{2048, 4090, 2048}, Case{0, 1024, 1024}}) {
    SetReceiveBlockSize(c.programWide);
    tRequestBlock req;
    req.SetCode(256);
    req.SetValue(513);
    req.SetBlockSize(c.asked);
    tRequestBlock answer;
    QByteArray wire;
    sim.Run([&](D& d) {
      wire = d.ReceiveBlock();
      d.SendBlock(bytesOf(answerBlock(256, 512)));
    });
    EXPECT_EQ(Request(port.get(), req, answer), 0);
    EXPECT_EQ(sim.Join(), QString());
    ASSERT_EQ(wire.size(), 64);
    EXPECT_EQ(testsupport::hex(wire.left(8)),
              testsupport::hex(D::U16(256) + D::U16(513) + D::U16(c.onWire) + QByteArray(2, '\0')));
    // Past code, value and block size, the rest of the 64-byte request is zero.
    EXPECT_EQ(wire.mid(6), QByteArray(58, '\0'));
    EXPECT_EQ(answer.Value(), 512);
  }
  // The program-wide size is global, so it is restored for the tests that follow.
  SetReceiveBlockSize(kDefaultTransferBlockSize);
}

TEST_F(HelperTest, ExchangeAcknowledgesTheAnswerWithOk) {
  QByteArray ok;
  sim.Run([&](D& d) {
    d.ReceiveBlock();
    d.SendBlock(bytesOf(answerBlock(256, 513)));
    ok = d.ReceiveBlock();
  });
  uint16_t code = 256, value = 513;
  // code and value are passed in and out. A matching answer is followed by "OK" to the device.
  EXPECT_EQ(Exchange(port.get(), code, value), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(ok, QByteArray("OK"));
  EXPECT_EQ(code, 256);
  EXPECT_EQ(value, 513);
}

TEST_F(HelperTest, ForeignAnswerCodeGivesTwentyWithoutOkButHandsTheAnswerBack) {
  QByteArray after;
  sim.Run([&](D& d) {
    d.ReceiveBlock();
    d.SendBlock(bytesOf(answerBlock(300, 0x8400)));
    // Waits 100 ms to prove no "OK" follows a foreign answer.
    after = d.ReadFor(100);
  });
  uint16_t code = 256, value = 513;
  EXPECT_EQ(Exchange(port.get(), code, value), te::WrongAnswer);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_TRUE(after.isEmpty());
  // The foreign answer's code and value are still handed back to the caller.
  EXPECT_EQ(code, 300);
  EXPECT_EQ(value, 0x8400);
}

TEST_F(HelperTest, ReceiveFileAssemblesTheAnnouncedTotal) {
  // Full blocks, and blocks shorter than asked: the loop runs until the total has arrived.
  struct Case { int total; int blockSize; int deviceBlock; };
  // With 1000-byte device blocks, 10 blocks arrive where 3 were announced (4090 + 4090 + 1820).
  // The loop counts bytes, not blocks.
  for (const Case c : {Case{10000, 4090, 4090}, Case{10000, 4090, 1000}}) {
    SCOPED_TRACE(c.deviceBlock);
    const QByteArray data = sample(c.total);
    sim.Run([&](D& d) {
      d.SendBlock(fileHeader(c.total, c.blockSize, "TEST0001.KWS"));
      for (int pos = 0; pos < c.total; pos += c.deviceBlock) d.SendBlock(data.mid(pos, c.deviceBlock));
    });
    ProgressLog progress;
    std::unique_ptr<tTVMemoryStream> stream;
    tFileHeader header;
    EXPECT_EQ(ReceiveObjectFile(port.get(), stream, header), 0);
    EXPECT_EQ(sim.Join(), QString());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Data(), data);
    // The new stream is rewound to the start so the caller can read it at once.
    EXPECT_EQ(stream->GetPosition(), 0);
    EXPECT_EQ(header.TotalLength, c.total);
    EXPECT_EQ(header.BlockSize, c.blockSize);
    EXPECT_EQ(header.FileName, QStringLiteral("TEST0001.KWS"));
    // Progress runs from 0 to 100 without going back.
    ASSERT_GE(progress.percents.size(), 3u);
    EXPECT_EQ(progress.percents.front(), 0);
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
  }
}

TEST_F(HelperTest, ReceiveFileAppendsToTheCallersStreamAndReturnsToItsPosition) {
  auto stream = std::make_unique<tTVMemoryStream>();
  stream->Write("abc", 3);
  sim.Run([&](D& d) {
    d.SendBlock(fileHeader(4, 4090, "X"));
    d.SendBlock("1234");
  });
  tFileHeader header;
  EXPECT_EQ(ReceiveFile(port.get(), stream, header), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(stream->Data(), QByteArray("abc1234"));
  // New data follow the existing 3 bytes, and the position returns to where they begin.
  EXPECT_EQ(stream->GetPosition(), 3);
}

TEST_F(HelperTest, HeaderValuesFromTheDeviceAreChecked) {
  struct Case { int32_t total; int32_t blockSize; int result; };
  const Case cases[] = {
      {0, 4090, 0},                   // nothing follows: an empty stream
      {100, 0, te::BadBlockSize},     // no block can carry data
      {-5, 4090, te::BadTransfer},    // a negative total
      {100000, 70000, te::BadTransfer},  // a block size no 16-bit block can carry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    sim.Run([&](D& d) { d.SendBlock(fileHeader(c.total, c.blockSize, "A.KWS")); });
    ProgressLog progress;
    std::unique_ptr<tTVMemoryStream> stream;
    tFileHeader header;
    EXPECT_EQ(ReceiveFile(port.get(), stream, header), c.result);
    EXPECT_EQ(sim.Join(), QString());
    // A stream exists even when the header is refused, and it stays empty.
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Size, 0);
    if (c.result == 0) {
      // A total of zero still reports 0 then 100 twice.
      EXPECT_EQ(progress.percents, (std::vector<int>{0, 100, 100}));
    }
  }
}

TEST_F(HelperTest, DeviceStoppingAfterTheFirstBlockLeavesAnIncompleteStreamAndAnError) {
  sim.Run([&](D& d) {
    // 8000 are announced but only 4000 come, so the receive waits for more and times out.
    d.SendBlock(fileHeader(8000, 4000, "A.KWS"));
    d.SendBlock(sample(4000));
  });
  ProgressLog progress;
  std::unique_ptr<tTVMemoryStream> stream;
  tFileHeader header;
  EXPECT_EQ(ReceiveFile(port.get(), stream, header), te::ReadTimeout);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(stream->Size, 4000);
  // Progress ends at 100 even though the file is incomplete, so 100 does not mean success.
  EXPECT_EQ(progress.percents.back(), 100);
}

TEST(FileHeader, DeviceFileNamesAreCutToThirtyCharactersAndLoseTheirFolders) {
  struct Case { QByteArray name; int lengthByte; const char* expected; };
  const Case cases[] = {
      {"STUDIE01.KWS", -1, "STUDIE01.KWS"},
      {"..\\..\\WINDOWS\\evil.KWS", -1, "evil.KWS"},
      {"/etc/passwd", -1, "passwd"},
      {"C:x.KWS", -1, "x.KWS"},
      {"..", -1, ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 200, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
  };
  for (const Case& c : cases) {
    // Folders given by \, / or a drive colon are removed; ".." leaves an empty name. A length byte
    // of 200 yields only the 30 name bytes the header holds.
    const tFileHeader h = tFileHeader::FromBytes(fileHeader(10, 20, c.name, c.lengthByte));
    EXPECT_EQ(h.FileName, QString::fromLatin1(c.expected)) << c.name.constData();
    EXPECT_EQ(h.TotalLength, 10);
    EXPECT_EQ(h.BlockSize, 20);
  }
}

TEST_F(HelperTest, OtherMessageCodesReceiveNoSystemFile) {
  // Only message value 0x8400 (no owner) and 0x8200 (with owner) lead to a receive in these tests.
  // Other values return 0 and leave the buffer untouched, as does a null port.
  EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8300, nullptr), 0);
  EXPECT_EQ(ReceiveSystemFile(nullptr, 256, 0x8400, nullptr), 0);
  EXPECT_EQ(port->InBuffUsed(), 0);
}

TEST_F(HelperTest, SystemFileWithoutOwnerIsSavedAsSaveAreaInTheCurrentFolder) {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  // Without an owner the file lands in the current folder, so the test switches to a temporary
  // folder and restores it right after the call.
  QDir::setCurrent(dir.path());
  sim.Run([&](D& d) {
    d.SendBlock(fileHeader(5, 4090, "SYS"));
    d.SendBlock("12345");
  });
  EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8400, nullptr), 0);
  QDir::setCurrent(old);
  EXPECT_EQ(sim.Join(), QString());
  QFile f(dir.filePath(QStringLiteral("SaveArea.DSD")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("12345"));
}

// A file of that name in another case (copied from another system) is written over, not
// doubled.
TEST_F(HelperTest, SystemFileWithoutOwnerWritesOverTheFileInAnyCase) {
  // A file that already differs only in case sits in the folder before the receive.
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  {
    QFile alt(dir.filePath(QStringLiteral("SAVEAREA.DSD")));
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt");
  }
  sim.Run([&](D& d) {
    d.SendBlock(fileHeader(5, 4090, "SYS"));
    d.SendBlock("12345");
  });
  EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8400, nullptr), 0);
  QDir::setCurrent(old);
  EXPECT_EQ(sim.Join(), QString());
  // Still one file, with its old spelling and the new content.
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("SAVEAREA.DSD")});
  QFile f(dir.filePath(QStringLiteral("SAVEAREA.DSD")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("12345"));
}

TEST_F(HelperTest, SystemFileReceivedInPartIsNotSaved) {
  struct Case { const char* what; int32_t total; int32_t blockSize; int sent; int result; };
  const Case cases[] = {
      {"negative total", -5, 4090, 0, te::BadTransfer},
      {"block size of zero", 100, 0, 0, te::BadBlockSize},
      {"device stops after the first block", 8000, 4000, 4000, te::ReadTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    sim.Run([&](D& d) {
      d.SendBlock(fileHeader(c.total, c.blockSize, "SYS"));
      // The third case sends one block of the two the header announces.
      if (c.sent > 0) d.SendBlock(sample(c.sent));
    });
    EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8400, nullptr), c.result);
    QDir::setCurrent(old);
    EXPECT_EQ(sim.Join(), QString());
    // No partial receive may leave a file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("SaveArea.DSD"))));
  }
}

TEST_F(HelperTest, SystemFileSaveDialogComesBackAfterRetry) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("kept.DSD"));
  sim.Run([&](D& d) {
    d.SendBlock(fileHeader(3, 4090, "SYS"));
    d.SendBlock("abc");
  });
  auto& presenter = testsupport::presenter();
  presenter.clear();
  // Answers the retry question that follows the cancelled first dialog.
  presenter.enqueue(platform::mrRetry);
  int dialogs = 0;
  QString proposed;
  QTimer driver;
  // Polls every 5 ms for the modal file dialog. The first is cancelled and its proposed name
  // recorded; the second gets the target typed in and is accepted through its accept slot.
  QObject::connect(&driver, &QTimer::timeout, [&]() {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    if (++dialogs == 1) {
      proposed = dlg->selectedFiles().value(0);
      dlg->reject();  // cancelled: the retry question follows
    } else {
      // Type the name into the dialog's name field, as a user would.
      auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(edit);
      edit->setText(target);
      QMetaObject::invokeMethod(dlg, "accept");
    }
  });
  driver.start(5);
  // A 30 s guard that closes a modal window left open so the test cannot hang.
  QTimer safety;  // ends with the test, so it can never close a dialog of a later one
  safety.setSingleShot(true);
  safety.callOnTimeout([] {
    if (auto* w = QApplication::activeModalWidget()) w->close();
  });
  safety.start(30000);
  QWidget owner;
  EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8200, &owner), 0);
  driver.stop();
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(dialogs, 2);
  // The first dialog proposes SaveArea.DSD.
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("SaveArea.DSD"))) << proposed.toStdString();
  // Only the retry question is presented; the file dialogs do not go through the presenter.
  ASSERT_EQ(presenter.shown().size(), 1u);
  EXPECT_EQ(presenter.shown()[0].title, QStringLiteral("Gerätesystemdatei empfangen"));
  EXPECT_EQ(presenter.shown()[0].text,
            QStringLiteral("Gerätesystemdateien sollten gespeichert werden ! Vorgang wiederholen ?"));
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("abc"));
}

TEST_F(HelperTest, AFailedSaveOfASystemFileIsReportedAndTheDataKeptForARetry) {
  // Without an owner: the save message, then the retry question; Retry saves again, Cancel
  // gives up and leaves the old file.
  struct Case { const char* what; int answer; QByteArray expected; };
  const Case cases[] = {{"retried", platform::mrRetry, "12345"}, {"given up", platform::mrCancel, "alt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SaveArea.DSD"));
    // The old file exists before the receive, so a failed save must keep it intact.
    ASSERT_EQ(platform::WriteFileSafely(path, "alt"), 0);
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    sim.Run([&](D& d) {
      d.SendBlock(fileHeader(5, 4090, "SYS"));
      d.SendBlock("12345");
    });
    auto& presenter = testsupport::presenter();
    presenter.clear();
    // The first queued answer closes the error message; the second answers the retry question.
    presenter.enqueue(platform::mrOk);  // the error box
    presenter.enqueue(c.answer);
    {
      // The fault applies only within this block.
      platform::safefiletest::Scope full(platform::safefiletest::Faults{1, false, 0});  // only the first write
      EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8400, nullptr), 0);
    }
    QDir::setCurrent(old);
    EXPECT_EQ(sim.Join(), QString());
    EXPECT_EQ(presenter.texts(),
              (QStringList{QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\r%2").arg(path, kDiskFull),
                           QStringLiteral("Gerätesystemdateien sollten gespeichert werden ! Vorgang wiederholen ?")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Retry writes the new data; Cancel keeps "alt". In both cases no temporary file remains.
    EXPECT_EQ(f.readAll(), c.expected);
    EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("SaveArea.DSD")});
  }
}

TEST_F(HelperTest, AFailedSaveOfASystemFileShowsTheSaveDialogAgain) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("kept.DSD"));
  sim.Run([&](D& d) {
    d.SendBlock(fileHeader(3, 4090, "SYS"));
    d.SendBlock("abc");
  });
  auto& presenter = testsupport::presenter();
  presenter.clear();
  int dialogs = 0;
  QTimer driver;
  // Every dialog gets the target and is accepted, so the second one only appears because the first
  // save failed.
  QObject::connect(&driver, &QTimer::timeout, [&]() {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    ++dialogs;
    auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(edit);
    edit->setText(target);
    QMetaObject::invokeMethod(dlg, "accept");
  });
  driver.start(5);
  QTimer safety;  // ends with the test, so it can never close a dialog of a later one
  safety.setSingleShot(true);
  safety.callOnTimeout([] {
    if (auto* w = QApplication::activeModalWidget()) w->close();
  });
  safety.start(30000);
  QWidget owner;
  {
    platform::safefiletest::Scope full(platform::safefiletest::Faults{1, false, 0});  // only the first write
    EXPECT_EQ(ReceiveSystemFile(port.get(), 256, 0x8200, &owner), 0);
  }
  driver.stop();
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(dialogs, 2);
  // With an owner, a failed save shows only the error message and then the save dialog again, with
  // no retry question.
  EXPECT_EQ(presenter.texts(),
            QStringList{QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\r%2").arg(target, kDiskFull)});
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("abc"));
}

TEST(ProgressHook, InstallsOnlyWhenNoneIsInstalled) {
  EXPECT_TRUE(SetProgressHook([](QObject*, int) {}, nullptr));
  // A second hook is refused while one is installed; it becomes possible again after clearing.
  EXPECT_FALSE(SetProgressHook([](QObject*, int) {}, nullptr));
  ClearProgressHook();
  EXPECT_TRUE(SetProgressHook([](QObject*, int) {}, nullptr));
  ClearProgressHook();
}

TEST(TransferSizeCombo, FillGetAndSet) {
  QComboBox box;
  FillCBoxTransferSize(&box);
  ASSERT_EQ(box.count(), 5);
  EXPECT_EQ(box.itemText(0), QStringLiteral("4090 Byte"));
  EXPECT_EQ(box.itemText(4), QStringLiteral("256 Byte"));
  // With nothing selected the box reads as 4090, the first entry.
  box.setCurrentIndex(-1);
  EXPECT_EQ(GetCBoxTransferSize(&box), 4090);
  SetCBoxTransferSize(&box, 512);
  EXPECT_EQ(box.currentText(), QStringLiteral("512 Byte"));
  EXPECT_EQ(GetCBoxTransferSize(&box), 512);
  SetCBoxTransferSize(&box, 333);
  // A size not in the list selects the first entry.
  EXPECT_EQ(box.currentIndex(), 0);
  try {
    // A null box throws EDevException from every one of the three calls.
    SetCBoxTransferSize(nullptr, 512);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Aufklapplisteninstanz.")));
  }
  EXPECT_THROW(FillCBoxTransferSize(nullptr), EDevException);
  EXPECT_THROW(GetCBoxTransferSize(nullptr), EDevException);
}
