#pragma once
// Media attachments: an item links a file (image, video, sound, PDF or any other file) with an
// entry text. It stores names only, never the file's contents. Items live in media lists; the
// class of an item follows the extension of its file through the extension registry that the
// units of the media kinds fill at start-up. A file nobody registered becomes a default item
// that shows the shell's icon of the file.
//
// Paths: the media base directory is the directory of search-path kind 2048 (with a trailing
// separator); relative paths of items are relative to it.
//
// The items here are the stored model: no widget code. What shows an item (its viewer control,
// the parent window and popup menu it is shown in, option menus, full-screen views) lives in
// media/ui/ and is reached through the item's view, made by the factory that the media ui
// installs at start-up (InstallMediaUi).
#include <QString>
#include <QStringList>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"
#include "platform/printing/canvas.h"

class tMetaFileRecorder;
class tMediaItem;

inline constexpr uint16_t kMediaItemsClassID = 51000;
inline constexpr uint16_t kImageEnItemClassID = 51001;
inline constexpr uint16_t kWMPItemClassID = 51002;
inline constexpr uint16_t kPDFItemClassID = 51003;
inline constexpr uint16_t kDMPItemClassID = 51005;
inline constexpr uint16_t kDefaultMediaItemClassID = 51006;
inline constexpr uint16_t kPictureItemOldClassID1 = 21014;
inline constexpr uint16_t kMediaItemsOldClassID = 21015;
inline constexpr uint16_t kPictureItemOldClassID2 = 21016;

// Option indexes, the same in every kind (a kind supports a subset).
enum tMediaOption : int {
  moFitSize = 0,
  moFullScreen = 1,
  moStartStop = 2,
  moControls = 3,
  moAudioControls = 4,
  moPositionControls = 5,
  moStatusBar = 6,
  moSeekBar = 7,
  moAutoRewind = 8,
  moLoop = 9,
  moToolbar = 10,
  moExternal = 11,
  moRate = 12,
};
inline constexpr int kLastMediaOption = 12;

TALU_DECLARE_EXCEPTION(EMediaException)

// The media base directory (with trailing separator) or empty: the installed source's answer
// (the media ui installs the application object's media path; tests install their own), empty
// without a source.
QString MediaBasePath();
void SetMediaBasePathSource(std::function<QString()> source);

// The viewer side of an item, implemented by the media ui: it holds the item's owner
// component, parent window, popup menu and viewer control. The item owns its view (made on
// first use through the installed factory, ended with the item) and tells it when its file or
// options change. The control itself is freed by the view's end only when no owner holds it.
class tMediaItemView {
 public:
  virtual ~tMediaItemView() = default;
  // True while a viewer control exists.
  virtual bool ControlExists() const = 0;
  virtual bool IsVisible() const = 0;
  // True creates the control on first use (and loads the file into it); false hides it.
  virtual void SetVisible(bool value) = 0;
  // Frees the viewer control (the item's FreeControl calls this).
  virtual void FreeControl() = 0;
  // Forgets parent window and owner (the list's DetachControls).
  virtual void Detach() = 0;
  // The item's file name changed: show the new file in an existing control.
  virtual void FileChanged() = 0;
  // The item's options changed: apply them to an existing control.
  virtual void OptionsChanged() = 0;
  virtual void ShowFullScreen() = 0;
  virtual void FocusControl() = 0;
  // The playing kinds: start or stop playback, and open a separate player window.
  virtual void StartStop() {}
  virtual void ShowExternal() {}
};
using tMediaItemViewFactory = std::function<std::unique_ptr<tMediaItemView>(tMediaItem& item)>;
// The factory of item views (InstallMediaUi); without one items have no view.
void SetMediaItemViewFactory(tMediaItemViewFactory factory);

// A class of media items: how to make one for a file, how to copy another item into one, and
// whether an item is an instance of the class (or of a descendant).
struct tMediaItemClass {
  const char* Name;
  std::function<std::unique_ptr<tMediaItem>(const QString& fileName)> CreateForFile;
  std::function<std::unique_ptr<tMediaItem>(const tMediaItem* source)> CreateFrom;
  std::function<bool(const tMediaItem*)> IsInstance;
};

// The class record of an item type T (T must have the constructors T(QString) and
// T(const tMediaItem*)).
template <class T>
const tMediaItemClass* MediaClassOf() {
  static const tMediaItemClass cls{
      T::kClassName,
      [](const QString& f) -> std::unique_ptr<tMediaItem> { return T::CreateForFile(f); },
      [](const tMediaItem* s) -> std::unique_ptr<tMediaItem> { return T::CreateFrom(s); },
      [](const tMediaItem* i) { return dynamic_cast<const T*>(i) != nullptr; }};
  return &cls;
}

class tMediaItem : public tStreamable {
 public:
  static constexpr const char* kClassName = "tMediaItem";
  explicit tMediaItem(LoadingTag t) : tStreamable(t) {}
  ~tMediaItem() override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  virtual void SetFileName(const QString& fileName);
  // True when the kind shows its file in a viewer control.
  virtual bool HasControl() const { return false; }
  bool IsVisible() const;
  void SetVisible(bool value);
  virtual bool HasOption(int) const { return false; }
  virtual bool GetOption(int) const { return false; }
  virtual void SetOption(int, bool) {}
  virtual bool GetError() const { return Error; }
  virtual void SetError(bool value) { Error = value; }
  virtual QString GetErrorText() const { return ErrorText; }
  virtual void SetErrorText(const QString& text) { ErrorText = text; }
  virtual int32_t GetMediaType() const { return 0; }
  virtual bool IsOldFormat() const { return false; }
  virtual void InitOptions() {}
  virtual void AssignOptions(const tMediaItem*) {}
  virtual void ShowItemInfo() const;
  // Frees the viewer control; the item, its view and the view's parent and owner stay.
  virtual void FreeControl();
  virtual void CheckFile() const;
  virtual void Draw(tMetaFileRecorder* recorder, const platform::tRect& rect);
  void FocusControl();

  const QString& GetFileName() const { return FileName; }
  const QString& GetRelativePath() const { return RelativePath; }
  void SetRelativePath(const QString& path);
  QString GetText() const;
  void SetText(const QString& text);
  QString GetFullPath() const;
  void SetTextFromFileName();
  QString GetFileTypeText() const;
  bool IsEqual(const tMediaItem* other) const;
  void ToggleOption(int index) { SetOption(index, !GetOption(index)); }
  void Open() const;
  void OpenWith() const;
  // The text of the information box.
  QString ItemInfoText() const;

  // The item's view, made through the installed factory on first use; nullptr without one.
  tMediaItemView* View();
  // The view when it was made already, else nullptr.
  tMediaItemView* ExistingView() const { return view_.get(); }
  // True while the view has a viewer control.
  bool ControlExists() const { return view_ && view_->ControlExists(); }

 protected:
  tMediaItem() = default;
  // The two constructors of every kind: for a file, and as a copy of another item. A kind
  // calls Init... from its factory so that its own overrides run.
  void InitForFile(const QString& fileName);
  void InitFrom(const tMediaItem* source);

  QString FileName;
  QString RelativePath;
  QString Text;
  bool Error = false;
  QString ErrorText;

 private:
  std::unique_ptr<tMediaItemView> view_;
};

// The kind of every file whose extension nobody registered: shows the shell's icon and type
// name of the file.
class tDefaultMediaItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tDefaultMediaItem";
  explicit tDefaultMediaItem(LoadingTag t) : tMediaItem(t) {}
  ~tDefaultMediaItem() override;
  static std::unique_ptr<tDefaultMediaItem> CreateForFile(const QString& fileName);
  static std::unique_ptr<tDefaultMediaItem> CreateFrom(const tMediaItem* source);

  uint16_t GetClassID() const override { return kDefaultMediaItemClassID; }
  void SetFileName(const QString& fileName) override;
  bool HasControl() const override { return true; }
  int32_t GetMediaType() const override;

  // Renders the picture of the viewer for a width and height (cached until the size changes).
  const QImage& RenderBitmap(int width, int height);
  const QImage& CachedBitmap() const { return bitmap_; }

 private:
  tDefaultMediaItem() = default;

  QImage bitmap_;
  int32_t bitmapWidth_ = 0, bitmapHeight_ = 0;
};

// Reads the obsolete picture layout (flags word, text, file name); never stored.
class tPictureItemOld : public tMediaItem {
 public:
  explicit tPictureItemOld(LoadingTag t) : tMediaItem(t) {}
  void Load(tTVStream& s) override;
  void Store(tTVStream& s) const override;
  bool GetOption(int index) const override { return index == 0 && (Flags & 1) != 0; }
  bool IsOldFormat() const override { return true; }
  uint16_t Flags = 0;
};

// Reads an obsolete embedded-object record (32-bit length, then that many bytes) and throws
// its contents away.
class tOLESaverOld : public tStreamable {
 public:
  explicit tOLESaverOld(LoadingTag t) : tStreamable(t) {}
  void Load(tTVStream& s) override;
};
void LoadOLESaverOld(tTVStream& s);

class tMediaItems : public tCollection {
 public:
  tMediaItems();
  explicit tMediaItems(LoadingTag t) : tCollection(t) {}
  ~tMediaItems() override;

  uint16_t GetClassID() const override { return kMediaItemsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The load routine registered for the list's ids: loads and converts the items.
  static std::unique_ptr<tStreamable> LoadMediaItems(tTVStream* s);

  tMediaItem* ItemAt(int index) const;
  tMediaItem* GetCurrentItem() const { return ItemAt(CurrentIndex); }
  int16_t GetCurrentIndex() const { return CurrentIndex; }
  void SetCurrentIndex(int index);
  tMediaItem* Add(const QString& fileName, bool select);
  tMediaItem* AddWithDialog(bool select);
  void DeleteCurrent();
  bool IsEqual(const tMediaItems* other) const;
  void FreeControls();
  void DetachControls();
  void ResetDirectory();

  std::function<void()> ReleaseCallback;
  QString LastDirectory;

 private:
  void ConvertItems();
  int16_t CurrentIndex = -1;
};

// ---------------------------------------------------------------- extension registry

class tMediaFileInfos;

struct tMediaFileInfo {
  tMediaFileInfo(tMediaFileInfos* owner, const QString& extension, const tMediaItemClass* mediaClass);
  tMediaFileInfos* Owner;
  QString Extension;
  const tMediaItemClass* MediaClass;
};

// One group of extensions sharing a description, sorted by extension (case ignored).
class tMediaFileInfos {
 public:
  explicit tMediaFileInfos(const QString& description);
  const QString& Description() const { return description_; }
  void InsertInfo(const QString& extension, const tMediaItemClass* mediaClass);
  const tMediaFileInfo* Find(const QString& extension) const;
  const std::vector<std::unique_ptr<tMediaFileInfo>>& Infos() const { return infos_; }
  QString GetFilter() const;
  QString GetImageFilter() const;

 private:
  QString description_;
  std::vector<std::unique_ptr<tMediaFileInfo>> infos_;
};

// All groups, sorted by description (case ignored).
class tMediaFileTypes {
 public:
  void InsertInfos(const QStringList& extensions, const QString& description, const tMediaItemClass* mediaClass);
  const tMediaFileInfo* FindInfo(const QString& extension) const;
  const tMediaItemClass* GetMediaClass(const QString& extension) const;
  QString GetDescription(const QString& extension) const;
  QString GetFilter() const;
  QString GetImageFilter() const;
  const std::vector<std::unique_ptr<tMediaFileInfos>>& Groups() const { return groups_; }

 private:
  std::vector<std::unique_ptr<tMediaFileInfos>> groups_;
};

QString NormalizeExtension(const QString& extension);
// Compares two keys as the registry does: upper-cased, locale-aware, clamped to -1, 0, 1.
int CompareMediaKeys(const QString& a, const QString& b);
void RegisterMediaFileType(const QStringList& extensions, const QString& description,
                           const tMediaItemClass* mediaClass);
const tMediaFileTypes* MediaFileTypes();  // nullptr before the first registration
void ClearMediaFileTypes();                // frees the registry (unit finalisation, tests)
const tMediaItemClass* GetMediaItemClass(const QString& extension);
QString GetMediaFileDescription(const QString& extension);
QString GetMediaFileFilter();
QString GetImageFileFilter();
// The class whose extensions make up the image filter (set by the image kind).
void SetImageItemClass(const tMediaItemClass* cls);
QString ResolveMediaFile(const QString& relativePath, const QString& fileName);
QString FindMediaFile(const QString& fileName);
// The extension of a file name without the dot ("" when there is none).
QString MediaFileExtension(const QString& fileName);
// The path of fileName relative to baseDir (fileName itself when it cannot be made relative).
QString MediaRelativePath(const QString& baseDir, const QString& fileName);

// The dialog through which AddWithDialog picks a file: answers the chosen file or empty. The
// media ui installs the platform's open-file dialog; tests install their own answers.
struct tOpenMediaRequest {
  QString Filter;
  QString InitialDirectory;
};
using tOpenMediaDialogRunner = std::function<QString(const tOpenMediaRequest&)>;
void SetOpenMediaDialogRunner(tOpenMediaDialogRunner runner);
// Runs the installed runner; without one no file is chosen (empty).
QString RunOpenMediaDialog(const tOpenMediaRequest& request);
