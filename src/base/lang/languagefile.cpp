/*
 * Stores the compiled language file as a streamable object that holds one collection of text
 * items, read and written whole through the object-file and cached-stream layers. Texts are
 * numbered from 1, so GetText(n) returns list entry n - 1, and AddText appends, so the numbering
 * follows insertion order. Loading and saving can show an info window and a wait cursor for their
 * whole duration. RegisterLanguageFileClasses must run before loading, so that the stream can
 * rebuild both classes from their IDs.
 */
#include "base/lang/languagefile.h"

#include <QCursor>
#include <QGuiApplication>

#include "base/stream/cachedstream.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/stream/objectfile.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"

namespace {

// The information window and the hourglass while a file is read or written.
class ProgressDisplay {
 public:
  // Stays off outside a GUI application, where there is no window or cursor to show.
  ProgressDisplay(bool on, const QString& text) : on_(on && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (!on_) return;
    ShowInfoWindow(text);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
  }
  // Runs on scope exit, also when loading or saving throws.
  ~ProgressDisplay() {
    if (!on_) return;
    CloseInfoWindow();
    QGuiApplication::restoreOverrideCursor();
  }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

 private:
  bool on_;
};

}  // namespace

void tLanguageFileItem::Store(tTVStream& s) const { s.WriteLongStr(Text); }
void tLanguageFileItem::Load(tTVStream& s) { Text = s.ReadLongStr(); }

tLanguageFile::tLanguageFile() : Texts(std::make_unique<tCollection>(100, 50)) {}
tLanguageFile::tLanguageFile(LoadingTag t) : tStreamable(t) {}

void tLanguageFile::Store(tTVStream& s) const {
  // Content byte 1 marks that a list follows.
  s.WriteU8(1);
  s.Put(Texts.get());
}

void tLanguageFile::Load(tTVStream& s) {
  // Drops any earlier list first, so that a content byte of 0 does not keep stale texts.
  Texts.reset();
  if (s.ReadU8() != 0) Texts = s.GetAs<tCollection>();
  // Never written, but possible in a damaged file: no list means no texts.
  if (!Texts) Texts = std::make_unique<tCollection>(100, 50);
}

void tLanguageFile::GetText(int nr, QString& text) const {
  text.clear();
  // Numbers are 1-based: 0, negative numbers and numbers past the count give the empty text, as
  // does an entry that is not a text item.
  if (!Texts || nr < 1 || nr > Texts->Count()) return;
  if (const auto* item = dynamic_cast<const tLanguageFileItem*>(Texts->At(nr - 1))) text = item->Text;
}

QString tLanguageFile::GetText(int nr) const {
  QString text;
  GetText(nr, text);
  return text;
}

uint16_t tLanguageFile::GetCount() const { return Texts ? static_cast<uint16_t>(Texts->Count()) : 0; }

void tLanguageFile::AddText(const QString& text) {
  // An object built with the loading constructor has no list until Load runs, so one is created
  // here to make adding possible.
  if (!Texts) Texts = std::make_unique<tCollection>(100, 50);
  Texts->Insert(std::make_unique<tLanguageFileItem>(text));
}

std::unique_ptr<tLanguageFile> LoadLanguageFile(const QString& fileName, bool showProgress) {
  ProgressDisplay progress(showProgress, QStringLiteral("Sprachdatei wird geladen ..."));
  tObjectFileLayout layout;
  layout.WholeFile = true;
  layout.Header = QByteArray(kLanguageFileHeader);
  layout.OldSignature = kOldLanguageFileSignature;
  layout.Cached = true;
  // OldSignature lets a file of the older format be recognised and reported with its own message
  // rather than as a foreign file.
  tObjectFileResult r = LoadObjectFileOf<tLanguageFile>(fileName, layout);
  tObjectFileMessages messages;
  messages.Open = QStringLiteral("Fehler (%D) beim Öffnen der Datei.");
  messages.OldFormat = QStringLiteral("Bei der Datei handelt es sich um eine Sprachdatei im alten Format.");
  messages.Header = QStringLiteral("Bei der Datei handelt es sich nicht um eine Sprachdatei.");
  messages.Read = QStringLiteral("Fehler (%D) beim Lesen der Datei.");
  messages.Check(r, fileName);
  return TakeRoot<tLanguageFile>(r);
}

void SaveLanguageFile(const QString& fileName, const tLanguageFile* languageFile, bool showProgress) {
  if (!languageFile)
    throw EDevException(QStringLiteral("Ungültige Sprachdateiinstanz."), QStringLiteral("SaveLanguageFile"));
  ProgressDisplay progress(showProgress, QStringLiteral("Sprachdatei wird gespeichert ..."));
  tCachedStream s(fileName, tTVFileStream::ModeCreate, false, true);
  if (s.GetStatus() != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Anlegen der Sprachdatei \"%S\"."),
                                 {s.GetStatus(), fileName}));
  // The header goes first, as a long string, matching the kLanguageFileHeader that loading
  // expects.
  s.WriteLongStr(QString::fromLatin1(kLanguageFileHeader));
  s.Put(languageFile);
  if (s.GetStatus() != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Schreiben der Sprachdatei \"%S\"."),
                                 {s.GetStatus(), fileName}));
  // The write-back itself can fail too (a full disk, a read-only folder): say so.
  const int16_t status = s.Close();
  if (status != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Schreiben der Sprachdatei \"%S\"."),
                                 {status, fileName}));
}

// Both classes are needed, because the file's collection stores its items under their own class
// ID.
void RegisterLanguageFileClasses() {
  RegisterStreamClass({kLanguageFileItemClassID, &CreateFromStream<tLanguageFileItem>});
  RegisterStreamClass({kLanguageFileClassID, &CreateFromStream<tLanguageFile>});
}
