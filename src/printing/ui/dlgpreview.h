#pragma once
// The print preview: the recorded pages of a print container as an image of the paper with
// its margins, at a zoom the user sets (kept per user), paged with keys, wheel and buttons,
// with printing and the printer setup.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "printing/ui/previewsheet.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;
class tPrintingContainer;
class tPrinting;

class tDlgPreviewEx : public QDialog {
  Q_OBJECT
 public:
  // A null container raises "Ungültige Druckobjektinstanz." (tDlgPreviewEx.Create).
  explicit tDlgPreviewEx(tPrintingContainer* container);
  ~tDlgPreviewEx() override;

  int32_t CurrentPage = 1;
  bool WasMaximized = false;
  tPrintingContainer* Container;
  std::function<void()> OnRefresh;

  int Zoom() const;
  void ZoomIn();
  void ZoomOut();
  void PreviousPage();
  void NextPage();
  void FirstPage();
  void LastPage();
  void ReadEditZoom();
  void ReadEditPage();
  void BtnPrintClick();
  void BtnPrnSetupClick();
  // The page's image in the paint box (paint-box pixels).
  QRect PageRect() const;
  QWidget* PaintBox() const { return paintBox_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }
  void SetTexts();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyPageSettings();
  void ResizePaintBox();
  void CenterPaintBox();
  void ScrollHome();
  void PaintBoxPaint(QPainter& painter);
  void GoToPage(int32_t page);
  void ChangeZoom(int zoom);
  int ScreenPpi() const;
  int Scale(int32_t value) const;

  QWidget* panel_;
  QToolButton* BtnPrint;
  QToolButton* BtnPrnSetup;
  QLabel* LblZoom;
  QLineEdit* EditZoom;
  QToolButton* BtnZoomUp;
  QToolButton* BtnZoomDown;
  QLabel* LblPage;
  QLineEdit* EditPage;
  QToolButton* BtnPageUp;
  QToolButton* BtnPageDown;
  QLabel* LblPageCount;
  QPushButton* BtnClose;
  QScrollArea* scrollBox_;
  QWidget* content_;
  QWidget* paintBox_;
  preview::tSheetArea sheet_;
};

// The preview zoom in percent: the application object's Vorschauzoom (kept per user), or a
// value of its own while there is no application object.
int PreviewZoom();
void SetPreviewZoom(int zoom);

// Shows the container in the preview; true when it was printed from there. A null container
// raises "Ungültige Druckobjektinstanz." (PrintingPreview).
bool PrintingPreview(tPrintingContainer* container);
// The same for one document, which stays with its owner.
bool PrintingPreviewDocument(tPrinting* printing);
