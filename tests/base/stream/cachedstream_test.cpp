#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>

#include "base/stream/cachedstream.h"
#include "base/collections/collectiontestsupport.h"
#include "common/testsupport.h"
#include "platform/safefile.h"

using namespace collectiontest;
using testsupport::fromHex;
using testsupport::hex;

namespace {

namespace frame = cachedstreamframe;

QByteArray Marker() {
  return QByteArray(reinterpret_cast<const char*>(frame::kChecksumMarker.data()), 8);
}
QByteArray ExtMarker() {
  return QByteArray(reinterpret_cast<const char*>(frame::kExtChecksumMarker.data()), 8);
}
QByteArray LE64(int64_t v) {
  QByteArray b(8, '\0');
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
  return b;
}
// The trailer written out from the layout: checksum, the two check values.
QByteArray Trailer(int64_t checksum) {
  return LE64(checksum) + LE64(static_cast<int64_t>(frame::kCheckValue1)) +
         LE64(static_cast<int64_t>(frame::kCheckValue2));
}
int64_t Sum(const QByteArray& d) {
  return tCachedStream::CalcChecksum(reinterpret_cast<const uint8_t*>(d.constData()), d.size());
}
QByteArray Framed(const QByteArray& data) { return Marker() + data + Trailer(Sum(data)); }

class CachedStreamTest : public ::testing::Test {
 protected:
  QString Path(const char* name = "f.bin") const { return dir.filePath(QString::fromLatin1(name)); }
  void WriteFile(const QString& path, const QByteArray& data) const {
    QFile::remove(path);  // a fresh file: truncating one may wait for the disk
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QByteArray ReadFile(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
  }
  QTemporaryDir dir;
  Registry registry;
};

}  // namespace

TEST(CachedStreamChecksum, WordsAreSignedAndTheRestUnsigned) {
  struct Case {
    const char* data;
    int64_t sum;
  };
  const Case cases[] = {
      {"", 0},
      {"01 02 03", 6},
      {"FF FF FF FF", -1},
      {"FF FF FF FF 01", 0},
      {"00 00 00 80 FF", -2147483648LL + 255},
      {"01 00 00 00 02 00 00 00 FE", 3 + 254},
  };
  for (const Case& c : cases) EXPECT_EQ(Sum(fromHex(c.data)), c.sum) << c.data;
  // The sum wraps in 64 bits: 2^33 words of 0x7FFFFFFF cannot be tested directly, but the
  // arithmetic is unsigned underneath, so a large negative total is exact.
  QByteArray many;
  for (int i = 0; i < 1000; ++i) many += fromHex("00 00 00 80");
  EXPECT_EQ(Sum(many), -2147483648LL * 1000);
}

TEST_F(CachedStreamTest, FramedFilesAreCheckedAndShortOnesReadPlain) {
  // 34 bytes starting with the marker: too short for a frame, all of it is data.
  const QByteArray short34 = Marker() + QByteArray(26, 'x');
  WriteFile(Path(), short34);
  {
    tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
    EXPECT_EQ(s.GetStatus(), 0);
    EXPECT_EQ(s.Data(), short34);
  }
  // 35 bytes: three data bytes whose checksum is their sum.
  const QByteArray three = fromHex("10 20 30");
  ASSERT_EQ(Framed(three).size(), 35);
  EXPECT_EQ(Framed(three).mid(11, 8), LE64(0x60));
  WriteFile(Path(), Framed(three));
  {
    tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
    EXPECT_EQ(s.GetStatus(), 0);
    EXPECT_EQ(s.Data(), three);
    EXPECT_EQ(s.Position, 0);
  }
}

TEST_F(CachedStreamTest, AChangedByteGivesStatusMinus10) {
  tTVMemoryStream content;
  content.Put(nullptr);
  content.WriteStr(QStringLiteral("Zeitstudie mit genug Inhalt für einen Rahmen"));
  const QByteArray data = content.Data();
  for (int i = 0; i < data.size() + 32; ++i) {
    QByteArray file = Framed(data);
    if (i < 8) continue;  // a changed marker makes a plain file, tested below
    file[i] = static_cast<char>(file[i] ^ 0x01);
    WriteFile(Path(), file);
    tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
    EXPECT_EQ(s.GetStatus(), streamstatus::ChecksumError) << "byte " << i;
    EXPECT_EQ(s.Get(), nullptr);
    QByteArray raw(4, '\0');
    s.SetPosition(0);
    EXPECT_EQ(s.Read(raw.data(), 4), 4) << "raw reads still see the data";
  }
  // The same data without the marker: a plain file, status 0.
  WriteFile(Path(), data);
  tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.ReadStr(), QStringLiteral("Zeitstudie mit genug Inhalt für einen Rahmen"));
}

TEST_F(CachedStreamTest, ExtendedMarkerHidesTheIgnoredTail) {
  const QByteArray data = fromHex("01 02 03 04 05 06 AA BB");
  WriteFile(Path(), ExtMarker() + fromHex("02 00") + data + Trailer(Sum(data)));
  {
    tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
    EXPECT_EQ(s.GetStatus(), 0);
    EXPECT_EQ(hex(s.Data()), "01 02 03 04 05 06");
  }
  // A trailer over the shown bytes only does not match.
  WriteFile(Path(), ExtMarker() + fromHex("02 00") + data + Trailer(Sum(data.left(6))));
  {
    tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
    EXPECT_EQ(s.GetStatus(), streamstatus::ChecksumError);
  }
  // An ignore count beyond the data is a damaged frame.
  WriteFile(Path(), ExtMarker() + fromHex("09 00") + data + Trailer(Sum(data)));
  {
    tCachedStream s(Path(), tTVFileStream::ModeRead, true, false);
    EXPECT_EQ(s.GetStatus(), streamstatus::ChecksumError);
    EXPECT_GE(s.Size, 0);
  }
}

TEST_F(CachedStreamTest, CreateWritesMarkerDataAndTrailerOnClose) {
  const QString path = Path();
  WriteFile(path, "old contents");
  tCachedStream s(path, tTVFileStream::ModeCreate, true, true);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(s.Size, 0) << "create mode reads nothing";
  EXPECT_EQ(s.Capacity, 65536);
  s.WriteStr(QStringLiteral("Ä"));
  s.WriteI32(-1);
  EXPECT_EQ(ReadFile(path), "old contents") << "the old file stays whole until the write-back";
  EXPECT_EQ(s.Close(), 0);
  const QByteArray data = fromHex("01 8E FF FF FF FF");
  // The word 01 8E FF FF counts as -29183, the two remaining bytes as 255 each.
  EXPECT_EQ(ReadFile(path), Marker() + data + Trailer(-29183 + 255 + 255));
  EXPECT_EQ(ReadFile(path), Framed(data));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.bin"}) << "no temporary left";

  // Without the checksum flag the file is plain.
  {
    tCachedStream plain(Path("p.bin"), tTVFileStream::ModeCreate, false, true);
    plain.WriteU16(0x0102);
  }
  EXPECT_EQ(hex(ReadFile(Path("p.bin"))), "02 01");
}

TEST_F(CachedStreamTest, WriteBackOnlyInWriteModesAndOnlyWhenAsked) {
  const QByteArray original = Framed(fromHex("05 00 00 00"));
  struct Case {
    uint16_t mode;
    bool writeBack;
    bool written;
  };
  const Case cases[] = {
      {tTVFileStream::ModeRead, true, false},
      {tTVFileStream::ModeRead | 0x40, true, false},
      {tTVFileStream::ModeReadWrite, false, false},
      {tTVFileStream::ModeReadWrite, true, true},
      {tTVFileStream::ModeReadWrite | 0x20, true, true},
      {tTVFileStream::ModeWrite, true, true},
  };
  for (const Case& c : cases) {
    WriteFile(Path(), original);
    {
      tCachedStream s(Path(), c.mode, true, c.writeBack);
      EXPECT_EQ(s.GetStatus(), 0) << c.mode;
      s.Seek(0, 2);
      s.WriteU8(7);
    }
    const QByteArray now = ReadFile(Path());
    if (!c.written) {
      EXPECT_EQ(now, original) << c.mode;
    } else if (c.mode & 1) {
      EXPECT_EQ(now, Framed(fromHex("07"))) << "write-only mode starts empty";
    } else {
      EXPECT_EQ(now, Framed(fromHex("05 00 00 00 07"))) << c.mode;
    }
  }
}

TEST_F(CachedStreamTest, DamagedFilesAreNeverWrittenBack) {
  QByteArray damaged = Framed(fromHex("05 00 00 00 06 00 00 00"));
  damaged[9] = 0x7F;
  WriteFile(Path(), damaged);
  tCachedStream s(Path(), tTVFileStream::ModeReadWrite, true, true);
  EXPECT_EQ(s.GetStatus(), streamstatus::ChecksumError);
  s.Flush();
  EXPECT_EQ(ReadFile(Path()), damaged);
  EXPECT_EQ(s.Close(), streamstatus::ChecksumError);
  EXPECT_EQ(ReadFile(Path()), damaged) << "no fresh trailer hides the damage";
}

TEST_F(CachedStreamTest, AFailedWriteBackIsReported) {
  QDir(dir.path()).mkdir("sub");
  const QString path = dir.filePath("sub/f.bin");
  WriteFile(path, "abc");
  tCachedStream s(path, tTVFileStream::ModeReadWrite, false, true);
  s.WriteU8('x');
  // The folder vanishes while the file is open: the temporary file cannot be made.
  ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
  EXPECT_EQ(s.Close(), streamstatus::WriteError);
  EXPECT_EQ(s.GetStatus(), streamstatus::WriteError);
  EXPECT_EQ(s.Close(), streamstatus::WriteError) << "a second close changes nothing";
}

TEST_F(CachedStreamTest, TruncatedContentsGiveAReadError) {
  // A short string of length 5 with two characters left; an object cut inside its fields.
  // Long strings: one with an impossible length, one of length 5 with two bytes left.
  enum Read { kStr, kLongStr, kObject };
  const struct {
    const char* data;
    Read read;
  } cases[] = {{"05 41 42", kStr},         {"C5 EA 07", kObject},         {"C5", kObject},
               {"FF FF FF 7F", kLongStr}, {"05 00 00 00 41 42", kLongStr}};
  for (const auto& c : cases) {
    WriteFile(Path(), fromHex(c.data));
    tCachedStream s(Path(), tTVFileStream::ModeRead, false, false);
    ASSERT_EQ(s.GetStatus(), 0);
    if (c.read == kStr) {
      s.ReadStr();
    } else if (c.read == kLongStr) {
      s.ReadLongStr();
    } else {
      s.Get();
    }
    EXPECT_EQ(s.GetStatus(), streamstatus::ReadError) << c.data;
  }
}

TEST_F(CachedStreamTest, MissingFileGivesStatusMinus1) {
  tCachedStream s(Path("fehlt.bin"), tTVFileStream::ModeRead, true, true);
  EXPECT_EQ(s.GetStatus(), streamstatus::OpenError);
  EXPECT_EQ(s.FileStream->ErrorInfo, 1);
  EXPECT_EQ(s.Capacity, 65536);
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.Close(), streamstatus::OpenError);
  EXPECT_FALSE(QFile::exists(Path("fehlt.bin")));
}

TEST_F(CachedStreamTest, AFullDiskAtAnyWriteOfTheWriteBackKeepsTheOldFile) {
  const QString path = Path();
  const QByteArray old = Framed("alter Inhalt");
  WriteFile(path, old);
  int round = 0;
  const int writes = testsupport::expectFullDiskKeepsFile(path, [&] {
    tCachedStream s(path, tTVFileStream::ModeReadWrite, true, true);
    EXPECT_EQ(s.GetStatus(), 0);
    s.Seek(0, 2);
    s.WriteLongStr(QStringLiteral("angehängt %1").arg(++round));
    return s.Close() == streamstatus::WriteError;
  }, 10);
  EXPECT_GE(writes, 1 + 3 + 3);  // marker, data in pieces, trailer in pieces
}

TEST_F(CachedStreamTest, TheFileWriterWritesTheBytesOfACachedStreamThroughItsBuffer) {
  // Pieces of 1 to 7 bytes and one of 300,000 over more than two of the writer's buffers,
  // so that buffer ends fall inside pieces and between the checksum's words.
  QByteArray data;
  for (int i = 0; data.size() < 700001; ++i) {
    const int n = i == 5000 ? 300000 : 1 + i % 7;
    QByteArray piece(n, '\0');
    for (int k = 0; k < n; ++k) piece[k] = static_cast<char>((i * 31 + k * 7) & 0xFF);
    data += piece;
  }
  const auto writeAll = [&](tTVStream& s) {
    int64_t pos = 0;
    for (int i = 0; pos < data.size(); ++i) {
      const int n = static_cast<int>(std::min<int64_t>(i == 5000 ? 300000 : 1 + i % 7, data.size() - pos));
      EXPECT_EQ(s.Write(data.constData() + pos, n), n);
      pos += n;
      EXPECT_EQ(s.GetPosition(), pos);
    }
  };
  WriteFile(Path("w.bin"), "old contents");
  {
    tCachedStream cached(Path("c.bin"), tTVFileStream::ModeCreate, true, true);
    writeAll(cached);
    ASSERT_EQ(cached.Close(), 0);
  }
  tFramedFileWriter writer(Path("w.bin"));
  ASSERT_EQ(writer.GetStatus(), 0);
  writeAll(writer);
  EXPECT_EQ(writer.GetSize(), data.size());
  EXPECT_EQ(ReadFile(Path("w.bin")), "old contents") << "the old file stays whole until Close";
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(ReadFile(Path("w.bin")), Framed(data));
  EXPECT_EQ(ReadFile(Path("w.bin")), ReadFile(Path("c.bin")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"c.bin", "w.bin"})) << "no temporary left";
}

TEST_F(CachedStreamTest, TheFileWriterKeepsTheOldFileOnAnyFailure) {
  const QString path = Path();
  const QByteArray old = Framed("alter Inhalt");
  WriteFile(path, old);
  const QByteArray big(600000, 'x');
  // A position moved (the writer cannot go back), a read, a store cut short without Close.
  {
    tFramedFileWriter s(path);
    s.WriteLongStr(QStringLiteral("neu"));
    s.Seek(0, 0);
    EXPECT_EQ(s.GetStatus(), streamstatus::WriteError);
    EXPECT_EQ(s.Close(), streamstatus::WriteError);
  }
  {
    tFramedFileWriter s(path);
    uint8_t b = 0;
    EXPECT_EQ(s.Read(&b, 1), 0);
    EXPECT_EQ(s.Close(), streamstatus::ReadError);
  }
  {
    tFramedFileWriter s(path);
    s.Write(big.constData(), static_cast<int32_t>(big.size()));
  }
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.bin"}) << "no temporary left";
  // A missing folder: the opening fails, as for a cached stream.
  tFramedFileWriter missing(dir.filePath("fehlt/f.bin"));
  EXPECT_EQ(missing.GetStatus(), streamstatus::OpenError);
  EXPECT_EQ(missing.Close(), streamstatus::OpenError);
  // A full disk at any write, the last flush included.
  testsupport::expectFullDiskKeepsFile(path, [&] {
    tFramedFileWriter s(path);
    s.Write(big.constData(), static_cast<int32_t>(big.size()));
    return s.Close() == streamstatus::WriteError;
  }, 100000);
}

// A write under a new name that fails (here at the file-size limit, as a user's `ulimit -f`
// sets it, or at the last flush) leaves no file of that name behind, not even an empty one.
TEST_F(CachedStreamTest, AFailedWriteUnderANewNameLeavesNoFile) {
  const QByteArray big(600000, 'x');
  const std::function<int16_t(const QString&)> writers[] = {
      [&](const QString& path) {
        tCachedStream s(path, tTVFileStream::ModeCreate, true, true);
        s.Write(big.constData(), static_cast<int32_t>(big.size()));
        return s.Close();
      },
      [&](const QString& path) {
        tFramedFileWriter s(path);
        s.Write(big.constData(), static_cast<int32_t>(big.size()));
        return s.Close();
      }};
  for (const auto& write : writers) {
    {
      struct rlimit old {};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      struct rlimit small = old;
      small.rlim_cur = 4096;
      const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      const int16_t status = write(Path("neu.bin"));
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldHandler);
      EXPECT_EQ(status, streamstatus::WriteError);
    }
    {
      platform::safefiletest::Scope fault(platform::safefiletest::Faults{0, true, 0});
      EXPECT_EQ(write(Path("neu.bin")), streamstatus::WriteError);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // Without a fault the file appears with its contents.
    EXPECT_EQ(write(Path("neu.bin")), 0);
    EXPECT_EQ(ReadFile(Path("neu.bin")), Framed(big));
    ASSERT_TRUE(QFile::remove(Path("neu.bin")));
  }
}
