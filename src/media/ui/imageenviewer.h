#pragma once
// The widget side of the image kind: the zoomable image view, the item's viewer, the
// borderless full-screen window with its loading dialog, and the client logo of the
// application object.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <memory>

#include "frame/breloxapp.h"
#include "frame/ui/dlgprogress.h"
#include "media/imageenitem.h"
#include "media/ui/mediaviewer.h"

class QMenu;
class QToolButton;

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

// The viewer of an image item: an image view that loads the item's picture (with the
// application's progress bar when it has one, else with the loading dialog) and follows the
// item's fit option.
class tImageEnViewer : public tMediaViewer {
 public:
  explicit tImageEnViewer(tImageEnItem& item) : tMediaViewer(item) {}
  tImageEnItem& ImageItem() const { return static_cast<tImageEnItem&>(Item()); }
  tImageView* ImageView() const;

  void FileChanged() override;
  void OptionsChanged() override;
  void ShowFullScreen() override;
  void FillOptionsMenu(QMenu* menu) override;
  void UpdateOptionsMenu(QMenu* menu, bool readOnly) override;

 protected:
  QWidget* CreateControl(QWidget* parent) override;
  void ApplyPopupMenu(QMenu* menu) override;
  void LoadControl() override;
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
  void SetOwner(QObject* owner);
  void SetParent(QWidget* parent);
  void Show(bool value);
  bool Exists() const;
  bool SelectFile();
  void Clear() { SetFileName(QString()); }
  void Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) { item_->Draw(recorder, rect); }
  tImageEnItem* Item() const { return item_.get(); }

 private:
  std::unique_ptr<tImageEnItem> item_;
};

// Loads a picture for printing with the loading dialog (the print loader of the image kind).
bool LoadPrintPictureWithProgress(const QString& fileName, tImageEnIO& io);
