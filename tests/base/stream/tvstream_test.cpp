#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "base/installhooks.h"
#include "base/text/codepage.h"
#include "base/stream/streamable.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"

using testsupport::bytes;
using testsupport::hex;

namespace {

// A small stored class: a 16-bit number and a short string.
class tTestItem : public tStreamable {
 public:
  tTestItem() = default;
  explicit tTestItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return 60001; }
  void Store(tTVStream& s) const override {
    s.WriteU16(Number);
    s.WriteStr(Name);
  }
  void Load(tTVStream& s) override {
    Number = s.ReadU16();
    Name = s.ReadStr();
  }
  uint16_t Number = 0;
  QString Name;
};

struct Registered {
  Registered() {
    ClearStreamRegistry();
    RegisterStreamClass({60001, &CreateFromStream<tTestItem>});
    SetOemCodePage(0);
  }
  ~Registered() { ClearStreamRegistry(); }
};

// Runs the same writing code on a file stream, a memory stream and a size stream, and
// checks that the three agree on the bytes and the size.
QByteArray writeEverywhere(const std::function<void(tTVStream&)>& write) {
  tTVMemoryStream mem;
  write(mem);
  EXPECT_EQ(mem.GetStatus(), 0);
  tSizeStream size;
  write(size);
  EXPECT_EQ(size.Size, mem.Size);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("s.bin"));
  {
    tTVFileStream f(path, tTVFileStream::ModeCreate);
    write(f);
    EXPECT_EQ(f.GetStatus(), 0);
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), mem.Data());
  return mem.Data();
}

}  // namespace

TEST(TVStream, StoredFormsByteForByte) {
  Registered reg;
  tTestItem item;
  item.Number = 0x0102;
  item.Name = QStringLiteral("Mä");
  EXPECT_EQ(hex(writeEverywhere([&](tTVStream& s) { s.Put(&item); })), "61 EA 02 01 02 4D 84");
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) { s.Put(nullptr); })), "00 00");
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) { s.WriteStr(QString()); })), "00");
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) { s.WriteLongStr(QStringLiteral("ä€")); })),
            "02 00 00 00 E4 80");
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) { s.WritePChar(QStringLiteral("ab")); })),
            "02 00 00 00 61 62");
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) { s.WritePChar(QString()); })), "00 00 00 00");
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) { s.WriteSizedWord(0x1234); })), "02 34 12");
  // Without ConvertOem the short string keeps its Windows bytes.
  EXPECT_EQ(hex(writeEverywhere([](tTVStream& s) {
              s.ConvertOem = false;
              s.WriteStr(QStringLiteral("ä"));
            })),
            "01 E4");
}

TEST(TVStream, ReadsBackEveryForm) {
  Registered reg;
  tTVMemoryStream m;
  tTestItem item;
  item.Number = 7;
  item.Name = QStringLiteral("Größe");
  m.Put(&item);
  m.Put(nullptr);
  m.WriteStr(QString());
  m.WriteLongStr(QStringLiteral("lang €"));
  m.WritePChar(QStringLiteral("abc"));
  m.WriteBytes(bytes({4, 0x34, 0x12, 0xFF, 0xFF}));  // a sized word stored with 4 bytes
  m.WriteBytes(bytes({1, 0x05}));                    // and with one byte
  m.SetPosition(0);
  auto copy = m.GetAs<tTestItem>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Number, 7);
  EXPECT_EQ(copy->Name, QStringLiteral("Größe"));
  EXPECT_EQ(copy->Loading, 1);
  EXPECT_EQ(m.Get(), nullptr);
  EXPECT_EQ(m.ReadStr(), QString());
  EXPECT_EQ(m.ReadLongStr(), QStringLiteral("lang €"));
  const QByteArray pchar = m.ReadPCharBytes();
  EXPECT_EQ(pchar, QByteArray("abc"));
  EXPECT_EQ(m.ReadSizedWord(), 0x1234);
  EXPECT_EQ(m.ReadSizedWord(), 0x0005);
  EXPECT_EQ(m.GetStatus(), 0);
  EXPECT_EQ(m.Position, m.Size);
}

TEST(TVStream, UnregisteredClassSetsStickyStatus) {
  Registered reg;
  testsupport::presenter().clear();
  tTVMemoryStream m;
  m.WriteBytes(bytes({0x60, 0xEA}));  // 60000
  m.SetPosition(0);
  // Without the message layer's reporter only the status tells.
  SetStreamErrorReporter({});
  EXPECT_EQ(m.Get(), nullptr);
  EXPECT_EQ(m.GetStatus(), -5);
  EXPECT_TRUE(testsupport::presenter().texts().empty());
  // The start-up's reporter shows the message layer's error box.
  InstallBaseHooks();
  m.SetError(0, 0);
  m.SetPosition(0);
  EXPECT_EQ(m.Get(), nullptr);
  EXPECT_EQ(m.GetStatus(), -5);
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().front(), QStringLiteral("Get mit nicht registriertem Object (ID:60000)!"));
  EXPECT_EQ(testsupport::presenter().shown().front().kind, platform::MessageKind::Error);
  // Nothing is written or read any more through the object and string operations.
  const int32_t size = m.Size;
  tTestItem item;
  m.Put(&item);
  m.WriteStr(QStringLiteral("x"));
  m.WriteLongStr(QStringLiteral("x"));
  EXPECT_EQ(m.Size, size);
  m.SetPosition(0);
  EXPECT_EQ(m.ReadStr(), QString());
  EXPECT_EQ(m.ReadLongStr(), QString());
  EXPECT_EQ(m.Position, 0);
  testsupport::presenter().clear();
}

TEST(TVStream, LongStringLimits) {
  tTVMemoryStream m;
  const QByteArray big(999999, 'x');
  m.WriteLongStrBytes(big);
  m.SetPosition(0);
  EXPECT_EQ(m.ReadLongStrBytes(), big);
  EXPECT_EQ(m.GetStatus(), 0);

  // A text that could not be read back is refused on write.
  tTVMemoryStream w;
  w.WriteLongStrBytes(QByteArray(1000000, 'y'));
  EXPECT_EQ(w.GetStatus(), -4);
  EXPECT_EQ(w.Size, 0);

  // A stored length outside the readable range: empty text, positioned after the length,
  // and the stream reports the read error.
  for (int32_t len : {1000000, -1}) {
    tTVMemoryStream r;
    r.WriteI32(len);
    r.WriteBytes("abcd");
    r.SetPosition(0);
    EXPECT_EQ(r.ReadLongStrBytes(), QByteArray());
    EXPECT_EQ(r.Position, 4);
    EXPECT_EQ(r.GetStatus(), -3) << len;
  }
}

TEST(TVStream, AClaimedLengthBeyondTheStreamReadsWhatIsThereAndIsAReadError) {
  // A zero-terminated text claiming 1.7 GB in a stream of a few bytes: the rest is read, the
  // stream reports the read error, and nothing near the claim is allocated.
  tTVMemoryStream r;
  r.WriteI32(0x6A021062);
  r.WriteBytes("abcd");
  r.SetPosition(0);
  EXPECT_EQ(r.ReadPCharBytes(), QByteArray("abcd"));
  EXPECT_EQ(r.GetStatus(), -3);
  // A large read the stream does hold is read whole, without an error.
  tTVMemoryStream whole;
  const QByteArray data(200000, 'z');
  whole.WriteBytes(data);
  whole.SetPosition(0);
  EXPECT_EQ(whole.ReadBytes(200000), data);
  EXPECT_EQ(whole.GetStatus(), 0);
}

TEST(TVStream, ShortStringCodePage) {
  tTVMemoryStream m;
  m.WriteStr(QStringLiteral("ä"));
  EXPECT_EQ(hex(m.Data()), "01 84");
  m.SetPosition(0);
  EXPECT_EQ(m.ReadStr(), QStringLiteral("ä"));
}

// A text its field cannot hold is never cut or replaced: nothing is written and the stream
// takes the write error with the reason; a text that fits keeps its stored bytes.
TEST(TVStream, ShortStringsTheFieldCannotHoldAreRefused) {
  struct Case {
    QString text;
    bool convertOem;
    uint16_t problem;
    const char* stored;  // hex of the stored form when it fits
  };
  const QString longest(255, u'a');
  const Case cases[] = {
      {QStringLiteral("Studien"), true, 0, "07 53 74 75 64 69 65 6E"},
      {QStringLiteral("é"), true, 0, "01 82"},
      {QStringLiteral("–"), false, 0, "01 96"},  // Windows bytes unconverted
      {longest, true, 0, nullptr},
      {QString(256, u'a'), true, streaminfo::ShortStrTooLong, nullptr},
      {QStringLiteral("Łódź"), true, streaminfo::TextNotStorable, nullptr},
      {QStringLiteral("Łódź"), false, streaminfo::TextNotStorable, nullptr},
      {QStringLiteral("2023–2024"), true, streaminfo::TextNotStorable, nullptr},  // the DOS page has no dash
      {QStringLiteral("À"), true, streaminfo::TextNotStorable, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.left(20).toStdString() + (c.convertOem ? " DOS" : " Windows"));
    EXPECT_EQ(ShortStrProblem(c.text, c.convertOem), c.problem);
    tTVMemoryStream m;
    m.ConvertOem = c.convertOem;
    m.WriteU8(0xAA);
    m.WriteStr(c.text);
    if (c.problem != 0) {
      EXPECT_EQ(m.GetStatus(), streamstatus::WriteError);
      EXPECT_EQ(m.ErrorInfo, c.problem);
      EXPECT_EQ(hex(m.Data()), "AA");
      continue;
    }
    EXPECT_EQ(m.GetStatus(), 0);
    if (c.stored) {
      EXPECT_EQ(hex(m.Data().mid(1)), c.stored);
    }
    m.SetPosition(1);
    EXPECT_EQ(m.ReadStr(), c.text);
  }
  // Raw bytes longer than the field are refused the same way.
  tTVMemoryStream raw;
  raw.WriteStrBytes(QByteArray(256, 'a'));
  EXPECT_EQ(raw.GetStatus(), streamstatus::WriteError);
  EXPECT_EQ(raw.Size, 0);
  // Long strings hold any length, but only the Windows code page.
  tTVMemoryStream l;
  l.WriteLongStr(QString(300, u'a') + QStringLiteral("–é"));
  EXPECT_EQ(l.GetStatus(), 0);
  l.WriteLongStr(QStringLiteral("Łódź"));
  EXPECT_EQ(l.GetStatus(), streamstatus::WriteError);
  EXPECT_EQ(l.ErrorInfo, streaminfo::TextNotStorable);
}

// Every text read from DOS bytes can be written again and reads back the same, also where the
// Windows character's own table entry is an approximation (eth, superscript three).
TEST(TVStream, EveryShortStringReadCanBeWrittenAgain) {
  QByteArray all;
  for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
  tTVMemoryStream in;
  in.WriteU8(static_cast<uint8_t>(all.size()));
  in.WriteBytes(all);
  in.SetPosition(0);
  const QString text = in.ReadStr();
  tTVMemoryStream out;
  out.WriteStr(text);
  ASSERT_EQ(out.GetStatus(), 0);
  out.SetPosition(0);
  EXPECT_EQ(out.ReadStr(), text);
}

TEST(TVStream, PCharReadsNilForZero) {
  tTVMemoryStream m;
  m.WriteI32(0);
  m.WriteI32(3);
  m.WriteBytes("xyz");
  m.SetPosition(0);
  EXPECT_TRUE(m.ReadPCharBytes().isNull());
  EXPECT_EQ(m.ReadPChar(), QStringLiteral("xyz"));
}

TEST(TVStream, FileStreamStatusCodes) {
  QTemporaryDir dir;
  tTVFileStream missing(dir.filePath(QStringLiteral("nope.bin")), tTVFileStream::ModeRead);
  EXPECT_EQ(missing.GetStatus(), -1);
  EXPECT_EQ(missing.ErrorInfo, 1);
  char buf[4];
  EXPECT_EQ(missing.Read(buf, 4), 0);

  const QString path = dir.filePath(QStringLiteral("short.bin"));
  {
    tTVFileStream f(path, tTVFileStream::ModeCreate);
    f.WriteBytes("ab");
  }
  tTVFileStream r(path, tTVFileStream::ModeRead);
  EXPECT_EQ(r.Read(buf, 4), 2);
  EXPECT_EQ(r.GetStatus(), -3);
  r.SetPosition(0);
  EXPECT_EQ(r.Read(buf, 1), 0);  // nothing is read once the status is set
  EXPECT_EQ(r.GetStatus(), -3);
  r.SetError(-1, 7);
  EXPECT_EQ(r.GetStatus(), -1);
  EXPECT_EQ(r.ErrorInfo, 7);

  // A write that cannot happen: the file is opened for reading only.
  tTVFileStream ro(path, tTVFileStream::ModeRead);
  EXPECT_EQ(ro.Write("x", 1), 0);
  EXPECT_EQ(ro.GetStatus(), -4);
  // Once a status is set, a writable file stream writes nothing more, neither raw nor stored forms.
  {
    tTVFileStream w(path, tTVFileStream::ModeReadWrite);
    ASSERT_EQ(w.GetStatus(), 0);
    w.SetError(-4, 0);
    EXPECT_EQ(w.Write("zz", 2), 0);
    w.Put(nullptr);
    w.WriteStr(QStringLiteral("x"));
    w.WriteLongStr(QStringLiteral("x"));
    EXPECT_EQ(w.GetStatus(), -4);
  }
  {
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("ab"));
  }

  tDatumRec d;
  tUhrzeitRec t;
  t.Hundertstel = 42;
  tTVFileStream stamp(path, tTVFileStream::ModeRead);
  stamp.GetFileDateTime(d, t);
  EXPECT_GE(d.Jahr, 2020);
  EXPECT_EQ(t.Hundertstel, 42);
}

TEST(TVStream, MemoryStreamGrowthAndSeek) {
  tTVMemoryStream m(1);
  EXPECT_EQ(m.Capacity, 4096);
  m.WriteBytes(QByteArray(4097, 'a'));
  EXPECT_EQ(m.Capacity, 8192);
  EXPECT_EQ(m.Size, 4097);
  EXPECT_EQ(m.Seek(10, 2), 4107);  // beyond the end is allowed
  char c;
  EXPECT_EQ(m.Read(&c, 1), 0);
  EXPECT_EQ(m.Seek(-5, 3), 4107);  // unknown origin leaves the position
  m.Position = -1;
  EXPECT_EQ(m.Write("a", 1), 0);
  EXPECT_EQ(m.Read(&c, 1), 0);
  m.Clear();
  EXPECT_EQ(m.Capacity, 0);
  EXPECT_EQ(m.Size, 0);
  tTVMemoryStream z(0);
  EXPECT_EQ(z.Capacity, 0);
  // Memory streams ignore the status for raw transfers.
  z.SetError(-3, 0);
  EXPECT_EQ(z.Write("ab", 2), 2);
  // Reading past the end gives fewer bytes and no status.
  tTVMemoryStream e;
  e.WriteU8(5);
  e.SetPosition(0);
  EXPECT_EQ(e.ReadU16(), 5);
  EXPECT_EQ(e.GetStatus(), 0);
}

// A stream written block by block (a received file) grows by doubling, not block by block,
// and keeps what it holds; bytes never written read as zero, also past a gap or a shrink.
TEST(TVStream, MemoryStreamGrowsGeometricallyAndReadsUnwrittenBytesAsZero) {
  tTVMemoryStream m;
  const QByteArray block(4096, 'x');
  int growths = 0;
  for (int i = 0; i < 256; ++i) {
    const int32_t before = m.Capacity;
    m.WriteBytes(block);
    if (m.Capacity != before) ++growths;
  }
  EXPECT_EQ(m.Size, 256 * 4096);
  EXPECT_LE(growths, 9);  // 4 KB to 1 MB; a block at a time would be 256
  EXPECT_EQ(m.Data(), block.repeated(256));

  tTVMemoryStream g;
  g.WriteBytes("ab");
  g.Seek(10000, 0);
  g.WriteBytes("c");
  EXPECT_EQ(g.Data(), QByteArray("ab") + QByteArray(9998, '\0') + QByteArray("c"));
  g.SetCapacity(100000);  // explicit: exactly that, rounded to the step
  EXPECT_EQ(g.Capacity, 102400);
  g.SetSize(20000);
  EXPECT_EQ(g.Data().mid(10001), QByteArray(9999, '\0'));

  // Large blocks (mappings of their own) alike, across a growth from one to the next.
  tTVMemoryStream big;
  big.SetCapacity(6 << 20);
  big.Seek((6 << 20) - 1, 0);
  big.WriteBytes("e");
  big.WriteBytes("f");  // past the end: the block doubles
  EXPECT_EQ(big.Capacity, 12 << 20);
  const QByteArray all = big.Data();
  EXPECT_EQ(all.size(), (6 << 20) + 1);
  EXPECT_EQ(all.count('\0'), (6 << 20) - 1);
  EXPECT_EQ(all.right(2), QByteArray("ef"));
}

TEST(TVStream, ExtendedKeepsAllTenBytes) {
  const QByteArray sentinel = testsupport::fromHex("A8A6612D05010884FC2F");
  tTVMemoryStream m;
  m.WriteBytes(sentinel);
  m.SetPosition(0);
  const long double v = m.ReadExtended();
  tTVMemoryStream out;
  out.WriteExtended(v);
  EXPECT_EQ(out.Data(), sentinel);
  tTVMemoryStream one;
  one.WriteExtended(1.5L);
  EXPECT_EQ(hex(one.Data()), "00 00 00 00 00 00 00 C0 FF 3F");
}

TEST(TVStream, SizeStreamMeasures) {
  Registered reg;
  tTestItem item;
  item.Name = QStringLiteral("abc");
  tSizeStream s;
  s.Put(&item);
  EXPECT_EQ(s.Size, 2 + 2 + 1 + 3);
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0);
  EXPECT_EQ(s.Seek(0, 0), 0);
  s.WriteU8(1);
  EXPECT_EQ(s.Size, 8);
}

TEST(TVStream, AddTrailingSeparator) {
  QString a;
  AddTrailingBackslash(a);
  EXPECT_EQ(a, QStringLiteral("/"));
  QString b = QStringLiteral("/tmp/x");
  AddTrailingBackslash(b);
  EXPECT_EQ(b, QStringLiteral("/tmp/x/"));
  AddTrailingBackslash(b);
  EXPECT_EQ(b, QStringLiteral("/tmp/x/"));
}
