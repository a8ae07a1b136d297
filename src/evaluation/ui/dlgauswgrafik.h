#pragma once
// The page preview of the evaluation charts: one recorded page of a chart container on a white
// sheet with a shadow, at the zoom shared with the standard preview, paged with keys and spin
// buttons, printed, with the printer setup; and the chart choices that the chart reads while
// it draws (bar or pie, colour or hatches, percent or absolute bars, grid step of the scale).
// Every change of a choice lays the chart's pages out again and repaints.
//
// The active choice's tool button is disabled (sbBalken disabled = bar chart, ...); the
// choices object mirrors the buttons and is what the charts of the container read.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "evaluation/awgrafprinting.h"
#include "printing/ui/previewsheet.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;
class tSpaltenLegende;

class tDlgAuswGrafik : public QDialog {
  Q_OBJECT
 public:
  // A null container raises "Ungültige Druckobjektinstanz." (tDlgAuswGrafik.Create).
  explicit tDlgAuswGrafik(tAWGrafPrintingContainer* container);
  ~tDlgAuswGrafik() override;

  int32_t PageNr = 1;
  bool WasMaximized = false;
  bool PieMode = false;
  int32_t ScaleMax = 0, ScaleMin = 0, GridStep = 0;
  tAWGrafPrintingContainer* Container;
  std::function<void()> ContainerRefresh;
  std::function<void()> ChartRefresh;
  // What the charts read while they draw; kept in step with the tool buttons.
  tChartChoices Choices;

  // The legend of the chart holding the page shown; nullptr when there is none.
  tSpaltenLegende* GetLegend() const;
  int Zoom() const;
  // The sheet in the scroll box (width and height include the 5 pixels of shadow).
  QWidget* PaintBox() const { return paintBox_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }
  // The page's rectangle on the sheet (paint-box pixels).
  QRect PageRect() const;

  void sbtnPrintAllClick();
  void sbtnPrinterSettingClick();
  void spinbtnZoomDownClick();
  void spinbtnZoomUpClick();
  void editZoomExit();
  void spinbtnPageDownClick();
  void spinbtnPageUpClick();
  void editPageExit();
  void sbBalkenClick();
  void sbKreisClick();
  void sbProzClick();
  void sbSummeClick();
  void sbLegendeClick();
  void sbSWClick();
  void sbColorClick();
  void EditSkalaExit();
  void SpinButtonSkalaDownClick();
  void SpinButtonSkalaUpClick();
  void FirstPage();
  void LastPage();
  void SetTexts();
  // The language editor compiled the texts: texts and page count again.
  void LanguageProjectEditorCompiled() { SetTexts(); }

  QToolButton* sbtnPrintAll;
  QToolButton* sbtnPrinterSetting;
  QLabel* lblZoom;
  QLineEdit* editZoom;
  QToolButton* spinbtnZoomUp;
  QToolButton* spinbtnZoomDown;
  QLabel* lblPage;
  QLineEdit* editPage;
  QToolButton* spinbtnPageUp;
  QToolButton* spinbtnPageDown;
  QLabel* lblPageCount;
  QToolButton* sbBalken;
  QToolButton* sbKreis;
  QToolButton* sbLegende;
  QToolButton* sbSW;
  QToolButton* sbColor;
  QToolButton* sbProz;
  QToolButton* sbSumme;
  QLabel* LabelSkala;
  QLineEdit* EditSkala;
  QToolButton* SpinButtonSkalaUp;
  QToolButton* SpinButtonSkalaDown;
  QPushButton* BtnClose;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  // Handles the keys the form sees before its controls; true when consumed.
  bool FormKeyDown(QKeyEvent* event);
  void PaintBoxPaint(QPainter& painter);
  void SetPrinterForPage();
  void SizeSheet();
  void PlaceSheet();
  void Repaint();
  void GoToPage(int32_t page);
  void ChangeZoom(int zoom);
  void SetScale();
  void ChangeGridStep(int32_t step);
  void SyncChoices();
  void BarMode();
  void PieModeOn();
  int ScreenPpi() const;
  int Px(int32_t value) const;

  QWidget* panel_;
  QScrollArea* scrollBox_;
  QWidget* content_;
  QWidget* paintBox_;
  preview::tSheetArea sheet_;
};

// The chart preview of a container: a null container raises "Ungültige Druckobjektinstanz."
// (PrintingPreview); a container without pages shows text 383 and answers false; otherwise the
// dialog is shown modally and the container's printed flag answered. A failure of the dialog
// is shown ("Fehler bei der Anzeige des Dialogs (Druckvorschau).") and answers false.
bool PrintingPreview(tAWGrafPrintingContainer* container);
// The same for one chart, wrapped in a container of its own; the chart stays with its owner.
bool PrintingPreview(tAWGrafPrinting* chart);
