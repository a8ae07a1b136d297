/*
 * Models a language project and the files it refers to. A project lists languages and ranges, each
 * range names a .dri file of range items, and each range item carries one text per language. Every
 * class writes a leading version byte, and a version of 0 on load leaves the object as
 * constructed, so its lists are always present. An object counts as modified when its own flag or
 * any of its lists' flags is set, and clearing cascades into the lists. LoadRangeItems and
 * SaveRangeProject read and write range-item files, and FillLanguageFile flattens a range-item
 * list into a compiled language file for one language.
 */
#include "base/lang/languageproject.h"

#include <QCursor>
#include <QGuiApplication>
#include <QFileInfo>

#include "base/stream/cachedstream.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/stream/objectfile.h"
#include "base/lang/languagefile.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"

using langproject::tRange;
using langproject::tRangeItem;

namespace {

// Initial capacity and growth step of every list created here.
constexpr int kListLimit = 10;
constexpr int kListDelta = 10;

std::unique_ptr<tCollection> newList() { return std::make_unique<tCollection>(kListLimit, kListDelta); }

// A stored list, or an empty one when the stream held none (or something else).
std::unique_ptr<tCollection> readList(tTVStream& s) {
  // GetAs yields null when the stream held a nil or a different class; the fresh list spares
  // callers a null check.
  std::unique_ptr<tCollection> list = s.GetAs<tCollection>();
  return list ? std::move(list) : newList();
}

// Out-of-range indexes, including the -1 from the IndexOf lookups, and entries of another class
// give null instead of failing.
template <class T>
T* itemAt(const std::unique_ptr<tCollection>& list, int index) {
  if (!list || index < 0 || index >= list->Count()) return nullptr;
  return dynamic_cast<T*>(list->At(index));
}

// Shows the info window and wait cursor only inside a GUI application; the destructor undoes both,
// also when the guarded work throws.
class ProgressDisplay {
 public:
  ProgressDisplay(bool on, const QString& text)
      : on_(on && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (!on_) return;
    ShowInfoWindow(text);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the info window paint before the blocking file work starts.
    QCoreApplication::processEvents();
  }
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

// ---------------------------------------------------------------------------------------

void tLanguageItem::Store(tTVStream& s) const {
  // Version byte: Load reads the rest only when it is not 0.
  s.WriteU8(1);
  s.WriteU8(Language);
  s.WriteLongStr(Text);
}

void tLanguageItem::Load(tTVStream& s) {
  // Version 0: Language and Text keep their constructed values.
  if (s.ReadU8() == 0) return;
  Language = s.ReadU8();
  Text = s.ReadLongStr();
}

// ---------------------------------------------------------------------------------------

tRangeItem::tRangeItem(const QString& name, const QString& category)
    : Name(name), Category(category), LanguageItems(newList()) {}
// The list exists before Load runs, so a version-0 record still leaves LanguageItems non-null for
// the accessors below.
tRangeItem::tRangeItem(LoadingTag t) : tStreamable(t), LanguageItems(newList()) {}

void tRangeItem::Store(tTVStream& s) const {
  s.WriteU8(1);
  s.WriteLongStr(Name);
  s.WriteLongStr(Category);
  s.Put(LanguageItems.get());
}

void tRangeItem::Load(tTVStream& s) {
  if (s.ReadU8() == 0) return;
  Name = s.ReadLongStr();
  Category = s.ReadLongStr();
  LanguageItems = readList(s);
}

// Counts as changed when either the item's own flag or its list of texts is set.
bool tRangeItem::IsModified() const { return Modified != 0 || LanguageItems->IsModified(); }

// Setting true marks only this object; setting false also clears the list's flag through
// ClearModified.
void tRangeItem::SetModified(bool value) {
  tStreamable::SetModified(value);
  if (!value) ClearModified();
}

void tRangeItem::ClearModified() {
  tStreamable::ClearModified();
  LanguageItems->ClearModified();
}

int tRangeItem::GetLanguageItemCount() const { return LanguageItems->Count(); }
tLanguageItem* tRangeItem::GetLanguageItem(int index) const { return itemAt<tLanguageItem>(LanguageItems, index); }

// Linear search that returns the first entry for the language, or -1 when none matches.
int tRangeItem::IndexOfLanguage(uint8_t language) const {
  for (int i = 0; i < LanguageItems->Count(); ++i) {
    const tLanguageItem* item = GetLanguageItem(i);
    if (item && item->Language == language) return i;
  }
  return -1;
}

// An unknown language gives index -1, which itemAt turns into null and so into the empty text.
QString tRangeItem::GetText(uint8_t language) const {
  const tLanguageItem* item = GetLanguageItem(IndexOfLanguage(language));
  return item ? item->Text : QString();
}

// A missing language is appended; an unchanged text leaves the modified flag alone, so only real
// edits mark the item.
void tRangeItem::SetText(uint8_t language, const QString& text) {
  tLanguageItem* item = GetLanguageItem(IndexOfLanguage(language));
  if (!item) {
    AddLanguageItem(language, text);
    return;
  }
  if (item->Text == text) return;
  item->Text = text;
  SetModified(true);
}

void tRangeItem::AddLanguageItem(uint8_t language, const QString& text) {
  LanguageItems->Insert(std::make_unique<tLanguageItem>(language, text));
  SetModified(true);
}

// True when Category equals any of the names, ignoring case; an empty name list gives false.
bool tRangeItem::HasCategory(const QStringList& names) const {
  for (const QString& n : names)
    if (Category.compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ---------------------------------------------------------------------------------------

void tRange::Store(tTVStream& s) const {
  // Version 1 record; the two reserved strings are written back as loaded, so they survive a load
  // and save.
  s.WriteU8(1);
  s.WriteLongStr(Name);
  s.WriteLongStr(Directory);
  s.WriteLongStr(Reserved1);
  s.WriteLongStr(Reserved2);
}

void tRange::Load(tTVStream& s) {
  if (s.ReadU8() == 0) return;
  Name = s.ReadLongStr();
  Directory = s.ReadLongStr();
  Reserved1 = s.ReadLongStr();
  Reserved2 = s.ReadLongStr();
}

// Joins the parts with a backslash unless Directory already ends in one: Directory "D:\Lang" and
// Name "Menu" give "D:\Lang\Menu.dri", and an empty Directory gives "\Menu.dri".
QString tRange::GetFileName() const {
  QString name = Directory;
  if (!name.endsWith(u'\\')) name += u'\\';
  return name + Name + QStringLiteral(".dri");
}

// ---------------------------------------------------------------------------------------

tRangeItems::tRangeItems() : Items(newList()) {}
tRangeItems::tRangeItems(LoadingTag t) : tStreamable(t), Items(newList()) {}

void tRangeItems::Store(tTVStream& s) const {
  s.WriteU8(1);
  s.Put(Items.get());
}

void tRangeItems::Load(tTVStream& s) {
  if (s.ReadU8() == 0) return;
  Items = readList(s);
}

bool tRangeItems::IsModified() const { return Modified != 0 || Items->IsModified(); }

void tRangeItems::SetModified(bool value) {
  tStreamable::SetModified(value);
  if (!value) ClearModified();
}

void tRangeItems::ClearModified() {
  tStreamable::ClearModified();
  Items->ClearModified();
}

int tRangeItems::GetCount() const { return Items->Count(); }
tRangeItem* tRangeItems::GetItem(int index) const { return itemAt<tRangeItem>(Items, index); }
// The new item goes into the list and marks the whole range-item list as changed.
void tRangeItems::AddItem(std::unique_ptr<tRangeItem> item) {
  Items->Insert(std::move(item));
  SetModified(true);
}

// True when any range item has one of the categories; null entries are skipped.
bool tRangeItems::HasCategory(const QStringList& names) const {
  for (int i = 0; i < GetCount(); ++i) {
    const tRangeItem* item = GetItem(i);
    if (item && item->HasCategory(names)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------

void tLanguage::Store(tTVStream& s) const {
  // Version byte, language number, then the name of its language file.
  s.WriteU8(1);
  s.WriteU8(Language);
  s.WriteLongStr(FileName);
}

void tLanguage::Load(tTVStream& s) {
  if (s.ReadU8() == 0) return;
  Language = s.ReadU8();
  FileName = s.ReadLongStr();
}

// ---------------------------------------------------------------------------------------

tLanguageProject::tLanguageProject() : Languages(newList()), Ranges(newList()) {}
tLanguageProject::tLanguageProject(LoadingTag t) : tStreamable(t), Languages(newList()), Ranges(newList()) {}

void tLanguageProject::Store(tTVStream& s) const {
  // Version 2 appends the Reserved byte after both lists.
  s.WriteU8(2);
  s.Put(Languages.get());
  s.Put(Ranges.get());
  s.WriteU8(Reserved);
}

void tLanguageProject::Load(tTVStream& s) {
  // Version 1 records end after the lists, so Reserved keeps its default; version 0 leaves both
  // empty lists from the constructor.
  const uint8_t version = s.ReadU8();
  if (version == 0) return;
  Languages = readList(s);
  Ranges = readList(s);
  if (version >= 2) Reserved = s.ReadU8();
}

bool tLanguageProject::IsModified() const {
  return Modified != 0 || Languages->IsModified() || Ranges->IsModified();
}

void tLanguageProject::SetModified(bool value) {
  tStreamable::SetModified(value);
  if (!value) ClearModified();
}

void tLanguageProject::ClearModified() {
  tStreamable::ClearModified();
  Languages->ClearModified();
  Ranges->ClearModified();
}

int tLanguageProject::GetLanguageCount() const { return Languages->Count(); }
tLanguage* tLanguageProject::GetLanguage(int index) const { return itemAt<tLanguage>(Languages, index); }
int tLanguageProject::GetRangeCount() const { return Ranges->Count(); }
tRange* tLanguageProject::GetRange(int index) const { return itemAt<tRange>(Ranges, index); }

int tLanguageProject::IndexOfLanguage(uint8_t language) const {
  for (int i = 0; i < GetLanguageCount(); ++i) {
    const tLanguage* l = GetLanguage(i);
    if (l && l->Language == language) return i;
  }
  return -1;
}

// ORs one bit per language number into set without clearing it first, so the caller supplies the
// starting value; numbers above 15 are left out. Languages 0 and 3 add bits 0x0001 and 0x0008,
// giving 0x0009 from an empty set.
void tLanguageProject::GetLanguageSet(tLanguageSet& set) const {
  for (int i = 0; i < GetLanguageCount(); ++i) {
    const tLanguage* l = GetLanguage(i);
    if (l && l->Language <= 15) set |= static_cast<tLanguageSet>(1u << l->Language);
  }
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<tLanguageProject> LoadLanguageProject(const QString& fileName) {
  // Project files are read without the cache and without a progress display; Check turns a failed
  // result into the matching message.
  tObjectFileLayout layout;
  layout.Header = QByteArray(kLanguageProjectHeader);
  tObjectFileResult r = LoadObjectFileOf<tLanguageProject>(fileName, layout);
  tObjectFileMessages messages;
  messages.Open = QStringLiteral("Fehler (%D) beim Öffnen der Datei.");
  messages.Header = QStringLiteral("Bei der Datei handelt es sich nicht um eine Sprachprojektdatei.");
  messages.Read = QStringLiteral("Fehler (%D) beim Lesen der Datei.");
  messages.Check(r, fileName);
  return TakeRoot<tLanguageProject>(r);
}

std::unique_ptr<tRangeItems> LoadRangeItems(const QString& fileName, bool showProgress) {
  // A path that is not an existing file returns null with no message, unlike the other failures,
  // which Check reports.
  if (!QFileInfo(fileName).isFile()) return nullptr;
  ProgressDisplay progress(showProgress, QStringLiteral("Bereichseinträge werden geladen ..."));
  tObjectFileLayout layout;
  layout.Header = QByteArray(kRangeItemsHeader);
  layout.Cached = true;
  tObjectFileResult r = LoadObjectFileOf<tRangeItems>(fileName, layout);
  tObjectFileMessages messages;
  messages.Open = QStringLiteral("Fehler (%D) beim Öffnen der Bereichseintragsdatei \"%S\".");
  messages.Header = QStringLiteral("Bei der Datei \"%S\" handelt es sich nicht um eine Bereichseintragsdatei.");
  messages.Read = QStringLiteral("Fehler (%D) beim Lesen der Bereichseintragsdatei \"%S\".");
  messages.Check(r, fileName);
  return TakeRoot<tRangeItems>(r);
}

void SaveRangeProject(const QString& fileName, const tRangeItems* rangeItems, bool showProgress) {
  if (!rangeItems)
    throw EDevException(QStringLiteral("Ungültige Bereichseintragsliste."), QStringLiteral("SaveRangeProject"));
  ProgressDisplay progress(showProgress, QStringLiteral("Bereichseinträge werden gespeichert ..."));
  tCachedStream s(fileName, tTVFileStream::ModeCreate, false, true);
  if (s.GetStatus() != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Anlegen der Bereichseintragsdatei \"%S\"."),
                                 {s.GetStatus(), fileName}));
  s.WriteLongStr(QString::fromLatin1(kRangeItemsHeader));
  s.Put(rangeItems);
  // Close runs only after a clean write, and its status is checked as well, so a failure while the
  // file is being finished is not lost.
  int16_t status = s.GetStatus();
  if (status == 0) status = s.Close();
  if (status != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Schreiben der Bereichseintragsdatei \"%S\"."),
                                 {status, fileName}));
}

// Appends one text per range item, in list order, after the file's existing texts; for an empty
// file, text n of the result is range item n - 1.
void FillLanguageFile(tLanguageFile* languageFile, const tRangeItems* rangeItems, uint8_t language) {
  if (!languageFile)
    throw EDevException(QStringLiteral("Ungültige Sprachdateiinstanz."), QStringLiteral("FillLanguageFile"));
  if (!rangeItems)
    throw EDevException(QStringLiteral("Ungültie Eintragslisteninstanz."), QStringLiteral("FillLanguageFile"));
  for (int i = 0; i < rangeItems->GetCount(); ++i) {
    const tRangeItem* item = rangeItems->GetItem(i);
    QString text;
    // Items without the language fall back to language 0, and a null entry adds an empty text so
    // that later numbers do not shift.
    if (item) text = item->IndexOfLanguage(language) >= 0 ? item->GetText(language) : item->GetText(0);
    languageFile->AddText(text);
  }
}

// Maps each stored class ID to its factory; these must be registered before any project or
// range-item file is read.
void RegisterLanguageProjectClasses() {
  RegisterStreamClass({kLanguageItemClassID, &CreateFromStream<tLanguageItem>});
  RegisterStreamClass({kRangeItemClassID, &CreateFromStream<tRangeItem>});
  RegisterStreamClass({kRangeItemsClassID, &CreateFromStream<tRangeItems>});
  RegisterStreamClass({kRangeClassID, &CreateFromStream<tRange>});
  RegisterStreamClass({kLanguageClassID, &CreateFromStream<tLanguage>});
  RegisterStreamClass({kLanguageProjectClassID, &CreateFromStream<tLanguageProject>});
}
