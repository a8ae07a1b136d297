/*
 * Checks the four media item kinds without a user interface: time-unit conversion, each kind's
 * option word and media type, the extension registry filled by the Init*Unit calls, and the byte
 * layout of a stored media item list. Each test first builds a tMediaBase, which sets up the class
 * registry and empties the extension registry. The stream tests then call registerAllKinds before
 * loading. Byte images are built with word and shortStr, passed through loaded and stored, and the
 * written bytes are compared with the input as hex.
 */
#include <gtest/gtest.h>

#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "media/dmpitem.h"
#include "media/imageenitem.h"
#include "media/pdfitem.h"
#include "media/wmpitem.h"
#include "mediasupport.h"

using mediasupport::tMediaBase;

namespace {

// Writes obj through the stream's object writer into memory and returns exactly Size bytes, which
// is what a file would hold for that object.
QByteArray stored(const tStreamable* obj) {
  tTVMemoryStream s;
  s.Put(obj);
  return QByteArray(reinterpret_cast<const char*>(s.Memory()), s.Size);
}

// Reverse of stored: the bytes are written, then the position is rewound to 0 so that Get reads
// from the first byte. Get builds the object from the class ID it finds there, and ownership
// passes to the caller.
std::unique_ptr<tStreamable> loaded(const QByteArray& data) {
  tTVMemoryStream s;
  s.Write(data.constData(), static_cast<int32_t>(data.size()));
  s.Seek(0, 0);
  return s.Get();
}

// A length-prefixed string: one byte holding the size, then the bytes, so only strings up to 255
// bytes fit; shortStr("Ton") gives 0x03 'T' 'o' 'n'.
QByteArray shortStr(const QByteArray& s) { return char(s.size()) + s; }
// A 16-bit value with the low byte first; word(51000), which is 0xC738, gives the bytes 0x38 0xC7.
QByteArray word(int v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff); }

// Returns the message of the Exception that f throws, or a fixed marker text when f returns
// normally, so a test can check the expected message with one EXPECT_EQ.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

// Registers the extensions of all four kinds. A second call of any Init*Unit while the registry
// still holds its extensions reports a message, as the registration test shows.
void registerAllKinds() {
  InitImageEnItemUnit();
  InitWMPItemUnit();
  InitPDFItemUnit();
  InitDMPItemUnit();
}

}  // namespace

TEST(MediaTimeUnits, EveryUnitConvertsBothWays) {
  // Each row pairs a unit code with the length of one unit in milliseconds.
  const struct {
    uint8_t unit;
    int64_t ms;
  } rows[] = {{zfTM, 60},     {zfHM, 600},      {zfSek, 1000}, {zfHStd, 36000},
              {zfMin, 60000}, {zfStd, 3600000}, {zfTMU, 36},   {zfZStd, 360000}};
  // For zfSek (1000 ms), 3000 ms and 3999 ms both give 3 units, and 7 units give 7000 ms.
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.unit));
    EXPECT_EQ(MediaToTimeUnit(3 * r.ms, r.unit), 3);
    EXPECT_EQ(MediaToTimeUnit(3 * r.ms + r.ms - 1, r.unit), 3);  // integer division
    EXPECT_EQ(MediaToMS(7, r.unit), 7 * r.ms);
  }
  // 90000 ms at 600 ms per zfHM unit gives 150.
  EXPECT_EQ(MediaToTimeUnit(90000, zfHM), 150);
  // Unit codes outside the table, here 8 and 255, throw an Exception whose message quotes the
  // code.
  EXPECT_EQ(messageOf([] { MediaToTimeUnit(1000, 8); }), QStringLiteral("Ungültige Zeiteinheit \"8\"."));
  EXPECT_EQ(messageOf([] { MediaToMS(1, 255); }), QStringLiteral("Ungültige Zeiteinheit \"255\"."));
}

TEST(DMPItem, OptionWordBitsAndMediaType) {
  tMediaBase base;
  auto item = tDMPItem::CreateForFile(QStringLiteral("/x/film.avi"));
  // A new video item starts with option word 26, which is 16 + 8 + 2: by the bit table below,
  // options 0, 3 and 6 are on.
  EXPECT_EQ(item->Options, 26);
  EXPECT_FALSE(item->IsModified());
  const struct {
    int index;
    bool on;
    uint16_t bit;
  } bits[] = {{0, true, 16}, {3, true, 2}, {6, true, 8}, {7, false, 1}, {12, false, 4}};
  // Each switch is flipped, checked to clear or set exactly its own bit, and then put back, so the
  // word ends where it started.
  for (const auto& b : bits) {
    SCOPED_TRACE(b.index);
    EXPECT_TRUE(item->HasOption(b.index));
    EXPECT_EQ(item->GetOption(b.index), b.on);
    item->SetOption(b.index, !b.on);
    EXPECT_EQ(item->Options & b.bit, b.on ? 0 : b.bit);
    item->SetOption(b.index, b.on);
  }
  EXPECT_EQ(item->Options, 26);
  // IsModified is true although the word is back at 26, so setting an option marks the item even
  // when nothing changes in the end.
  EXPECT_TRUE(item->IsModified());
  for (int i : {1, 2, 11}) EXPECT_TRUE(item->HasOption(i));
  for (int i : {4, 5, 8, 9, 10, 13}) EXPECT_FALSE(item->HasOption(i));
  // The media type differs between an item with a file name and one with an empty name.
  EXPECT_EQ(item->GetMediaType(), 65664);
  EXPECT_EQ(tDMPItem::CreateForFile(QString())->GetMediaType(), 65537);
  // The actions without a view do nothing (no ui installed here).
  item->SetOption(1, true);
  item->SetOption(2, true);
  item->SetOption(11, true);
  // Options 1, 2 and 11 exist but do not touch the word, so it stays at 26.
  EXPECT_EQ(item->Options, 26);
  // Options are taken over from another video item.
  item->SetOption(7, true);
  item->SetOption(0, false);
  // CreateFrom copies the option word of the source item, here with option 7 on and option 0 off,
  // yet the copy starts unmodified.
  auto copy = tDMPItem::CreateFrom(item.get());
  EXPECT_EQ(copy->Options, item->Options);
  EXPECT_FALSE(copy->IsModified());
}

TEST(WMPItem, OptionWordBitsAndMediaTypeByExtension) {
  tMediaBase base;
  auto item = tWMPItem::CreateForFile(QStringLiteral("/x/ton.wav"));
  // 187 is 128 + 32 + 16 + 8 + 2 + 1 in the bit table below: options 0, 3, 4, 6, 7 and 8 are on,
  // while 5 and 9 are off.
  EXPECT_EQ(item->Options, 187);
  EXPECT_FALSE(item->GetOption(9));
  EXPECT_TRUE(item->GetOption(8));
  EXPECT_FALSE(item->GetOption(5));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(item->HasOption(i));
  EXPECT_FALSE(item->HasOption(10));
  const struct {
    int index;
    uint16_t bit;
  } bits[] = {{0, 128}, {3, 1}, {4, 2}, {5, 4}, {6, 8}, {7, 16}, {8, 32}, {9, 64}};
  // XOR with the saved word checks that ToggleOption flips only the listed bit and no other.
  for (const auto& b : bits) {
    SCOPED_TRACE(b.index);
    const uint16_t before = item->Options;
    item->ToggleOption(b.index);
    EXPECT_EQ(item->Options, before ^ b.bit);
    item->ToggleOption(b.index);
  }
  EXPECT_TRUE(item->IsModified());
  const struct {
    const char* name;
    int32_t type;
  } types[] = {{"x.wav", 16400}, {"x.MP3", 16400}, {"x.cda", 16416}, {"x.mid", 16448}, {"x.rmi", 16448},
               {"x.m3u", 16640}, {"x.asx", 16640}, {"x.asf", 17024}, {"x.wm", 17024},  {"x.ogg", 16385},
               {"", 16385},      {"x", 16385}};
  // The type is chosen by extension, without regard to case, as x.MP3 shows. An unknown extension,
  // no extension and an empty name all give the same fallback value.
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(tWMPItem::CreateForFile(QString::fromLatin1(t.name))->GetMediaType(), t.type);
  }
}

TEST(PDFItem, ToolbarBitAndMediaType) {
  tMediaBase base;
  auto item = tPDFItem::CreateForFile(QStringLiteral("/x/doc.pdf"));
  // PDF items start with every option off. Option 10 is stored as bit 1, and option 0 does not
  // exist.
  EXPECT_EQ(item->Options, 0);
  EXPECT_FALSE(item->GetOption(10));
  EXPECT_TRUE(item->HasOption(1));
  EXPECT_TRUE(item->HasOption(10));
  EXPECT_FALSE(item->HasOption(0));
  item->SetOption(10, true);
  EXPECT_EQ(item->Options, 1);
  EXPECT_TRUE(item->IsModified());
  EXPECT_EQ(item->GetMediaType(), 8200);
  EXPECT_EQ(tPDFItem::CreateForFile(QString())->GetMediaType(), 8193);
  // The copy takes over option 10 from the source item.
  auto copy = tPDFItem::CreateFrom(item.get());
  EXPECT_TRUE(copy->GetOption(10));
}

TEST(MediaKinds, RegistrationIsAlwaysThereAndTwiceIsReported) {
  tMediaBase base;
  testsupport::presenter().clear();
  registerAllKinds();
  // The first registration of all four kinds reports nothing.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("avi")), MediaClassOf<tDMPItem>());
  // The lookup ignores case, so "MPE" finds the video kind.
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("MPE")), MediaClassOf<tDMPItem>());
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("wav")), MediaClassOf<tWMPItem>());
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("wm")), MediaClassOf<tWMPItem>());
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("pdf")), MediaClassOf<tPDFItem>());
  EXPECT_EQ(GetMediaFileDescription(QStringLiteral("mpg")), QStringLiteral("Videodatei (MPEG)"));
  EXPECT_EQ(GetMediaFileDescription(QStringLiteral("m3u")), QStringLiteral("Medienwiedergabeliste"));
  EXPECT_EQ(GetMediaFileDescription(QStringLiteral("pdf")), QStringLiteral("Adobe Acrobat Document"));
  // Registering three kinds again gives one message per kind, in call order, each naming an
  // already registered extension in upper case; the image kind is not registered again and adds
  // nothing.
  InitWMPItemUnit();
  InitPDFItemUnit();
  InitDMPItemUnit();
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList({QStringLiteral("Fehler beim Registrieren der Multimediaformate.\r\n"
                                        "Dateierweiterung WAV wurde bereits registriert."),
                         QStringLiteral("Fehler beim Registrieren der Dateiformate.\r\n"
                                        "Dateierweiterung PDF wurde bereits registriert."),
                         QStringLiteral("Fehler beim Registrieren der Multimediaformate.\r"
                                        "Dateierweiterung AVI wurde bereits registriert.")}));
  // Clears the messages so that later tests start with an empty presenter.
  testsupport::presenter().clear();
}

// One item of each kind, stored: the base layout (FileName, RelativePath, Text) and for the
// kinds with options their option word.
TEST(MediaKinds, ListWithEveryKindLoadsAndStoresByteForByte) {
  tMediaBase base;
  registerAllKinds();
  // The layout is the list class 51000, the item count 5 and two further words, then the items.
  // Each item holds its class ID, file name, relative path and text, plus an option word for every
  // kind here except the default item 51006. A final word is read back as the current index 2.
  const QByteArray data = word(51000) + word(5) + word(10) + word(5) +                            //
                          word(51001) + shortStr("/x/a.png") + shortStr("") + shortStr("Bild") + word(0) +
                          word(51002) + shortStr("/x/b.wav") + shortStr("") + shortStr("Ton") + word(0x40 | 0x20) +
                          word(51003) + shortStr("/x/c.pdf") + shortStr("") + shortStr("Dok") + word(1) +
                          word(51005) + shortStr("/x/d.avi") + shortStr("") + shortStr("Film") + word(1 | 4) +
                          word(51006) + shortStr("/x/e.txt") + shortStr("") + shortStr("Notiz") +  //
                          word(2);
  auto obj = loaded(data);
  auto* list = dynamic_cast<tMediaItems*>(obj.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 5);
  EXPECT_NE(dynamic_cast<tImageEnItem*>(list->ItemAt(0)), nullptr);
  auto* wmp = dynamic_cast<tWMPItem*>(list->ItemAt(1));
  ASSERT_NE(wmp, nullptr);
  // The WMP word 0x40|0x20 sets bits 64 and 32, which are options 9 and 8; bit 1, option 3, is
  // clear.
  EXPECT_TRUE(wmp->GetOption(9));
  EXPECT_FALSE(wmp->GetOption(3));
  auto* pdf = dynamic_cast<tPDFItem*>(list->ItemAt(2));
  ASSERT_NE(pdf, nullptr);
  // A PDF word of 1 means option 10 is on.
  EXPECT_TRUE(pdf->GetOption(10));
  auto* dmp = dynamic_cast<tDMPItem*>(list->ItemAt(3));
  ASSERT_NE(dmp, nullptr);
  // The video word 1|4 means options 7 and 12 are on; bit 16, option 0, is clear.
  EXPECT_TRUE(dmp->GetOption(7));
  EXPECT_TRUE(dmp->GetOption(12));
  EXPECT_FALSE(dmp->GetOption(0));
  EXPECT_NE(dynamic_cast<tDefaultMediaItem*>(list->ItemAt(4)), nullptr);
  EXPECT_EQ(list->GetCurrentIndex(), 2);
  // Storing writes back the same bytes, so no field is lost or reordered.
  EXPECT_EQ(testsupport::hex(stored(list)), testsupport::hex(data));
}

// A video, sound or PDF file stored as a default item (as a program without the kinds wrote
// it) becomes an item of its kind with the kind's default options, which are then stored.
TEST(MediaKinds, DefaultItemsOfMediaFilesBecomeTheirKind) {
  tMediaBase base;
  registerAllKinds();
  // Three default items (class 51006) without an option word, then a current index of 0.
  const QByteArray data = word(51000) + word(3) + word(10) + word(5) +                          //
                          word(51006) + shortStr("/x/b.wav") + shortStr("") + shortStr("Ton") +  //
                          word(51006) + shortStr("/x/c.pdf") + shortStr("") + shortStr("Dok") +  //
                          word(51006) + shortStr("/x/d.avi") + shortStr("") + shortStr("Film") + word(0);
  auto obj = loaded(data);
  auto* list = dynamic_cast<tMediaItems*>(obj.get());
  ASSERT_NE(list, nullptr);
  // Each item is now stored under its kind's class ID with that kind's default option word: 187
  // for sound, 0 for PDF and 26 for video, the same values that CreateForFile gives.
  const QByteArray again = word(51000) + word(3) + word(10) + word(5) +                                      //
                           word(51002) + shortStr("/x/b.wav") + shortStr("") + shortStr("Ton") + word(187) +  //
                           word(51003) + shortStr("/x/c.pdf") + shortStr("") + shortStr("Dok") + word(0) +    //
                           word(51005) + shortStr("/x/d.avi") + shortStr("") + shortStr("Film") + word(26) + word(0);
  EXPECT_EQ(testsupport::hex(stored(list)), testsupport::hex(again));
}
