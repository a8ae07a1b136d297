/*
 * Tests the JPEG 2000 encoder and decoder and the image media item. The item tests cover the
 * registration of the image formats, the stored layout and options of an item, and printing.
 * Printing loads the picture once and draws the info text when there is no picture. `tMediaBase`
 * gives every test its media directory.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "media/imageenitem.h"
#include "media/jpeg2000.h"
#include "mediasupport.h"

using mediasupport::CountOps;
using mediasupport::DrawInto;
using mediasupport::tMediaBase;
using mediasupport::TestPicture;
using mediasupport::WritePng;

// The decoded pixels are ORed with an opaque alpha before they are compared, so only the colour
// channels must match the source picture. A truncated stream of 40 bytes and data that is not an
// image must both decode to a null image.
TEST(Jpeg2000, RoundTripIsLossless) {
  const QImage img = TestPicture(13, 7);
  const QByteArray jp2 = EncodeJpeg2000(img);
  ASSERT_FALSE(jp2.isEmpty());
  EXPECT_TRUE(IsJpeg2000Data(jp2));
  const QImage back = DecodeJpeg2000(jp2);
  ASSERT_EQ(back.size(), img.size());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(back.pixel(x, y) | 0xff000000, img.pixel(x, y)) << x << "," << y;
  EXPECT_TRUE(DecodeJpeg2000(jp2.left(40)).isNull());
  EXPECT_TRUE(DecodeJpeg2000(QByteArray("kein Bild")).isNull());
}

TEST(ImageEnItem, StoredLayoutOptionsAndRegistration) {
  tMediaBase base;
  // The presenter is cleared first, so only what these registrations show is counted.
  testsupport::presenter().clear();
  InitImageEnItemUnit();
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  EXPECT_TRUE(GetImageFileFilter().startsWith(
      QStringLiteral("Alle Dateien (*.*)|*.*|CompuServe Bitmap (*.GIF)|*.GIF|Enhanced Windows Metafile (*.EMF)|*.EMF|"
                     "JPEG Bitmap (*.JPE;*.JPEG;*.JPG)|*.JPE;*.JPEG;*.JPG|")));
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("vst")), MediaClassOf<tImageEnItem>());
  // A second registration fails and is shown.
  InitImageEnItemUnit();
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().front(),
            QStringLiteral("Fehler beim Registrieren der Bildformate.\r\nDateierweiterung TIF wurde bereits registriert."));

  auto item = tImageEnItem::CreateForFile(QStringLiteral("/x/a.png"));
  // Option 0 is on for a new item.
  EXPECT_TRUE(item->GetOption(0));
  EXPECT_EQ(item->GetMediaType(), 0x1004);
  tTVMemoryStream s;
  s.Put(item.get());
  const QByteArray bytes(reinterpret_cast<const char*>(s.Memory()), s.Size);
  // Class id 51001, FileName, RelativePath (outside the media directory), Text, option word 1.
  const QByteArray rel = item->GetRelativePath().toLatin1();
  EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(QByteArray("\x39\xC7\x08/x/a.png", 11) + char(rel.size()) + rel +
                                                      QByteArray("\x01" "a\x01\x00", 4)));
  // The option is changed after the bytes were written, so the item read back from the start of
  // the stream still has it on.
  item->SetOption(0, false);
  EXPECT_TRUE(item->IsModified());
  s.Seek(0, 0);
  auto back = s.Get();
  auto* b = dynamic_cast<tImageEnItem*>(back.get());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->GetOption(0));
  // Options are copied from a kind that supports them.
  auto copy = tImageEnItem::CreateFrom(item.get());
  EXPECT_FALSE(copy->GetOption(0));
}

TEST(ImageEnItem, PrintingLoadsOnceAndFallsBackToText) {
  tMediaBase base;
  auto item = tImageEnItem::CreateForFile(WritePng(base, QStringLiteral("bild.png")));
  // Each draw stretches the picture once, but the file is loaded only at the first draw, as
  // `PrintLoads` shows afterwards.
  auto calls = DrawInto(*item, {0, 0, 1000, 1000});
  EXPECT_EQ(CountOps(calls, QStringLiteral("StretchImage")), 1);
  ASSERT_NE(item->PrintBitmap(), nullptr);
  EXPECT_EQ(item->PrintBitmap()->size(), QSize(40, 20));
  calls = DrawInto(*item, {0, 0, 1000, 1000});
  EXPECT_EQ(CountOps(calls, QStringLiteral("StretchImage")), 1);
  EXPECT_EQ(item->PrintLoads(), 1);
  item->SetOption(0, false);  // drops the printed picture
  EXPECT_EQ(item->PrintBitmap(), nullptr);

  // A missing file and a file with unrecognised content print the info text.
  for (const QString& name : {QStringLiteral("weg.png"), QStringLiteral("text.png")}) {
    // Only the second name gets a file, and its content is text, so one case has no file and the
    // other has no picture; neither stretches a picture and each draws one text.
    if (name == QStringLiteral("text.png")) base.MakeFile(name, "das ist kein Bild");
    auto bad = tImageEnItem::CreateForFile(base.Path() + name);
    calls = DrawInto(*bad, {0, 0, 1000, 1000});
    EXPECT_EQ(CountOps(calls, QStringLiteral("StretchImage")), 0) << name.toStdString();
    EXPECT_EQ(CountOps(calls, QStringLiteral("DrawTextEx")), 1) << name.toStdString();
  }
}
