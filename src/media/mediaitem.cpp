/*
 * Implements the stored media model: items that link a file to an entry text, the list that holds,
 * stores and converts them, the search for their files below the media base directory, and the
 * registry that maps file extensions to item classes. Hooks installed from elsewhere supply the
 * base path, each item's view and the open-file dialog. Each hook lives in a function-local static
 * and stays empty until it is set. GetMediaItemClass picks an item's class from its extension,
 * both when a file is added and when a loaded list is converted, and falls back to
 * tDefaultMediaItem. Names, paths and texts are cut to 255 characters before they are kept.
 */
#include "media/mediaitem.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "base/text/delphiformat.h"
#include "base/text/fileroutines.h"
#include "base/lang/messages.h"
#include "platform/hooks.h"
#include "platform/shell.h"
#include "printing/metafilerecorder.h"
#include "base/stream/tvstream.h"

namespace {

constexpr int kMaxShortString = 255;
const QString kAllFiles = QStringLiteral("Alle Dateien (*.*)|*.*");
const QString kEmptyText = QStringLiteral("(leer)");

// Empty until SetMediaBasePathSource installs a source; MediaBasePath then answers an empty
// string.
std::function<QString()>& basePathSource() {
  static std::function<QString()> s;
  return s;
}

QString cut(const QString& s) { return s.left(kMaxShortString); }

// Accepts both kinds of separator. With neither present, lastIndexOf gives -1 and the whole path
// is returned. Example: "a\b/c.jpg" gives "c.jpg".
QString namePart(const QString& path) {
  const auto i = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(i + 1);
}

bool isExistingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

tOpenMediaDialogRunner& dialogRunner() {
  static tOpenMediaDialogRunner r;
  return r;
}

tMediaItemViewFactory& viewFactory() {
  static tMediaItemViewFactory f;
  return f;
}

}  // namespace

QString MediaBasePath() { return basePathSource() ? basePathSource()() : QString(); }

void SetMediaBasePathSource(std::function<QString()> source) {
  platform::noteHook("SetMediaBasePathSource", static_cast<bool>(source));
  basePathSource() = std::move(source);
}

void SetMediaItemViewFactory(tMediaItemViewFactory factory) {
  platform::noteHook("SetMediaItemViewFactory", static_cast<bool>(factory));
  viewFactory() = std::move(factory);
}

// Looks only at the name part, so a dot in a folder name is ignored: "dir.v2/readme" gives "".
QString MediaFileExtension(const QString& fileName) {
  const QString name = namePart(fileName);
  const auto dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// QDir::relativeFilePath may answer a path with "../" parts when fileName lies outside baseDir.
QString MediaRelativePath(const QString& baseDir, const QString& fileName) {
  if (baseDir.isEmpty() || fileName.isEmpty()) return fileName;
  return QDir(baseDir).relativeFilePath(fileName);
}

// ---------------------------------------------------------------- tMediaItem

// The view ends with the item; it frees the viewer control unless an owner holds it.
tMediaItem::~tMediaItem() = default;

// The view is made lazily, so items that are never shown get none. Without a factory it stays
// null, and callers must accept nullptr.
tMediaItemView* tMediaItem::View() {
  if (!view_ && viewFactory()) view_ = viewFactory()(*this);
  return view_.get();
}

// Reads view_ directly rather than calling View(), so asking never creates a view.
bool tMediaItem::IsVisible() const { return HasControl() && view_ && view_->IsVisible(); }

void tMediaItem::SetVisible(bool value) {
  if (!HasControl()) return;
  // Showing makes the view when needed, but hiding uses only an existing view, so hiding a
  // never-shown item does nothing.
  if (tMediaItemView* v = value ? View() : view_.get()) v->SetVisible(value);
}

void tMediaItem::FreeControl() {
  if (view_) view_->FreeControl();
}

void tMediaItem::FocusControl() {
  if (view_) view_->FocusControl();
}

// Runs after construction, so a kind's SetFileName and InitOptions overrides are used. Modified is
// cleared last, so the new item starts unchanged.
void tMediaItem::InitForFile(const QString& fileName) {
  SetFileName(fileName);
  InitOptions();
  Modified = 0;
}

// Options are first reset to the kind's defaults and then assigned from the source. Options the
// source cannot supply therefore keep their defaults.
void tMediaItem::InitFrom(const tMediaItem* source) {
  if (!source) throw EDevException(QStringLiteral("Ungültiges Eintragsobjekt."), QStringLiteral("tMediaItem.Create"));
  SetFileName(source->GetFileName());
  SetRelativePath(source->GetRelativePath());
  const QString text = source->GetText();
  // GetText answers kEmptyText for an empty text, so copying it unfiltered would store the
  // placeholder as real text.
  if (text != kEmptyText && text != QStringLiteral("leerer Eintrag")) SetText(text);
  InitOptions();
  AssignOptions(source);
  Modified = 0;
}

// This order is the stream format: file name, relative path, text. Load reads the same order.
void tMediaItem::Store(tTVStream& s) const {
  s.WriteStr(FileName);
  s.WriteStr(RelativePath);
  s.WriteStr(Text);
}

void tMediaItem::Load(tTVStream& s) {
  FileName = s.ReadStr();
  RelativePath = s.ReadStr();
  Text = s.ReadStr();
}

// The relative path is recomputed against the current base path, and the text is replaced by the
// file name, so a custom text is lost. An existing view is told to show the new file.
void tMediaItem::SetFileName(const QString& fileName) {
  FileName = cut(fileName);
  RelativePath = cut(MediaRelativePath(MediaBasePath(), FileName));
  SetTextFromFileName();
  if (view_) view_->FileChanged();
}

void tMediaItem::SetRelativePath(const QString& path) { RelativePath = cut(path); }
// An empty text reads as the placeholder, so callers never see an empty entry.
QString tMediaItem::GetText() const { return Text.isEmpty() ? kEmptyText : Text; }
void tMediaItem::SetText(const QString& text) { Text = cut(text); }
// Resolves anew on each call, so the answer follows the current base path and the files now on
// disk.
QString tMediaItem::GetFullPath() const { return ResolveMediaFile(RelativePath, FileName); }

// Strips only the last extension: "a.b.jpg" gives "a.b", and a name without a dot stays whole.
void tMediaItem::SetTextFromFileName() {
  const QString name = namePart(FileName);
  const auto dot = name.lastIndexOf(u'.');
  Text = dot < 0 ? name : name.left(dot);
}

// Falls back from the registry's description to the shell's type name and then to "EXT File".
// Without an extension the last step gives " File", trimmed to "File".
QString tMediaItem::GetFileTypeText() const {
  const QString ext = MediaFileExtension(FileName);
  QString text = GetMediaFileDescription(ext);
  if (text.isEmpty()) text = platform::ShellTypeName(FileName);
  if (text.isEmpty()) text = (ext.toUpper() + QStringLiteral(" File")).trimmed();
  return text;
}

// Texts are compared through GetText, so an empty text equals the placeholder. Options neither
// item supports are skipped; an option only one item supports makes them differ.
bool tMediaItem::IsEqual(const tMediaItem* other) const {
  if (!other) return false;
  if (GetText() != other->GetText() || GetFileName() != other->GetFileName() ||
      GetRelativePath() != other->GetRelativePath())
    return false;
  for (int i = 0; i <= kLastMediaOption; ++i) {
    const bool mine = HasOption(i), theirs = other->HasOption(i);
    if (!mine && !theirs) continue;
    if (mine != theirs || GetOption(i) != other->GetOption(i)) return false;
  }
  return true;
}

// Shows the resolved path when the file is found, else the stored name. An error adds its text
// after a blank line.
QString tMediaItem::ItemInfoText() const {
  QString full = GetFullPath();
  if (full.isEmpty()) full = FileName;
  QString text = QStringLiteral("Eintrag: ") + GetText() + u'\r' + QStringLiteral("Dateiname: ") + full + u'\r' +
                 QStringLiteral("Dateityp: ") + GetFileTypeText();
  if (GetError()) text += QStringLiteral("\r\r") + GetErrorText();
  return text;
}

void tMediaItem::ShowItemInfo() const { ShowInfo(ItemInfoText()); }

void tMediaItem::CheckFile() const {
  if (GetFullPath().isEmpty()) throw EMediaException(QStringLiteral("Datei kann nicht geöffnet werden."));
}

// The brush, font and alignment are saved first and restored at the end, so the caller's recorder
// settings survive. The text is placed 10 units inside rect.
void tMediaItem::Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) {
  if (!recorder) return;
  const platform::tCanvasBrush brush = recorder->GetBrush();
  const platform::tCanvasFont font = recorder->GetFont();
  const uint16_t align = recorder->GetTextAlign();
  recorder->GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& f = recorder->GetFont();
  f.Color = Qt::black;
  f.Height = -35;
  f.Name = QStringLiteral("Arial");
  f.Style = 0;
  recorder->SetTextAlign(0);
  platform::tRect r{rect.Left + 10, rect.Top + 10, rect.Right - 10, rect.Bottom - 10};
  const QString text = QStringLiteral("Eintrag: ") + GetText() + u'\r' + QStringLiteral("Dateiname: ") + FileName +
                       u'\r' + QStringLiteral("Dateityp: ") + GetFileTypeText();
  recorder->DrawTextEx(text, r, 16);
  recorder->GetBrush() = brush;
  recorder->GetFont() = font;
  recorder->SetTextAlign(align);
}

namespace {
// A result of 32 or below counts as failure, and the message then adds the system text of the last
// shell error.
void shellOpen(const platform::tShellExecuteRequest& request) {
  if (platform::ShellExecute(request) <= 32)
    ShowError(QStringLiteral("Fehler beim Aufruf der verknüpften Anwendung.") + u'\r' +
              platform::SystemErrorMessage(platform::ShellLastError()));
}
}  // namespace

void tMediaItem::Open() const { shellOpen({QString(), GetFullPath(), QString()}); }

// Runs the system's "open with" chooser through rundll32, with the resolved path as its argument.
void tMediaItem::OpenWith() const {
  shellOpen({QStringLiteral("open"), QStringLiteral("rundll32.exe"),
             QStringLiteral("shell32.dll,OpenAs_RunDLL ") + GetFullPath()});
}

// ---------------------------------------------------------------- tDefaultMediaItem

tDefaultMediaItem::~tDefaultMediaItem() = default;

// Built through the private constructor and then initialised, so the overrides run on the finished
// object.
std::unique_ptr<tDefaultMediaItem> tDefaultMediaItem::CreateForFile(const QString& fileName) {
  std::unique_ptr<tDefaultMediaItem> p(new tDefaultMediaItem());
  p->InitForFile(fileName);
  return p;
}

std::unique_ptr<tDefaultMediaItem> tDefaultMediaItem::CreateFrom(const tMediaItem* source) {
  std::unique_ptr<tDefaultMediaItem> p(new tDefaultMediaItem());
  p->InitFrom(source);
  return p;
}

// Drops the cached bitmap before the base setter runs, so the next RenderBitmap draws the new
// file's icon.
void tDefaultMediaItem::SetFileName(const QString& fileName) {
  bitmap_ = QImage();
  bitmapWidth_ = bitmapHeight_ = 0;
  tMediaItem::SetFileName(fileName);
}

int32_t tDefaultMediaItem::GetMediaType() const { return FileName.isEmpty() ? 0x801 : 0x802; }

// Reuses the bitmap while the requested size matches. Sizes below 1 still yield a 1×1 image, but
// the requested values are the ones cached, so repeating them hits the cache.
const QImage& tDefaultMediaItem::RenderBitmap(int width, int height) {
  if (!bitmap_.isNull() && bitmapWidth_ == width && bitmapHeight_ == height) return bitmap_;
  const int w = std::max(width, 1), h = std::max(height, 1);
  bitmap_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  bitmap_.fill(QGuiApplication::palette().color(QPalette::Button));
  QPainter p(&bitmap_);
  const QIcon icon = platform::ShellFileIcon(GetFullPath());
  const QString typeName = platform::ShellTypeName(FileName);
  if (!icon.isNull()) {
    const QPixmap pm = icon.pixmap(32, 32);
    const int iw = pm.width(), ih = pm.height();
    // Centres the icon in the area; a side larger than the area is placed at the edge.
    const int x = iw < width ? (width - iw) / 2 : 0;
    const int y = ih < height ? (height - ih) / 2 : 0;
    p.drawPixmap(x, y, pm);
    // The wrapped type name goes 5 pixels below the icon; with a 32-pixel icon this needs a width
    // over 92.
    if (width - ih > 60)
      p.drawText(QRect(QPoint(0, ih + y + 5), QPoint(width - 1, height - 1)), Qt::AlignHCenter | Qt::TextWordWrap,
                 typeName);
  } else if (width > 30) {
    // Without an icon the type name fills the whole area, but only when the area is wider than 30.
    p.drawText(QRect(0, 0, width, height), Qt::AlignHCenter | Qt::TextWordWrap, typeName);
  }
  bitmapWidth_ = width;
  bitmapHeight_ = height;
  return bitmap_;
}

// ---------------------------------------------------------------- obsolete layouts

void tPictureItemOld::Load(tTVStream& s) {
  // Old layout: flags first, then the text before the file name, the reverse of tMediaItem's
  // order. No relative path was stored, so it is cleared.
  Flags = s.ReadU16();
  Text = s.ReadStr();
  FileName = s.ReadStr();
  RelativePath.clear();
  // An empty stored text is filled from the file name.
  if (Text.isEmpty()) SetTextFromFileName();
}

// Always throws, so the old layout can only be read.
void tPictureItemOld::Store(tTVStream&) const {
  throw EDevException(QStringLiteral("Altes Format kann nicht gespeichert werden."), QStringLiteral("tPictureItemOld.Store"));
}

void tOLESaverOld::Load(tTVStream& s) {
  // Skips the record in pieces of at most 2048 bytes. It stops on a stream error or a short read,
  // so a truncated record ends the loop. A length of 0 or less reads nothing.
  int32_t n = s.ReadI32();
  while (n > 0 && s.GetStatus() == 0) {
    const int32_t chunk = std::min<int32_t>(n, 2048);
    const QByteArray b = s.ReadBytes(chunk);
    if (b.size() < chunk) break;
    n -= chunk;
  }
}

// The temporary object only consumes the bytes; nothing is kept.
void LoadOLESaverOld(tTVStream& s) {
  tOLESaverOld o(kLoading);
  o.Load(s);
}

// ---------------------------------------------------------------- tMediaItems

tMediaItems::tMediaItems() : tCollection(10, 5) { ResetDirectory(); }

// ReleaseCallback runs before the controls are freed.
tMediaItems::~tMediaItems() {
  if (ReleaseCallback) ReleaseCallback();
  FreeControls();
}

// CurrentIndex follows the items as a 16-bit value, and Load reads it from the same place.
void tMediaItems::Store(tTVStream& s) const {
  tCollection::Store(s);
  s.WriteI16(CurrentIndex);
}

void tMediaItems::Load(tTVStream& s) {
  tCollection::Load(s);
  CurrentIndex = s.ReadI16();
}

// A null stream gives an empty list. ConvertItems runs only after a load, so loaded items take the
// class their extension maps to now. The directory is reset in both cases.
std::unique_ptr<tStreamable> tMediaItems::LoadMediaItems(tTVStream* s) {
  std::unique_ptr<tMediaItems> list(new tMediaItems(kLoading));
  if (s) {
    list->Load(*s);
    list->ConvertItems();
  }
  list->ResetDirectory();
  return list;
}

// Items already of the class their extension maps to are moved over unchanged; others are rebuilt
// through that class's CreateFrom. Entries that are no media item or have no file name are
// dropped. Example: a tPictureItemOld for "x.jpg" becomes an item of the class registered for JPG.
void tMediaItems::ConvertItems() {
  std::vector<std::unique_ptr<tStreamable>> converted;
  for (int i = 0; i < Count(); ++i) {
    auto* item = dynamic_cast<tMediaItem*>(At(i));
    if (!item || item->GetFileName().isEmpty()) continue;
    const tMediaItemClass* cls = GetMediaItemClass(MediaFileExtension(item->GetFileName()));
    if (cls->IsInstance(item)) {
      converted.push_back(std::move(SlotAt(i)));
    } else {
      converted.push_back(cls->CreateFrom(item));
    }
  }
  // The collection is emptied, then the kept and rebuilt items are inserted back in their old
  // order.
  FreeAll();
  for (auto& item : converted) Insert(std::move(item));
  // Dropped entries can shorten the list, so an index past the end is reset to no selection.
  if (CurrentIndex >= Count()) CurrentIndex = -1;
}

// Null for an index out of range, so GetCurrentItem is null while CurrentIndex is -1.
tMediaItem* tMediaItems::ItemAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<tMediaItem*>(At(index));
}

// Setting the same index again does not mark the list modified. The index is stored in 16 bits.
void tMediaItems::SetCurrentIndex(int index) {
  if (index == CurrentIndex) return;
  CurrentIndex = static_cast<int16_t>(index);
  SetModified(true);
}

// The class comes from the file's extension, or is the default class when the extension is
// unregistered. The returned pointer stays valid while the list owns the item.
tMediaItem* tMediaItems::Add(const QString& fileName, bool select) {
  const tMediaItemClass* cls = GetMediaItemClass(MediaFileExtension(fileName));
  std::unique_ptr<tMediaItem> item = cls->CreateForFile(fileName);
  tMediaItem* raw = item.get();
  Insert(std::unique_ptr<tStreamable>(std::move(item)));
  if (select) SetCurrentIndex(Count() - 1);
  SetModified(true);
  return raw;
}

void SetOpenMediaDialogRunner(tOpenMediaDialogRunner runner) {
  platform::noteHook("SetOpenMediaDialogRunner", static_cast<bool>(runner));
  dialogRunner() = std::move(runner);
}

QString RunOpenMediaDialog(const tOpenMediaRequest& request) {
  // Without a runner the answer is empty, which AddWithDialog treats as a cancelled dialog.
  return dialogRunner() ? dialogRunner()(request) : QString();
}

tMediaItem* tMediaItems::AddWithDialog(bool select) {
  const QString chosen = RunOpenMediaDialog({GetMediaFileFilter(), LastDirectory});
  if (chosen.isEmpty()) return nullptr;
  // The next dialog opens in the chosen file's folder, with a trailing separator.
  LastDirectory = AddBackslash(QFileInfo(chosen).absolutePath());
  return Add(chosen, select);
}

// Afterwards nothing is selected, even when other items remain.
void tMediaItems::DeleteCurrent() {
  if (CurrentIndex < 0 || CurrentIndex >= Count()) return;
  AtFree(CurrentIndex);
  CurrentIndex = -1;
  SetModified(true);
}

// Lists are equal only with the same selection and equal items in the same order.
bool tMediaItems::IsEqual(const tMediaItems* other) const {
  if (!other) return false;
  if (CurrentIndex != other->CurrentIndex || Count() != other->Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const tMediaItem* a = ItemAt(i);
    if (!a || !a->IsEqual(other->ItemAt(i))) return false;
  }
  return true;
}

void tMediaItems::FreeControls() {
  for (int i = 0; i < Count(); ++i)
    if (tMediaItem* item = ItemAt(i)) item->FreeControl();
}

// Only views that were already made are detached; none are created here.
void tMediaItems::DetachControls() {
  for (int i = 0; i < Count(); ++i)
    if (tMediaItem* item = ItemAt(i))
      if (tMediaItemView* view = item->ExistingView()) view->Detach();
}

// Each dialog then starts in the media base directory.
void tMediaItems::ResetDirectory() { LastDirectory = MediaBasePath(); }

// ---------------------------------------------------------------- resolving files

QString ResolveMediaFile(const QString& relativePath, const QString& fileName) {
  // Tries in order: base plus relative path, base plus bare name, a search of the tree below base,
  // and finally the stored file name as it stands. The base candidates go through FindFileAnyCase,
  // so a difference in letter case still matches.
  if (relativePath.isEmpty() && fileName.isEmpty()) return {};
  const QString base = MediaBasePath();
  // Without a media base directory only the stored absolute place is tried; a search below
  // the process's current folder would find unrelated files.
  if (!base.isEmpty()) {
    QString result;
    if (!relativePath.isEmpty()) {
      // Stored paths may separate their folders with backslashes.
      ExpandFileNameIn(base, QString(relativePath).replace(u'\\', u'/'), result);
      result = FindFileAnyCase(result);
      if (isExistingFile(result)) return result;
    }
    // The bare name comes from fileName, or from the relative path when no name is stored.
    // Example: relative path "pics\a.jpg" with an empty fileName gives "a.jpg".
    const QString name = namePart(fileName.isEmpty() ? relativePath : fileName);
    if (!name.isEmpty()) {
      result = FindFileAnyCase(AddBackslash(base) + name);
      if (isExistingFile(result)) return result;
      result = FindFileInTreeAnyCase(AddBackslash(base), name);
      if (!result.isEmpty()) return result;
    }
  }
  // Without a base directory this is the only place tried.
  if (isExistingFile(fileName)) return fileName;
  return {};
}

QString FindMediaFile(const QString& fileName) {
  // Makes the absolute name base-relative first, so the same search order applies as for a stored
  // item.
  return ResolveMediaFile(MediaRelativePath(MediaBasePath(), fileName), fileName);
}

// ---------------------------------------------------------------- extension registry

namespace {
std::unique_ptr<tMediaFileTypes>& registry() {
  static std::unique_ptr<tMediaFileTypes> r;
  return r;
}
const tMediaItemClass*& imageClass() {
  static const tMediaItemClass* c = nullptr;
  return c;
}
}  // namespace

// Example: " .jpg " becomes "JPG"; only one leading dot is removed.
QString NormalizeExtension(const QString& extension) {
  QString e = extension.trimmed().toUpper();
  if (e.startsWith(u'.')) e.remove(0, 1);
  return e;
}

int CompareMediaKeys(const QString& a, const QString& b) {
  // Built once, with the default locale at first use.
  static const QCollator collator{QLocale()};
  const int r = collator.compare(a.toUpper(), b.toUpper());
  // Clamped, so callers can test the result with == 0 and > 0.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

tMediaFileInfo::tMediaFileInfo(tMediaFileInfos* owner, const QString& extension, const tMediaItemClass* mediaClass)
    : Owner(owner), Extension(extension), MediaClass(mediaClass) {
  // A missing owner, an empty extension or a missing class each throw.
  if (!owner)
    throw EDevException(QStringLiteral("Ungültige Dateierweiterungsliste."), QStringLiteral("tMediaFileInfo.Create"));
  if (extension.isEmpty())
    throw EDevException(QStringLiteral("Ungültige Dateinamenerweiterung."), QStringLiteral("tMediaFileInfo.Create"));
  if (!mediaClass)
    throw EDevException::CreateMethodFmt(QStringLiteral("Ungültige Multimediaklasse."),
                                         QStringLiteral("tMediaFileInfo.Create, Erweiterung %S"), {extension});
}

tMediaFileInfos::tMediaFileInfos(const QString& description) : description_(description) {
  if (description.isEmpty())
    throw EDevException(QStringLiteral("Ungültige Dateiformatbeschreibung."), QStringLiteral("tMediaFileInfos.Create"));
}

// Linear scan, case ignored. A leading dot is not stripped here, so callers pass normalised
// extensions.
const tMediaFileInfo* tMediaFileInfos::Find(const QString& extension) const {
  for (const auto& info : infos_)
    if (CompareMediaKeys(info->Extension, extension) == 0) return info.get();
  return nullptr;
}

// A duplicate within the group throws. The new entry goes before the first larger one, which keeps
// infos_ sorted.
void tMediaFileInfos::InsertInfo(const QString& extension, const tMediaItemClass* mediaClass) {
  if (Find(extension))
    throw EDevException::CreateFmt(QStringLiteral("Dateierweiterung %S wurde bereits registriert."), {extension},
                                   QStringLiteral("tMediaFileInfos.InsertInfo"));
  auto info = std::make_unique<tMediaFileInfo>(this, extension, mediaClass);
  auto pos = std::find_if(infos_.begin(), infos_.end(),
                          [&](const auto& i) { return CompareMediaKeys(i->Extension, extension) > 0; });
  infos_.insert(pos, std::move(info));
}

namespace {
// Example: "Images" with JPG and PNG gives "Images (*.JPG;*.PNG)|*.JPG;*.PNG". No extensions give
// an empty string, and callers then leave the group out.
QString groupFilter(const QString& description, const QStringList& extensions) {
  if (extensions.isEmpty()) return {};
  QString list = QStringLiteral("*.") + extensions.first();
  for (int i = 1; i < extensions.size(); ++i) list += QStringLiteral(";*.") + extensions[i];
  return DelphiFormat(QStringLiteral("%S (%S)|%S"), {description, list, list});
}
}  // namespace

QString tMediaFileInfos::GetFilter() const {
  QStringList exts;
  for (const auto& i : infos_) exts << i->Extension;
  return groupFilter(description_, exts);
}

// Only entries of the image class count, so without an image class the group contributes nothing.
QString tMediaFileInfos::GetImageFilter() const {
  QStringList exts;
  for (const auto& i : infos_)
    if (imageClass() && i->MediaClass == imageClass()) exts << i->Extension;
  return groupFilter(description_, exts);
}

void tMediaFileTypes::InsertInfos(const QStringList& extensions, const QString& description,
                                  const tMediaItemClass* mediaClass) {
  // Every extension is checked against all groups first, so a registered one throws before
  // anything of this call is inserted.
  for (const QString& e : extensions) {
    const QString ext = NormalizeExtension(e);
    if (FindInfo(ext))
      throw EDevException::CreateFmt(QStringLiteral("Dateierweiterung %S wurde bereits registriert."), {ext},
                                     QStringLiteral("tMediaFileTypes.InsertInfos"));
  }
  tMediaFileInfos* group = nullptr;
  // Groups are matched by description with case ignored. A new description gets a new group at its
  // sorted place.
  for (const auto& g : groups_)
    if (CompareMediaKeys(g->Description(), description) == 0) group = g.get();
  if (!group) {
    auto fresh = std::make_unique<tMediaFileInfos>(description);
    group = fresh.get();
    auto pos = std::find_if(groups_.begin(), groups_.end(),
                            [&](const auto& g) { return CompareMediaKeys(g->Description(), description) > 0; });
    groups_.insert(pos, std::move(fresh));
  }
  for (const QString& e : extensions) group->InsertInfo(NormalizeExtension(e), mediaClass);
}

const tMediaFileInfo* tMediaFileTypes::FindInfo(const QString& extension) const {
  // Normalised, so callers may pass ".jpg" or "jpg".
  const QString ext = NormalizeExtension(extension);
  for (const auto& g : groups_)
    if (const tMediaFileInfo* i = g->Find(ext)) return i;
  return nullptr;
}

const tMediaItemClass* tMediaFileTypes::GetMediaClass(const QString& extension) const {
  const tMediaFileInfo* i = FindInfo(extension);
  return i ? i->MediaClass : nullptr;
}

QString tMediaFileTypes::GetDescription(const QString& extension) const {
  const tMediaFileInfo* i = FindInfo(extension);
  return i ? i->Owner->Description() : QString();
}

QString tMediaFileTypes::GetFilter() const {
  // Starts with the all-files entry; each non-empty group adds "|" and its own description and
  // pattern pair.
  QString f = kAllFiles;
  for (const auto& g : groups_) {
    const QString part = g->GetFilter();
    if (!part.isEmpty()) f += u'|' + part;
  }
  return f;
}

QString tMediaFileTypes::GetImageFilter() const {
  QString f = kAllFiles;
  for (const auto& g : groups_) {
    const QString part = g->GetImageFilter();
    if (!part.isEmpty()) f += u'|' + part;
  }
  return f;
}

void RegisterMediaFileType(const QStringList& extensions, const QString& description,
                           const tMediaItemClass* mediaClass) {
  // Made on the first registration, so MediaFileTypes answers null until then.
  if (!registry()) registry() = std::make_unique<tMediaFileTypes>();
  registry()->InsertInfos(extensions, description, mediaClass);
}

const tMediaFileTypes* MediaFileTypes() { return registry().get(); }
void ClearMediaFileTypes() { registry().reset(); }

const tMediaItemClass* GetMediaItemClass(const QString& extension) {
  const tMediaItemClass* cls = registry() ? registry()->GetMediaClass(extension) : nullptr;
  // Unregistered extensions, and any lookup before the first registration, map to the default item
  // class.
  return cls ? cls : MediaClassOf<tDefaultMediaItem>();
}

QString GetMediaFileDescription(const QString& extension) {
  // Empty when the registry is missing or the extension is unregistered; GetFileTypeText then asks
  // the shell.
  return registry() ? registry()->GetDescription(extension) : QString();
}

QString GetMediaFileFilter() { return registry() ? registry()->GetFilter() : kAllFiles; }
QString GetImageFileFilter() { return registry() ? registry()->GetImageFilter() : kAllFiles; }
void SetImageItemClass(const tMediaItemClass* cls) { imageClass() = cls; }
