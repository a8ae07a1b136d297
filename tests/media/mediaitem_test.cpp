/*
 * Tests the media items, the list that holds them, and the registry of file extensions. An item
 * keeps a file name, a path relative to the media directory and a text. The item finds its file
 * again after the file was moved or copied in another letter case. The registry maps normalised
 * extensions to item classes and builds the open-file filters. The list chooses an item class by
 * extension, stores the new layout and converts older stored layouts on load.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "media/mediaitem.h"
#include "mediasupport.h"
#include "platform/shell.h"
#include "printing/metafilerecorder.h"

using mediasupport::tMediaBase;
using mediasupport::tTestKindItem;

namespace {

// Writes the object through a memory stream and returns the stream's bytes.
QByteArray stored(const tStreamable* obj) {
  tTVMemoryStream s;
  s.Put(obj);
  return QByteArray(reinterpret_cast<const char*>(s.Memory()), s.Size);
}

// Reads an object back from raw bytes; the seek to 0 is needed because writing leaves the position
// at the end.
std::unique_ptr<tStreamable> loaded(const QByteArray& data) {
  tTVMemoryStream s;
  s.Write(data.constData(), static_cast<int32_t>(data.size()));
  s.Seek(0, 0);
  return s.Get();
}

// A string with one leading length byte, so it only holds up to 255 bytes.
QByteArray shortStr(const QByteArray& s) { return char(s.size()) + s; }
// A 16-bit value in little-endian order, low byte first.
QByteArray word(int v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff); }

// Runs `f` and returns the message of the `Exception` it raises, or "<no exception>" when it
// raises none.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

}  // namespace

TEST(MediaItem, FileNameGivesRelativePathAndTextAndEmptyTextShowsLeer) {
  tMediaBase base;
  // The relative path is taken against the media directory, and the text is the file name with
  // only its last extension removed: "Halle 3.Band.jpg" gives "Halle 3.Band".
  auto item = tDefaultMediaItem::CreateForFile(base.Path() + QStringLiteral("Sub/Halle 3.Band.jpg"));
  EXPECT_EQ(item->GetRelativePath(), QStringLiteral("Sub/Halle 3.Band.jpg"));
  EXPECT_EQ(item->GetText(), QStringLiteral("Halle 3.Band"));
  EXPECT_FALSE(item->IsModified());
  item->SetFileName(QStringLiteral("/x/NoDot"));
  EXPECT_EQ(item->GetText(), QStringLiteral("NoDot"));

  // An empty text reads back as "(leer)", and a 300-character text is cut to 255.
  item->SetText(QString());
  EXPECT_EQ(item->GetText(), QStringLiteral("(leer)"));
  item->SetText(QString(300, u'a'));
  EXPECT_EQ(item->GetText().size(), 255);
  item->SetText(QString());
  // Stored layout: class id 51006, then FileName, RelativePath and Text as short strings;
  // the empty text stays empty.
  item->SetFileName(QStringLiteral("/a/b.txt"));
  item->SetRelativePath(QStringLiteral("b.txt"));
  item->SetText(QString());
  const QByteArray expected = word(51006) + shortStr("/a/b.txt") + shortStr("b.txt") + shortStr("");
  EXPECT_EQ(testsupport::hex(stored(item.get())), testsupport::hex(expected));
  auto back = loaded(expected);
  auto* b = dynamic_cast<tDefaultMediaItem*>(back.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetFileName(), QStringLiteral("/a/b.txt"));
  EXPECT_EQ(b->GetText(), QStringLiteral("(leer)"));
  // The loaded item shows "(leer)" for its stored empty text and still compares equal to the item
  // it came from.
  EXPECT_TRUE(b->IsEqual(item.get()));
}

TEST(MediaItem, PlainBaseItemCannotBeStored) {
  tMediaBase base;
  struct tPlain : tMediaItem {
    // An item of the base class itself has no stored layout, so `Put` raises.
    tPlain() : tMediaItem(kLoading) {}
  } plain;
  tTVMemoryStream s;
  EXPECT_THROW(s.Put(&plain), Exception);
}

TEST(MediaItem, FullPathFindsMovedFilesAndInfoFallsBackToStoredName) {
  tMediaBase base;
  const QString original = base.MakeFile(QStringLiteral("Bild.dat"));
  auto item = tDefaultMediaItem::CreateForFile(original);
  EXPECT_EQ(item->GetFullPath(), original);
  // Moved into a subdirectory of the media base directory.
  QDir().mkpath(base.Path() + QStringLiteral("A/B"));
  ASSERT_TRUE(QFile::rename(original, base.Path() + QStringLiteral("A/B/Bild.dat")));
  EXPECT_EQ(QDir::cleanPath(item->GetFullPath()), QDir::cleanPath(base.Path() + QStringLiteral("A/B/Bild.dat")));
  // Found nowhere: empty, CheckFile complains and the info shows the stored name.
  QFile::remove(base.Path() + QStringLiteral("A/B/Bild.dat"));
  EXPECT_EQ(item->GetFullPath(), QString());
  // With no file found, `GetFullPath` is empty and `CheckFile` raises.
  EXPECT_EQ(messageOf([&] { item->CheckFile(); }), QStringLiteral("Datei kann nicht geöffnet werden."));
  item->SetError(true);
  item->SetErrorText(QStringLiteral("Fehlertext"));
  // The info text still names the stored file name, and once an error is set it ends with two line
  // breaks and the error text.
  const QString info = item->ItemInfoText();
  EXPECT_TRUE(info.startsWith(QStringLiteral("Eintrag: Bild\rDateiname: ") + original + QStringLiteral("\rDateityp: ")))
      << info.toStdString();
  EXPECT_TRUE(info.endsWith(QStringLiteral("\r\rFehlertext")));
  testsupport::presenter().clear();
  item->ShowItemInfo();
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().texts().front(), info);
  // Outside the media tree at its stored place.
  QTemporaryDir other;
  const QString elsewhere = base.MakeFile(other.path() + QStringLiteral("/fern.dat"));
  auto far = tDefaultMediaItem::CreateForFile(elsewhere);
  // A file outside the media tree is found at its stored place; empty name and path resolve to an
  // empty path.
  EXPECT_EQ(far->GetFullPath(), elsewhere);
  EXPECT_EQ(ResolveMediaFile(QString(), QString()), QString());
}

TEST(MediaItem, FilesCopiedInAnotherCaseAreFound) {
  // Studies from another system name their files in another case than the copied folder.
  tMediaBase base;
  const QString stored = base.Path() + QStringLiteral("Fotos/Bild.jpg");
  auto item = tDefaultMediaItem::CreateForFile(stored);
  const QString copied = base.MakeFile(QStringLiteral("Fotos/BILD.JPG"));
  // The stored "Fotos/Bild.jpg" finds "Fotos/BILD.JPG", so the lookup ignores letter case.
  EXPECT_EQ(QDir::cleanPath(item->GetFullPath()), QDir::cleanPath(copied));
  // By its name alone at the top of the media tree, too.
  QFile::remove(copied);
  // With the copy gone, the bare name is found in another case at the top of the media tree.
  const QString top = base.MakeFile(QStringLiteral("bild.JPG"));
  EXPECT_EQ(QDir::cleanPath(item->GetFullPath()), QDir::cleanPath(top));
}

TEST(MediaItem, FoldersCopiedInAnotherCaseAreFound) {
  // A study from another system stores "bilder\foto1.jpg"; the copied tree spells folder and
  // file in upper case.
  tMediaBase base;
  auto item = tDefaultMediaItem::CreateForFile(base.Path() + QStringLiteral("x.jpg"));
  // The stored names use backslashes, but the file on disk lies under "BILDER/FOTO1.JPG".
  item->SetFileName(QStringLiteral("C:\\Daten\\Medien\\bilder\\foto1.jpg"));
  item->SetRelativePath(QStringLiteral("bilder\\foto1.jpg"));
  const QString copied = base.MakeFile(QStringLiteral("BILDER/FOTO1.JPG"));
  EXPECT_EQ(QDir::cleanPath(item->GetFullPath()), QDir::cleanPath(copied));
  // Moved deeper into the tree: the subfolder search finds the name in any case as well.
  QDir().mkpath(base.Path() + QStringLiteral("Archiv/2004"));
  const QString moved = base.Path() + QStringLiteral("Archiv/2004/Foto1.JPG");
  ASSERT_TRUE(QFile::rename(copied, moved));
  EXPECT_EQ(QDir::cleanPath(item->GetFullPath()), QDir::cleanPath(moved));
  QFile::remove(moved);
  // Once the file is gone from everywhere, no path is found.
  EXPECT_EQ(item->GetFullPath(), QString());
}

TEST(MediaItem, AMediaFolderSetInAnotherCaseThanTheDiskFindsEveryFile) {
  // On the disk the folder is "Media"; the setting spells it in another case. Every way a
  // file is found (stored relative path, name at the top, name anywhere below) finds it.
  tMediaBase base;
  const QString root = QDir::cleanPath(base.Path() + QStringLiteral(".."));
  // Files are made at the top, one level down, two levels down and three levels down, and one file
  // name is in upper case on the disk.
  for (const char* f : {"a.jpg", "Fotos/b.jpg", "Fotos/2004/c.jpg", "Archiv/D.JPG", "x/y/z/e.png"})
    base.MakeFile(QString::fromLatin1(f));
  struct Fall {
    const char* fileName;  // as stored; "%1" stands for the folder above the media folder
    const char* relativePath;  // as stored; nullptr: the name is looked up with FindMediaFile
    const char* found;         // below the media folder as the disk spells it
  };
  const Fall faelle[] = {
      {"%1/MEDIA/a.jpg", "a.jpg", "a.jpg"},
      {"a.jpg", nullptr, "a.jpg"},
      {"C:\\Daten\\Medien\\b.jpg", "b.jpg", "Fotos/b.jpg"},
      {"b.jpg", nullptr, "Fotos/b.jpg"},
      {"%1/MEDIA/Fotos/b.jpg", nullptr, "Fotos/b.jpg"},
      {"c.jpg", nullptr, "Fotos/2004/c.jpg"},
      {"C:\\x\\c.jpg", "fotos\\2004\\C.JPG", "Fotos/2004/c.jpg"},
      {"%1/Media/Archiv/D.JPG", nullptr, "Archiv/D.JPG"},
      {"d.jpg", nullptr, "Archiv/D.JPG"},
      {"C:\\Medien\\d.jpg", "verschoben\\d.jpg", "Archiv/D.JPG"},
      {"x/y/z/e.png", nullptr, "x/y/z/e.png"},
      {"E.PNG", nullptr, "x/y/z/e.png"},
      {"C:\\Daten\\e.png", "X\\Y\\Z\\E.png", "x/y/z/e.png"},
  };
  // Each spelling of the media folder, one with a trailing slash, is set as the media directory;
  // the source below adds a slash only where it is missing.
  for (const char* setting : {"MEDIA", "Media", "media", "MEDIA/"}) {
    const QString basePath = root + u'/' + QString::fromLatin1(setting);
    SetMediaBasePathSource([basePath] { return basePath.endsWith(u'/') ? basePath : basePath + u'/'; });
    for (const Fall& f : faelle) {
      SCOPED_TRACE(std::string(setting) + " " + f.fileName);
      // "%1" becomes the folder above the media folder, so those stored names point into the media
      // folder spelled in another case.
      const QString fileName = QString::fromLatin1(f.fileName).replace(QStringLiteral("%1"), root);
      const QString expected = base.Path() + QString::fromLatin1(f.found);
      // Cases without a relative path test `FindMediaFile` with the name alone.
      if (!f.relativePath) {
        EXPECT_EQ(QDir::cleanPath(FindMediaFile(fileName)), QDir::cleanPath(expected));
        continue;
      }
      // The item is created on an existing file and then given the stored name and relative path
      // under test. "verschoben\\d.jpg" names no existing folder, so that case is found by the
      // name alone.
      auto item = tDefaultMediaItem::CreateForFile(base.Path() + QStringLiteral("a.jpg"));
      item->SetFileName(fileName);
      item->SetRelativePath(QString::fromLatin1(f.relativePath));
      EXPECT_EQ(QDir::cleanPath(item->GetFullPath()), QDir::cleanPath(expected));
    }
  }
}

TEST(MediaItem, CopyConstructorTakesRelativePathAndTextUnlessPlaceholder) {
  tMediaBase base;
  // A null source raises instead of giving an item.
  EXPECT_EQ(messageOf([] { tDefaultMediaItem::CreateFrom(nullptr); }),
            QStringLiteral("Ungültiges Eintragsobjekt."));
  auto src = tTestKindItem::CreateForFile(QStringLiteral("/x/Foto.bmp"));
  src->SetRelativePath(QStringLiteral("alt/Foto.bmp"));
  src->SetText(QStringLiteral("Mein Foto"));
  src->SetOption(0, false);
  // The copy takes the relative path, the text and the option of the source.
  auto copy = tTestKindItem::CreateFrom(src.get());
  EXPECT_EQ(copy->GetRelativePath(), QStringLiteral("alt/Foto.bmp"));
  EXPECT_EQ(copy->GetText(), QStringLiteral("Mein Foto"));
  EXPECT_FALSE(copy->GetOption(0));
  EXPECT_TRUE(copy->IsEqual(src.get()));
  // Equality includes the option, so toggling it on the copy breaks equality.
  copy->ToggleOption(0);
  EXPECT_FALSE(copy->IsEqual(src.get()));
  // A default item supports no option: not equal to a kind that supports one.
  auto plain = tDefaultMediaItem::CreateFrom(src.get());
  EXPECT_FALSE(plain->IsEqual(src.get()));
  // Both texts count as placeholders, so the copy takes its text from the file name, "Foto",
  // instead.
  for (const char* placeholder : {"leerer Eintrag", ""}) {
    src->SetText(QString::fromUtf8(placeholder));
    EXPECT_EQ(tTestKindItem::CreateFrom(src.get())->GetText(), QStringLiteral("Foto"));
  }
}

TEST(MediaRegistry, NormalisesExtensionsAndRejectsDuplicates) {
  tMediaBase base;
  // Before anything is registered, the filter has only the all-files entry and any extension gives
  // the default class.
  EXPECT_EQ(GetMediaFileFilter(), QStringLiteral("Alle Dateien (*.*)|*.*"));
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("jpg")), MediaClassOf<tDefaultMediaItem>());
  const auto* kind = MediaClassOf<tTestKindItem>();
  RegisterMediaFileType({QStringLiteral("TIF"), QStringLiteral("TIFF")}, QStringLiteral("TIFF Bitmap"), kind);
  // " .Jpg " is registered without its spaces and dot, so every spelling in the loop below finds
  // the same kind and description.
  RegisterMediaFileType({QStringLiteral(" .Jpg "), QStringLiteral("jpeg"), QStringLiteral("JPE")},
                        QStringLiteral("JPEG Bitmap"), kind);
  for (const char* e : {"jpg", ".JPG", "  Jpg  "}) {
    EXPECT_EQ(GetMediaItemClass(QString::fromLatin1(e)), kind) << e;
    EXPECT_EQ(GetMediaFileDescription(QString::fromLatin1(e)), QStringLiteral("JPEG Bitmap"));
  }
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("xyz")), MediaClassOf<tDefaultMediaItem>());
  EXPECT_EQ(GetMediaFileDescription(QStringLiteral("xyz")), QString());
  // Extensions compare case-insensitively: "tif" collides with "TIF", and the message names it in
  // upper case.
  EXPECT_EQ(messageOf([&] { RegisterMediaFileType({QStringLiteral("tif")}, QStringLiteral("Andere"), kind); }),
            QStringLiteral("Dateierweiterung TIF wurde bereits registriert."));
  // A repeat within one call registers the first and raises at the second.
  EXPECT_EQ(messageOf([&] {
              // "gif" is registered before "GIF" raises, so the lookup afterwards finds the kind.
              RegisterMediaFileType({QStringLiteral("gif"), QStringLiteral("GIF")}, QStringLiteral("CompuServe Bitmap"),
                                    kind);
            }),
            QStringLiteral("Dateierweiterung GIF wurde bereits registriert."));
  EXPECT_EQ(GetMediaItemClass(QStringLiteral("gif")), kind);
  // Each entry lists its extensions in upper case in alphabetical order, e.g. "JPE;JPEG;JPG" from
  // "Jpg", "jpeg", "JPE".
  EXPECT_EQ(GetMediaFileFilter(), QStringLiteral("Alle Dateien (*.*)|*.*|CompuServe Bitmap (*.GIF)|*.GIF|"
                                                 "JPEG Bitmap (*.JPE;*.JPEG;*.JPG)|*.JPE;*.JPEG;*.JPG|"
                                                 "TIFF Bitmap (*.TIF;*.TIFF)|*.TIF;*.TIFF"));
  // The image filter takes only the image kind's extensions.
  EXPECT_EQ(GetImageFileFilter(), QStringLiteral("Alle Dateien (*.*)|*.*"));
  SetImageItemClass(kind);
  EXPECT_TRUE(GetImageFileFilter().contains(QStringLiteral("|JPEG Bitmap (*.JPE;*.JPEG;*.JPG)|")));
  SetImageItemClass(nullptr);
  // A blank extension, an empty description and a null class are each refused with their own
  // message.
  EXPECT_EQ(messageOf([&] { RegisterMediaFileType({QStringLiteral(" ")}, QStringLiteral("Leer"), kind); }),
            QStringLiteral("Ungültige Dateinamenerweiterung."));
  EXPECT_EQ(messageOf([&] { RegisterMediaFileType({QStringLiteral("ABC")}, QString(), kind); }),
            QStringLiteral("Ungültige Dateiformatbeschreibung."));
  EXPECT_EQ(messageOf([&] { RegisterMediaFileType({QStringLiteral("ABD")}, QStringLiteral("X"), nullptr); }),
            QStringLiteral("Ungültige Multimediaklasse."));
}

TEST(MediaItems, AddSelectDeleteAndEquality) {
  tMediaBase base;
  RegisterMediaFileType({QStringLiteral("bmp")}, QStringLiteral("Windows Bitmap"), MediaClassOf<tTestKindItem>());
  auto list = MakeStreamable<tMediaItems>();
  EXPECT_EQ(list->GetCurrentIndex(), -1);
  EXPECT_EQ(list->LastDirectory, base.Path());
  // The class is chosen by extension in any case: "a.BMP" gives the registered kind, "b.doc" the
  // default item.
  tMediaItem* a = list->Add(QStringLiteral("/x/a.BMP"), false);
  EXPECT_NE(dynamic_cast<tTestKindItem*>(a), nullptr);
  EXPECT_TRUE(list->IsModified());
  // Passing true selects the new item, so it becomes the current one.
  tMediaItem* b = list->Add(QStringLiteral("/x/b.doc"), true);
  EXPECT_NE(dynamic_cast<tDefaultMediaItem*>(b), nullptr);
  EXPECT_EQ(list->GetCurrentItem(), b);
  EXPECT_EQ(list->ItemAt(5), nullptr);
  EXPECT_EQ(b->GetMediaType(), 0x802);

  auto other = MakeStreamable<tMediaItems>();
  other->Add(QStringLiteral("/x/b.doc"), false);
  other->Add(QStringLiteral("/x/a.BMP"), false);
  other->SetCurrentIndex(1);
  // Equality compares the items in order, so the same files in the other order are not equal.
  EXPECT_FALSE(list->IsEqual(other.get()));  // other order
  auto same = MakeStreamable<tMediaItems>();
  same->Add(QStringLiteral("/x/a.BMP"), false);
  same->Add(QStringLiteral("/x/b.doc"), false);
  // The items and their order match, but the current index is part of equality too.
  EXPECT_FALSE(list->IsEqual(same.get()));  // only the current index differs
  same->SetCurrentIndex(1);
  EXPECT_TRUE(list->IsEqual(same.get()));
  EXPECT_FALSE(list->IsEqual(nullptr));

  // The current item is removed and nothing is selected afterwards.
  list->DeleteCurrent();
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetCurrentIndex(), -1);
  bool released = false;
  // The callback runs when the list is destroyed.
  list->ReleaseCallback = [&] { released = true; };
  list.reset();
  EXPECT_TRUE(released);
}

TEST(MediaItems, StoredLayoutAndLoadingConvertsAndDrops) {
  tMediaBase base;
  RegisterMediaFileType({QStringLiteral("bmp")}, QStringLiteral("Windows Bitmap"), MediaClassOf<tTestKindItem>());
  // 51000: Count 3, Limit 10, Delta 5; an item of the old picture layout (21014, flags 0,
  // text "leerer Eintrag", file a.bmp), a default item without file name, a default item of
  // a bmp file (converted to the registered kind); CurrentIndex 3.
  const QByteArray data = word(51000) + word(3) + word(10) + word(5) + word(21014) + word(0) +
                          shortStr("leerer Eintrag") + shortStr("/x/a.bmp") + word(51006) + shortStr("") +
                          shortStr("") + shortStr("T") + word(51006) + shortStr("/x/c.bmp") + shortStr("c.bmp") +
                          shortStr("Drei") + word(3);
  auto obj = loaded(data);
  auto* list = dynamic_cast<tMediaItems*>(obj.get());
  ASSERT_NE(list, nullptr);
  // The stored count is 3, but the item without a file name is dropped; the stored current index 3
  // is then beyond the two items and reads as -1.
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetCurrentIndex(), -1);
  EXPECT_EQ(list->LastDirectory, base.Path());
  auto* first = dynamic_cast<tTestKindItem*>(list->ItemAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetRelativePath(), QString());
  // The placeholder text of the old item is replaced by the file name without extension, and the
  // old layout gives no relative path.
  EXPECT_EQ(first->GetText(), QStringLiteral("a"));
  EXPECT_FALSE(first->GetOption(0));  // taken over from the old flags
  auto* second = dynamic_cast<tTestKindItem*>(list->ItemAt(1));
  ASSERT_NE(second, nullptr);
  // The default item of a .bmp file comes back as the registered kind and keeps its text and
  // relative path.
  EXPECT_EQ(second->GetText(), QStringLiteral("Drei"));
  EXPECT_EQ(second->GetRelativePath(), QStringLiteral("c.bmp"));

  // Old list id 21015 with an old picture item 21016 keeping its text; a kind item stays as it is.
  const QByteArray old = word(21015) + word(2) + word(10) + word(5) + word(21016) + word(1) + shortStr("Alt") +
                         shortStr("/x/d.bmp") + word(51099) + shortStr("/x/e.bmp") + shortStr("e.bmp") +
                         shortStr("E") + word(0) + word(1);
  auto obj2 = loaded(old);
  auto* list2 = dynamic_cast<tMediaItems*>(obj2.get());
  ASSERT_NE(list2, nullptr);
  ASSERT_EQ(list2->Count(), 2);
  // The old picture item keeps its own text "Alt", and its flags turn the option on.
  EXPECT_EQ(list2->ItemAt(0)->GetText(), QStringLiteral("Alt"));
  EXPECT_TRUE(list2->ItemAt(0)->GetOption(0));
  EXPECT_EQ(list2->GetCurrentIndex(), 1);
  // Stored again: the new layout, byte for byte.
  const QByteArray again = word(51000) + word(2) + word(10) + word(5) + word(51099) + shortStr("/x/d.bmp") +
                           shortStr("") + shortStr("Alt") + word(1) + word(51099) + shortStr("/x/e.bmp") +
                           shortStr("e.bmp") + shortStr("E") + word(0) + word(1);
  EXPECT_EQ(testsupport::hex(stored(list2)), testsupport::hex(again));
}

TEST(MediaItems, OleSaverSkipsItsBytes) {
  // A counted block of 10000 filler bytes is followed by one byte 5.
  const QByteArray data = QByteArray("\x10\x27\x00\x00", 4) + QByteArray(10000, 'z') + QByteArray("\x05", 1);
  tTVMemoryStream s;
  s.Write(data.constData(), static_cast<int32_t>(data.size()));
  s.Seek(0, 0);
  // The counted block is skipped, so the next read gets 5 and the stream status stays 0.
  LoadOLESaverOld(s);
  EXPECT_EQ(s.ReadU8(), 5);
  EXPECT_EQ(s.GetStatus(), 0);
}

TEST(MediaItem, OpenReportsShellFailureWithSystemText) {
  tMediaBase base;
  std::vector<platform::tShellExecuteRequest> calls;
  // The executor records each request and fails with error 2.
  platform::SetShellExecutor([&](const platform::tShellExecuteRequest& r) {
    calls.push_back(r);
    platform::SetShellLastError(2);
    return 2;
  });
  // The file does not exist, so `Open` passes an empty file, and `OpenWith` runs the system's
  // open-with dialog with the verb "open".
  auto item = tDefaultMediaItem::CreateForFile(QStringLiteral("/nirgends/x.doc"));
  testsupport::presenter().clear();
  item->Open();
  item->OpenWith();
  // Resets the executor so later tests use the normal shell call.
  platform::SetShellExecutor({});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].File, QString());
  EXPECT_EQ(calls[1].File, QStringLiteral("rundll32.exe"));
  EXPECT_EQ(calls[1].Verb, QStringLiteral("open"));
  EXPECT_EQ(calls[1].Parameters, QStringLiteral("shell32.dll,OpenAs_RunDLL "));
  // Each failed call shows one message: the fixed line followed by the system's text for the
  // error.
  ASSERT_EQ(testsupport::presenter().texts().size(), 2);
  EXPECT_EQ(testsupport::presenter().texts().front(),
            QStringLiteral("Fehler beim Aufruf der verknüpften Anwendung.\r") + platform::SystemErrorMessage(2));
}

TEST(MediaItem, DrawPrintsInfoTextAndRestoresRecorderState) {
  tMediaBase base;
  auto item = tDefaultMediaItem::CreateForFile(QStringLiteral("/x/Plan.qqq"));
  // Drawing without a recorder draws nothing.
  item->Draw(nullptr, {0, 0, 100, 100});
  platform::tCanvasLog log;
  // The scope records the canvas calls made while it exists.
  platform::tCanvasLogScope scope(log);
  tMetaFileRecorder r;
  r.StartPage(1);
  r.GetFont().Name = QStringLiteral("Courier");
  r.SetTextAlign(6);
  // Draw sets its own font and alignment, and afterwards the recorder has the font and alignment
  // it had before.
  item->Draw(&r, {100, 200, 1100, 800});
  EXPECT_EQ(r.GetFont().Name, QStringLiteral("Courier"));
  EXPECT_EQ(r.GetTextAlign(), 6);
  r.EndPage();
  const auto calls = log.Of(QStringLiteral("DrawTextEx"));
  ASSERT_EQ(calls.size(), 1u);
  // The unknown extension is shown as its upper-case form followed by " File".
  EXPECT_EQ(calls[0].Text, QStringLiteral("Eintrag: Plan\rDateiname: /x/Plan.qqq\rDateityp: QQQ File"));
  EXPECT_EQ(calls[0].FontName, QStringLiteral("Arial"));
  EXPECT_EQ(calls[0].FontHeight, -35);
  ASSERT_GE(calls[0].Args.size(), 4u);
  // The text starts 10 units inside the rectangle: x 110 from left 100, and y from top 200 plus
  // 10, converted by the recorder.
  EXPECT_EQ(calls[0].Args[0], 110);
  EXPECT_EQ(calls[0].Args[1], r.ConvY(210));
}

TEST(MediaItem, WithoutMediaUiItemsHaveNoViewAndStayHidden) {
  tMediaBase base;
  auto item = tDefaultMediaItem::CreateForFile(base.MakeFile(QStringLiteral("notiz.txt")));
  // Without the media UI there is no view, so the item stays hidden and the control calls do
  // nothing and set no error.
  item->SetVisible(true);
  EXPECT_FALSE(item->IsVisible());
  EXPECT_EQ(item->View(), nullptr);
  EXPECT_FALSE(item->ControlExists());
  item->FreeControl();
  item->FocusControl();
  EXPECT_FALSE(item->GetError());
}
