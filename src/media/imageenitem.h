#pragma once
// The image kind of the media attachments: shows picture files in an image view, prints
// them into a rectangle of a page and opens them in a borderless full-screen window. The
// client logo of the application object is an image item too.
#include <QDialog>
#include <QImage>

#include "frame/breloxapp.h"
#include "frame/ui/dlgprogress.h"
#include "media/mediaitem.h"

class QToolButton;

// The imaging object: recognises a picture file by its content (the formats of the image
// plug-ins, plus JPEG 2000), loads it with progress, and can be told to abort.
class tImageEnIO : public tImageIO {
 public:
  // True when the file's content is a picture format this object can read.
  static bool ReadFileParams(const QString& fileName);
  void SetOnProgress(std::function<void(int32_t)> handler) override { onProgress_ = std::move(handler); }
  // Raises "Das Bildformat der Datei wird nicht unterstützt." when the file cannot be read.
  void LoadFromFile(const QString& fileName) override;
  bool Aborting() const override { return aborting_; }
  void Abort() { aborting_ = true; }
  const QImage& Image() const { return image_; }

 private:
  std::function<void(int32_t)> onProgress_;
  bool aborting_ = false;
  QImage image_;
};

// A zoomable picture view: black background, the picture centred, fitted to the view or at
// 100 per cent.
class tImageView : public QWidget {
 public:
  explicit tImageView(QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }
  void SetAutoFit(bool value);
  bool AutoFit() const { return autoFit_; }
  double Zoom() const;  // per cent
  tImageEnIO& IO() { return io_; }
  std::function<void()> OnDoubleClick;
  std::function<void()> OnKeyDown;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;

 private:
  QImage image_;
  bool autoFit_ = false;
  tImageEnIO io_;

 public:
  QPointer<QMenu> PopupMenu;
};

class tImageEnItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tImageEnItem";
  explicit tImageEnItem(LoadingTag t) : tMediaItem(t) {}
  ~tImageEnItem() override;
  static std::unique_ptr<tImageEnItem> CreateForFile(const QString& fileName);
  static std::unique_ptr<tImageEnItem> CreateFrom(const tMediaItem* source);

  uint16_t GetClassID() const override { return kImageEnItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void SetFileName(const QString& fileName) override;
  bool HasControl() const override { return true; }
  void SetOwner(QObject* owner) override;
  void SetParent(QWidget* parent) override;
  void SetPopupMenu(QMenu* menu) override;
  bool IsVisible() const override;
  void SetVisible(bool value) override;
  bool HasOption(int index) const override { return index == 0 || index == 1; }
  bool GetOption(int index) const override { return index == 0 && (Options & 1) != 0; }
  void SetOption(int index, bool value) override;
  int32_t GetMediaType() const override { return FileName.isEmpty() ? 0x1001 : 0x1004; }
  void InitOptions() override { Options = 1; }
  void AssignOptions(const tMediaItem* source) override;
  void FreeControl() override;
  void FillOptionsMenu(QMenu* menu) override;
  void UpdateOptionsMenu(QMenu* menu, bool readOnly) override;
  void CheckFile() const override;
  void Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) override;

  void ShowFullScreen();
  void ApplyFit();
  tImageView* Viewer() const { return viewer_; }
  const QImage* PrintBitmap() const { return printBitmap_.get(); }
  // How many times the picture was loaded for printing (a print reuses the loaded picture).
  int PrintLoads() const { return printLoads_; }
  uint16_t Options = 0;

 private:
  tImageEnItem() = default;
  void CreateViewer();
  void LoadPicture();

  QPointer<tImageView> viewer_;
  std::unique_ptr<QImage> printBitmap_;
  int printLoads_ = 0;
};

// The borderless full-screen view of one picture.
class tDlgFullScreenImage : public QDialog {
 public:
  tDlgFullScreenImage(const QString& fileName, bool autoFit);
  void SetAutoFit(bool value);
  tImageView* View() const { return view_; }
  QToolButton* BtnClose() const { return btnClose_; }
  QToolButton* BtnStretch() const { return btnStretch_; }
  const QString& FileName() const { return fileName_; }

 protected:
  void keyPressEvent(QKeyEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  QString fileName_;
  tImageView* view_;
  QToolButton* btnClose_;
  QToolButton* btnStretch_;
};

// The loading dialog of the full-screen view: loads the form's picture once it is shown.
class tDlgProgressEx : public tDlgProgress {
 public:
  tDlgProgressEx();
  tDlgFullScreenImage* ActionShow = nullptr;

 protected:
  void BeforeShow() override;
  void AfterShow() override;
};

// The client logo of the application object.
class tClientImage : public tApplicationClientImage {
 public:
  tClientImage();
  QString GetFileName() const override;
  void SetFileName(const QString& fileName) override;
  void SetOwner(QObject* owner) { item_->SetOwner(owner); }
  void SetParent(QWidget* parent) { item_->SetParent(parent); }
  void Show(bool value);
  bool Exists() const;
  bool SelectFile();
  void Clear() { SetFileName(QString()); }
  void Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) { item_->Draw(recorder, rect); }
  tImageEnItem* Item() const { return item_.get(); }

 private:
  std::unique_ptr<tImageEnItem> item_;
};

// Registers the image class and picture extensions (the client logo's hooks are installed by
// InstallMediaHooks).
void InitImageEnItemUnit();
