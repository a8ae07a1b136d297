// Print-layout objects with damaged or extreme input, and a whole page rendered to PDF.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "dataengine/printlayout/printingshapes.h"
#include "dataengine/printlayout/printingtable.h"
#include "formtestsupport.h"
#include "printlayoutsupport.h"

using namespace printtest;
using fieldtest::Stored;

namespace {

// Gives print-layout objects input at the edges and expects failures only as a thrown Exception or
// a nonzero stream status. The input covers coordinates and font sizes at their limits, huge or
// broken picture files, and stored layouts cut short or with single bytes replaced. EveryKind
// builds one group holding each object kind, used both as the source of stored bytes to damage and
// as the page rendered to PDF. Crc32 and PutU32BE let the picture test enlarge a PNG header while
// its chunk checksum stays valid.
struct PrintLayoutInput : ::testing::Test {
  PrintFixture fixture;
  TestVersion tv;
  tPrintingVersion& v = tv.Version;
};

uint32_t Crc32(const QByteArray& data) {
  // The reflected CRC-32 used by PNG chunks: start with all bits set, use polynomial 0xEDB88320,
  // and invert at the end.
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) {
    crc ^= static_cast<uint8_t>(ch);
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutU32BE(QByteArray& b, int at, uint32_t v) {
  // Writes v, most significant byte first, over the four bytes from at; those bytes must already
  // exist.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A layout with an object of every kind, most of them framed and filled.
std::unique_ptr<tPrintingGroup> EveryKind(tPrintingVersion& v, const QString& picture) {
  auto g = std::make_unique<tPrintingGroup>(&v);
  auto rect = std::make_unique<tPrintingRect>(&v);
  rect->Bounds = {100, 100, 1900, 400};
  rect->LineColor = 0xFF0000;
  rect->LineWidth = 5;
  rect->Transparent = 0;
  rect->FillColor = 0xE0F0FF;
  g->AddChild(std::move(rect));
  auto line = std::make_unique<tPrintingLine>(&v);
  // The line runs right to left, so its corners stay reversed.
  line->Bounds = {1900, 450, 100, 450};
  line->LineWidth = 10;
  line->LineColor = 0x0000FF;
  g->AddChild(std::move(line));
  auto text = std::make_unique<tPrintingText>(&v);
  text->Bounds = {150, 150, 1850, 350};
  text->Text = QStringLiteral("Zeitaufnahme Übersicht");
  text->FontName = QStringLiteral("Arial");
  text->FontSize = 24;
  text->FontStyle = 1;
  text->HorzAlign = 1;
  text->VertAlign = 1;
  g->AddChild(std::move(text));
  auto img = std::make_unique<tPrintingImage>(&v);
  img->Bounds = {100, 500, 700, 900};
  img->FileName = picture;
  img->FrameOn = 1;
  img->FrameWidth = 3;
  g->AddChild(std::move(img));
  auto field = MakeField(v, 1, {800, 500, 1900, 600});
  field->FrameOn = 1;
  field->FrameWidth = 2;
  g->AddChild(std::move(field));
  auto number = MakeField(v, 2, {800, 650, 1900, 750});
  number->FrameOn = 1;
  g->AddChild(std::move(number));
  auto boolean = MakeField(v, 3, {800, 800, 1900, 900});
  boolean->TrueText = QStringLiteral("erledigt");
  boolean->TrueFontName = QStringLiteral("Courier New");
  boolean->TrueFontSize = 12;
  g->AddChild(std::move(boolean));
  auto sys = std::make_unique<tPrintingSystemField>(&v);
  sys->Bounds = {100, 2700, 1900, 2800};
  sys->SystemFieldNo = 4;
  sys->HorzAlign = 2;
  sys->FontName = QStringLiteral("Arial");
  sys->FontSize = 10;
  sys->FrameOn = 1;
  g->AddChild(std::move(sys));
  auto table = std::make_unique<tPrintingTableObject>(&v);
  table->Bounds = {100, 1000, 1900, 2000};
  table->FrameOn = 1;
  table->FrameWidth = 4;
  table->Header->Bounds = {100, 1000, 1900, 1100};
  table->Header->Lines = 15;
  auto head = std::make_unique<tPrintingText>(&v);
  head->Bounds = {100, 1000, 1900, 1100};
  head->Text = QStringLiteral("Position");
  head->FontName = QStringLiteral("Arial");
  head->FontSize = 12;
  table->Header->AddChild(std::move(head));
  table->Row->Bounds = {100, 1120, 1900, 1220};
  table->Row->Lines = 8;
  table->Row->AddChild(MakeField(v, 6, {1000, 1120, 1900, 1220}));
  table->Footer->Bounds = {100, 1900, 1900, 2000};
  table->Footer->Lines = 2;
  // The table is added last; the PDF test finds it as the final child.
  g->AddChild(std::move(table));
  // The group's bounds cover all children before anything is stored or printed.
  g->RecalcBounds();
  return g;
}

}  // namespace

TEST_F(PrintLayoutInput, ExtremeSizesAndBoundsPrint) {
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  TestPage page;
  tTestData data;
  data.Fill = [](tFieldPath* p, tDataValue* value) {
    if (IsTextDataType(value->DataType)) value->Set<QString>(QStringLiteral("Wert"));
    (void)p;
  };
  page.Data = &data;
  // Both ends of the font-size byte range are combined with bounds spanning the whole int range,
  // bounds that are wholly negative, and fully inverted extreme bounds. They are used for a text,
  // a field continuing its text, and a line inside a group.
  for (uint8_t size : {uint8_t(0), uint8_t(255)}) {
    for (tRect r : {tRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, tRect{-500, -500, -100, -100},
                    tRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}}) {
      tPrintingText t(&v);
      t.Bounds = r;
      t.FontSize = size;
      t.Text = QStringLiteral("x");
      t.FrameOn = 1;
      // Offsets at the int limits are added to bounds at the limits; printing only has to
      // complete.
      tFormularPrintingPart(&page, &t, nullptr, INT32_MAX, INT32_MIN, 0, -1).Print();
      auto f = MakeField(v, 1, r);
      f->FontSize = size;
      f->ContinueText = 1;
      tFormularPrintingPart(&page, f.get(), nullptr, -1000, 1000, 0, -1).Print();
      tPrintingGroup g(&v);
      auto l = std::make_unique<tPrintingLine>(&v);
      l->Bounds = r;
      g.AddChild(std::move(l));
      g.RecalcBounds();
      tFormularPrintingPart(&page, &g, nullptr, 5, 5, 0, -1).Print();
    }
  }
  // Some calls were recorded, so printing did run.
  EXPECT_FALSE(log.Calls.empty());
}

TEST_F(PrintLayoutInput, GiganticAndCorruptPicturesFailThroughTheErrorPath) {
  QTemporaryDir dir;
  QImage small(1, 1, QImage::Format_RGB32);
  small.fill(Qt::white);
  const QString base = dir.filePath(QStringLiteral("klein.png"));
  ASSERT_TRUE(small.save(base));
  QFile f(base);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray png = f.readAll();
  f.close();
  // IHDR at offset 8: length (4), "IHDR", width, height ... and its CRC over type and data.
  PutU32BE(png, 16, 60000);
  PutU32BE(png, 20, 60000);
  PutU32BE(png, 29, Crc32(png.mid(12, 17)));
  const QString huge = dir.filePath(QStringLiteral("riesig.png"));
  QFile out(huge);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(png);
  out.close();

  tImageBuffer buffer;
  // 60000 by 60000 pixels must fail with Exception and leave the buffer empty.
  EXPECT_THROW(buffer.LoadFromFile(huge), Exception);
  EXPECT_TRUE(buffer.IsEmpty());

  // A JPEG-2000 signature with nothing behind it.
  const QString j2k = dir.filePath(QStringLiteral("kaputt.jp2"));
  QFile jf(j2k);
  ASSERT_TRUE(jf.open(QIODevice::WriteOnly));
  jf.write(QByteArray::fromHex("0000000c6a5020200d0a870a") + QByteArray(40, '\xFF'));
  jf.close();
  // A signature followed only by 0xFF bytes must also throw.
  EXPECT_THROW(buffer.LoadFromFile(j2k), Exception);
}

TEST_F(PrintLayoutInput, DamagedLayoutsLoadOrFailThroughTheStreamStatus) {
  QTemporaryDir dir;
  auto g = EveryKind(v, dir.filePath(QStringLiteral("fehlt.png")));
  const QByteArray good = Stored(g.get());
  tTestData data;
  data.Fill = [](tFieldPath*, tDataValue* value) {
    if (IsTextDataType(value->DataType)) value->Set<QString>(QStringLiteral("Text"));
  };
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  TestPage page;
  page.Data = &data;
  page.ExtPages.emplace(1, tExtTextPageInfo(1));
  int loaded = 0;
  // A variant that loads with status 0 is initialised, space-checked, printed and painted, and any
  // Exception is taken as the expected failure. Both logs are cleared so each variant starts
  // empty.
  auto exercise = [&](const QByteArray& bytes) {
    tTVMemoryStream s;
    s.SetData(bytes);
    std::unique_ptr<tStreamable> o = s.Get();
    auto* obj = dynamic_cast<tPrintingObject*>(o.get());
    if (!obj || s.GetStatus() != 0) return;
    ++loaded;
    try {
      obj->InitAfterLoad(&v);
      tFormularPrintingPart part(&page, obj, nullptr, 0, 0, 1, -1);
      part.CheckSpace(true);
      part.Print();
      obj->Paint(&tv.Canvas);
    } catch (const Exception&) {
    }
    log.Clear();
    tv.CanvasLog.Clear();
  };
  // Every proper prefix, from empty to one byte short; the complete layout itself is not passed
  // here.
  for (qsizetype n = 0; n < good.size(); ++n) exercise(good.left(n));
  // Each byte position in turn is replaced by 0x00, 0xFF and 0x80.
  for (qsizetype i = 0; i < good.size(); ++i)
    for (char c : {'\x00', '\xFF', '\x80'}) {
      QByteArray bad = good;
      bad[i] = c;
      exercise(bad);
    }
  // At least one variant must load, so the print path runs and not only the stream errors.
  EXPECT_GT(loaded, 0);
  testsupport::presenter().clear();
}

TEST_F(PrintLayoutInput, PageWithEveryKindRendersToPdf) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("bild.png"));
  QImage img(300, 200, QImage::Format_RGB32);
  img.fill(QColor(30, 120, 200));
  {
    QPainter p(&img);
    p.fillRect(50, 50, 200, 100, Qt::yellow);
  }
  ASSERT_TRUE(img.save(picture));
  auto g = EveryKind(v, picture);
  // Links the objects to v before printing, since they were built and not loaded.
  g->InitAfterLoad(&v);
  tTestData data;
  // Each field gets a value by its data type through Target, so every field kind prints something.
  data.Fill = [](tFieldPath* path, tDataValue* value) {
    tDataValue* t = Target(path, value);
    switch (t->DataType) {
      case dtShortString: t->Set<QString>(QStringLiteral("Montage Gehäuse")); break;
      case dtInt32: t->Set<int32_t>(1234); break;
      case dtBoolean: t->Set<uint8_t>(1); break;
      case dtDouble: t->Set<double>(12.5); break;
      default: break;
    }
  };
  auto* table = dynamic_cast<tPrintingTableObject*>(g->Children.GetObject(g->Children.Count() - 1));
  ASSERT_TRUE(table);

  // MM_LOMETRIC units at 2100 by 2970, A4 in tenths of a millimetre.
  TestPage page(platform::MM_LOMETRIC);
  page.Recorder.PageWidth = 2100;
  page.Recorder.PageHeight = 2970;
  page.Data = &data;
  page.SystemText = QStringLiteral("Seite 1");
  tFormularPrintingPart(&page, g.get(), nullptr, 0, 0, 0, -1).Print();
  // Rows 1 to 3 are printed 100 apart, the row part's height.
  for (int row = 1; row <= 3; ++row)
    tFormularPrintingPart(&page, table->Row.get(), nullptr, 0, (row - 1) * 100, row, -1).Print();
  page.Recorder.CurrentPage()->Metafile.Size = QSizeF(2100, 2970);
  page.Recorder.EndPage();
  const platform::tPageRecording& rec = page.Recorder.FindPage(1)->Metafile;
  // More than 20 recorded operations show the layout produced output.
  EXPECT_GT(rec.Ops.size(), 20u);

  QString pdf = dir.filePath(QStringLiteral("seite.pdf"));
  // When TALU_PRINTLAYOUT_PDF is set it names the output file, so the PDF can be kept.
  if (qEnvironmentVariableIsSet("TALU_PRINTLAYOUT_PDF")) pdf = qEnvironmentVariable("TALU_PRINTLAYOUT_PDF");
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter(&writer);
    platform::tDeviceCanvas device;
    device.Painter = &painter;
    device.DpiX = device.DpiY = 300;
    // The recording is played onto the writer's whole A4 page at 300 dpi.
    platform::PlayRecording(device, rec, QRectF(0, 0, writer.width(), writer.height()));
  }
  // A file above 1000 bytes shows the page was written with content.
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
}
