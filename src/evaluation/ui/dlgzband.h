#pragma once
// The time-band chart: one horizontal band per work place, each measuring point a segment as
// long as its single time, coloured by its sequence number (or by the time kind of its
// sequence text), beside the legend of the numbers in the visible rows.
//
// The dialog reads and writes the main window's "Zeitband" settings it is given; the unit
// item, Faktor, grid and full-height settings are written back when it closes, the merge and
// colour settings at once when their boxes change.
#include <QDialog>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "evaluation/zeitband.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPainter;
class QPushButton;
class QRadioButton;
class QScrollBar;
class tZeitstudie;
struct tZeitbandSettings;

class TDlgZBand : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRows = 20;

  TDlgZBand(tZeitstudie* study, tZeitbandSettings& settings, QWidget* parent = nullptr);
  ~TDlgZBand() override;

  // Runs the print dialog while the legend covers all bands; set by the application.
  std::function<void(TDlgZBand&)> OnPrint;

  // ---- state read by the printout and the tests
  tZeitBaender& Bands() { return *Baender; }
  tLegende& Legend() { return *Legende; }
  tZeitstudie* Study() const { return Zeitstudie; }
  int Faktor() const { return FaktorX; }
  int UnitItem() const;
  double UnitFactor() const { return ZeitbandUnitFactor(UnitItem()); }
  int FaktorHi() const { return ZeitbandFaktorHi(Baender->GetMaxSumme()); }
  int FirstBand() const { return ErstesBand; }
  int BandHeight() const { return BandHoehe; }
  double OffsetUnits() const { return OffsetEinheiten; }
  uint16_t Highlighted() const { return Markiert; }
  // Band number (0-based) of row r (0..19), -1 for none.
  int RowBand(int r) const { return Rows[static_cast<size_t>(r)].Band; }
  QRect RowRect(int r) const { return Rows[static_cast<size_t>(r)].Rect; }
  // The number of rows whose top lies above the band area's bottom.
  int VisibleRows() const;
  QString LegendCaption() const;
  // Segment number under a point of the band area; 0 for none.
  uint16_t SegmentAt(const QPoint& p) const;
  // The grid labels of a band area `width` pixels wide: x of the line and text.
  std::vector<std::pair<int, QString>> GridLabels(int width) const;
  // Rebuilds the legend and the view after the print dialog changed the shared settings.
  void AfterPrint();

  QWidget* PaintBoxZB = nullptr;
  QWidget* PaintBoxLegende = nullptr;
  QScrollBar* xScrollBar = nullptr;
  QScrollBar* yScrollBar = nullptr;
  QScrollBar* LScrollBar = nullptr;
  QGroupBox* RadioGroupEinheit = nullptr;
  QButtonGroup* EinheitGroup = nullptr;
  QLabel* LabelFaktorXFeld = nullptr;
  QLineEdit* FaktorXFeld = nullptr;
  QCheckBox* CheckBoxGitter = nullptr;
  QCheckBox* CheckBoxHoehe = nullptr;
  QCheckBox* CBoxCombineBreaks = nullptr;
  QCheckBox* CBoxTimeTypesColors = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QLabel* LblBaender = nullptr;
  QLabel* LblLegende = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* ActionCopyToClipboard = nullptr;

  // Painting, also used by the tests on an image of the paint box's size.
  void PaintBands(QPainter& p, const QSize& size);
  void PaintLegend(QPainter& p, const QSize& size);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  struct Row {
    int Band = -1;
    QRect Rect;
  };
  void SetCaptions();
  // Places the controls for the dialog's size (design size 611 x 431) and lays out the view.
  void LayoutControls();
  void LayoutView();
  void AssignRows();
  void UpdateXRange();
  void ApplyXScroll(int value);
  void RebuildVisibleLegend();
  void FaktorEntered();
  void UnitChanged();
  void SetHighlight(uint16_t nr);
  void CopyToClipboard();
  double PixelsPerHM() const { return UnitFactor() * 30.0 / FaktorX; }
  double XScale() const;  // display units per scroll position
  bool UserColours() const;

  tZeitstudie* Zeitstudie = nullptr;
  tZeitbandSettings& Settings;
  std::unique_ptr<tZeitBaender> Baender;
  std::unique_ptr<tLegende> Legende;
  QFont ZeichenFont;
  std::array<Row, kRows> Rows{};
  int FaktorX = 1;
  int LastUnit = 0;
  double OffsetEinheiten = 0;  // horizontal offset in display units
  int ErstesBand = 0;
  int BandHoehe = 40;
  uint16_t Markiert = 0;
  bool Setting = false;        // controls are being set: handlers do nothing
  bool RightDown = false;
  bool RightHit = false;
  QWidget* MenuSource = nullptr;
  // The border between band area and legend: the band area's share of the dialog width, and
  // the dragging state with its two frames.
  double SplitRatio = 400.0 / 611.0;
  bool Dragging = false;
  int DragX = 0;
  QWidget* BandFrame = nullptr;
  QWidget* LegendFrame = nullptr;
  bool NearBorder(int x) const;
  int ClampBorder(int x) const;
  void ShowDragFrames(int x);
};

// Opens the chart modally for a study with at least one work place.
void ExecuteZeitband(tZeitstudie* study, tZeitbandSettings& settings, QWidget* parent);
