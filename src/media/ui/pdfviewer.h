#pragma once
// The widget side of the PDF kind: the PDF control (a Qt Pdf view under a tool bar of ours
// with page and zoom), the item's viewer, and the full-screen window.
#include <QDialog>
#include <QWidget>

#include "media/pdfitem.h"
#include "media/ui/mediaviewer.h"

class QDoubleSpinBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QSpinBox;
class QToolBar;

// Text of a PDF file that cannot be read (damaged, encrypted or not a PDF).
inline const QString kPDFLoadError = QStringLiteral("Die PDF-Datei ist beschädigt oder kann nicht gelesen werden.");

class tPDFControl : public QWidget {
 public:
  explicit tPDFControl(QWidget* parent = nullptr);
  ~tPDFControl() override;
  // Loads the document; raises "Datei kann nicht geöffnet werden." for a missing file and
  // kPDFLoadError (with the reason) for one that cannot be read.
  void LoadFile(const QString& fileName);
  void SetShowToolbar(bool value);
  bool GetShowToolbar() const;
  // Gives the view the keyboard focus again (after the window was resized).
  void Reactivate();
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

  QPdfDocument* Document() const { return document_; }
  QPdfView* View() const { return view_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QSpinBox* PageEdit() const { return pageEdit_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QPdfDocument* document_;
  QPdfView* view_;
  QToolBar* toolBar_;
  QSpinBox* pageEdit_;
  QLabel* pageCount_;
  QMenu* popupMenu_ = nullptr;
};

class tPDFViewer : public tMediaViewer {
 public:
  explicit tPDFViewer(tPDFItem& item) : tMediaViewer(item) {}
  tPDFItem& PDFItem() const { return static_cast<tPDFItem&>(Item()); }
  tPDFControl* PDFControl() const;

  void SetVisible(bool value) override;
  void FileChanged() override;
  void OptionsChanged() override;
  void ShowFullScreen() override;
  void FocusControl() override;
  void FillOptionsMenu(QMenu* menu) override;
  void UpdateOptionsMenu(QMenu* menu, bool readOnly) override;

 protected:
  QWidget* CreateControl(QWidget* parent) override;
  void ApplyPopupMenu(QMenu* menu) override;
  void LoadControl() override;
};

// The maximised window of one document: loads once it is shown, always with the tool bar.
class tDlgFullScreenPDF : public QDialog {
 public:
  explicit tDlgFullScreenPDF(const QString& fileName);
  ~tDlgFullScreenPDF() override;
  tPDFControl* PDFControl() const { return control_; }
  const QString& FileName() const { return fileName_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load();
  QString fileName_;
  tPDFControl* control_ = nullptr;
  bool loadPosted_ = false;
};
