/*
 * Shows the study's work places as horizontal time bands, one row per band, where each segment's
 * width follows its duration, next to a legend of the segment numbers and their texts. The
 * constructor builds the controls, reads the stored settings under the Setting flag and creates
 * the bands and the legend from the study's work-place list. LayoutControls places the widgets
 * from the dialog size and SplitRatio, then LayoutView assigns rows, the horizontal scroll range
 * and the legend. PaintBands and SegmentAt walk the segments with the same geometry, so a mouse
 * hit matches what is drawn. Setting suppresses the control handlers while the code itself changes
 * controls; the destructor writes the view settings back.
 */
#include "evaluation/ui/dlgzband.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>

#include "evaluation/ui/dlgprintzeitband.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/fields/datavalue.h"
#include "base/text/numbertexts.h"
#include "frame/colors.h"
#include "platform/beep.h"
#include "study/aplatz.h"
#include "study/zeitstudie.h"

namespace {

// A widget whose painting the dialog does.
class PaintBox : public QWidget {
 public:
  PaintBox(QWidget* parent, std::function<void(QPainter&, const QSize&)> paint)
      : QWidget(parent), Paint(std::move(paint)) {}

 protected:
  // Each repaint passes a fresh painter and the box's current size, so the dialog's paint methods
  // hold the painter for one call only.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Paint(p, size());
  }

 private:
  std::function<void(QPainter&, const QSize&)> Paint;
};

// The dialog's design size; LayoutControls moves the buttons by the difference between the current
// size and this one.
constexpr int kDesignW = 611;
constexpr int kDesignH = 431;
constexpr int kBandW = 400;
// The band area's height at the design size; the area grows or shrinks exactly as much as the
// dialog height does.
constexpr int kBandH = 246;

// Values below 1, negative ones included, print as "0"; all others go through FloatToStrSci and
// lose their surrounding blanks.
QString GridLabel(double value) {
  if (value < 1) return QStringLiteral("0");
  QString s;
  FloatToStrSci(6, 0, s, static_cast<long double>(value));
  return s.trimmed();
}

}  // namespace

TDlgZBand::TDlgZBand(tZeitstudie* study, tZeitbandSettings& settings, QWidget* parent)
    : QDialog(parent), Zeitstudie(study), Settings(settings) {
  setObjectName(QStringLiteral("DlgZBand"));
  setMinimumSize(500, 300);
  resize(kDesignW, kDesignH);
  ZeichenFont = QFont(QStringLiteral("Arial"));
  ZeichenFont.setPixelSize(10);
  ZeichenFont.setBold(true);

  PaintBoxZB = new PaintBox(this, [this](QPainter& p, const QSize& s) { PaintBands(p, s); });
  PaintBoxLegende = new PaintBox(this, [this](QPainter& p, const QSize& s) { PaintLegend(p, s); });
  PaintBoxZB->setObjectName(QStringLiteral("PaintBoxZB"));
  PaintBoxLegende->setObjectName(QStringLiteral("PaintBoxLegende"));
  // Without tracking, the box gets mouse moves only while a button is held, which is all the
  // right-button highlighting in eventFilter needs.
  PaintBoxZB->setMouseTracking(false);
  // Both boxes' mouse events pass through eventFilter first, where right-button presses, moves and
  // releases are taken over.
  PaintBoxZB->installEventFilter(this);
  PaintBoxLegende->installEventFilter(this);
  xScrollBar = new QScrollBar(Qt::Horizontal, this);
  yScrollBar = new QScrollBar(Qt::Vertical, this);
  LScrollBar = new QScrollBar(Qt::Vertical, this);
  LblBaender = new QLabel(QStringLiteral("Zeitbänder"), this);
  LblLegende = new QLabel(QStringLiteral("Legende"), this);

  RadioGroupEinheit = new QGroupBox(this);
  EinheitGroup = new QButtonGroup(this);
  // The button ids 0 to 3 are the values EinheitScreen may hold and UnitItem returns.
  for (int i = 0; i < 4; ++i) {
    auto* rb = new QRadioButton(RadioGroupEinheit);
    rb->setGeometry(8, 16 + i * 18, 130, 18);
    EinheitGroup->addButton(rb, i);
  }
  LabelFaktorXFeld = new QLabel(this);
  FaktorXFeld = new QLineEdit(this);
  CheckBoxGitter = new QCheckBox(this);
  CheckBoxHoehe = new QCheckBox(this);
  CBoxCombineBreaks = new QCheckBox(QStringLiteral("UB zusammenfassen"), this);
  CBoxTimeTypesColors = new QCheckBox(QStringLiteral("benutzerdefinierte Zeitartfarben verwenden"), this);
  PrintButton = new QPushButton(this);
  CloseButton = new QPushButton(this);
  BandFrame = new QFrame(this);
  LegendFrame = new QFrame(this);
  // The frames stand in for the band area and legend only while the border is being dragged.
  for (QWidget* f : {BandFrame, LegendFrame}) {
    static_cast<QFrame*>(f)->setFrameShape(QFrame::Box);
    f->hide();
  }
  // The dialog tracks moves with no button held, so mouseMoveEvent can show the split cursor over
  // the border.
  setMouseTracking(true);
  PopupMenu = new QMenu(this);
  ActionCopyToClipboard = PopupMenu->addAction(QStringLiteral("Grafik in Zwischenablage kopieren"));

  // Design positions; resizeEvent moves them with the dialog.
  LblBaender->setGeometry(5, 2, 200, 16);
  LblLegende->setGeometry(435, 2, 170, 16);
  RadioGroupEinheit->setGeometry(5, 292, 150, 92);
  LabelFaktorXFeld->setGeometry(165, 296, 90, 18);
  FaktorXFeld->setGeometry(165, 316, 80, 22);
  CheckBoxGitter->setGeometry(260, 294, 170, 18);
  CheckBoxHoehe->setGeometry(260, 314, 170, 18);
  CBoxCombineBreaks->setGeometry(260, 334, 170, 18);
  CBoxTimeTypesColors->setGeometry(260, 354, 300, 18);
  PrintButton->setGeometry(435, 398, 80, 25);
  CloseButton->setGeometry(525, 398, 80, 25);
  // Runs while Legende is still null, so the legend caption set above stays until LayoutView sets
  // it.
  SetCaptions();

  // Without a study the bands get a null list; the legend is built from the bands, so it must come
  // second.
  Baender = std::make_unique<tZeitBaender>(study ? &study->GetAPlatzListe() : nullptr, Settings.UBZusammenfassen);
  Legende = std::make_unique<tLegende>(Baender.get(), study);

  // Stored values outside the controls' ranges fall back to the defaults.
  Setting = true;
  // For example, a stored unit of 7 shows as unit 0, and a stored factor of 0 becomes 1.
  const int unit = Settings.EinheitScreen >= 0 && Settings.EinheitScreen <= 3 ? Settings.EinheitScreen : 0;
  EinheitGroup->button(unit)->setChecked(true);
  LastUnit = unit;
  FaktorX = Settings.FaktorScreen >= 1 && Settings.FaktorScreen <= 32767 ? Settings.FaktorScreen : 1;
  FaktorXFeld->setText(QString::number(FaktorX));
  CheckBoxGitter->setChecked(Settings.Gitter);
  CheckBoxHoehe->setChecked(Settings.VolleHoehe);
  CBoxCombineBreaks->setChecked(Settings.UBZusammenfassen);
  CBoxTimeTypesColors->setChecked(Settings.Zeitartfarben);
  // Band height in pixels: 40 with full height, 20 otherwise.
  BandHoehe = Settings.VolleHoehe ? 40 : 20;
  Setting = false;

  connect(EinheitGroup, &QButtonGroup::idClicked, this, [this] { UnitChanged(); });
  connect(FaktorXFeld, &QLineEdit::returnPressed, this, [this] { FaktorEntered(); });
  connect(xScrollBar, &QScrollBar::valueChanged, this, [this](int v) { ApplyXScroll(v); });
  // The vertical position is the index of the first band shown; the rows and the legend for the
  // visible bands follow it.
  connect(yScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
    if (Setting) return;
    ErstesBand = v;
    AssignRows();
    RebuildVisibleLegend();
    PaintBoxZB->update();
  });
  connect(LScrollBar, &QScrollBar::valueChanged, this, [this] { PaintBoxLegende->update(); });
  connect(CheckBoxGitter, &QCheckBox::toggled, this, [this] {
    if (!Setting) PaintBoxZB->update();
  });
  connect(CheckBoxHoehe, &QCheckBox::toggled, this, [this](bool on) {
    if (Setting) return;
    BandHoehe = on ? 40 : 20;
    AssignRows();
    RebuildVisibleLegend();
    PaintBoxZB->update();
  });
  // Combining breaks changes the bands and so their lengths; the horizontal range is recomputed.
  // This choice is stored at once, unlike grid and height, which the destructor writes.
  connect(CBoxCombineBreaks, &QCheckBox::toggled, this, [this](bool on) {
    if (Setting) return;
    Settings.UBZusammenfassen = on;
    Baender->Build(on);
    UpdateXRange();
    RebuildVisibleLegend();
    PaintBoxZB->update();
  });
  connect(CBoxTimeTypesColors, &QCheckBox::toggled, this, [this](bool on) {
    if (Setting) return;
    Settings.Zeitartfarben = on;
    LblLegende->setText(LegendCaption());
    PaintBoxZB->update();
    PaintBoxLegende->update();
  });
  connect(ActionCopyToClipboard, &QAction::triggered, this, [this] { CopyToClipboard(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  // Build(-1, 0) replaces the legend built for the visible rows before printing; AfterPrint
  // rebuilds the visible one whether the print ran or threw.
  connect(PrintButton, &QPushButton::clicked, this, [this] {
    if (!OnPrint) return;
    Legende->Build(-1, 0);
    try {
      OnPrint(*this);
    } catch (const std::exception&) {
      // A failing print dialog leaves the chart open.
    }
    AfterPrint();
  });

  // One arrow step moves by one factor, one page step by two.
  xScrollBar->setSingleStep(FaktorX);
  xScrollBar->setPageStep(2 * FaktorX);
  yScrollBar->setSingleStep(1);
  yScrollBar->setPageStep(5);
  // With no bands the range is 0 to 0.
  yScrollBar->setRange(0, std::max(0, Baender->GetCount() - 1));
  LayoutControls();
}

// Unit, factor, grid and height are written back only here; the other two choices were stored when
// toggled.
TDlgZBand::~TDlgZBand() {
  Settings.EinheitScreen = UnitItem();
  Settings.FaktorScreen = FaktorX;
  Settings.Gitter = CheckBoxGitter->isChecked();
  Settings.VolleHoehe = CheckBoxHoehe->isChecked();
}

void TDlgZBand::SetCaptions() {
  setWindowTitle(GetLanguageText(2761));
  RadioGroupEinheit->setTitle(GetLanguageText(2566));
  RadioGroupEinheit->setToolTip(GetLanguageText(1697));
  // Text numbers of the four unit buttons in id order.
  const int items[4] = {2567, 1694, 1695, 1696};
  for (int i = 0; i < 4; ++i) EinheitGroup->button(i)->setText(GetLanguageText(items[i]));
  LabelFaktorXFeld->setText(GetLanguageText(2762));
  FaktorXFeld->setToolTip(GetLanguageText(2763));
  CheckBoxGitter->setText(GetLanguageText(2764));
  CheckBoxGitter->setToolTip(GetLanguageText(2765));
  CheckBoxHoehe->setText(GetLanguageText(2766));
  CheckBoxHoehe->setToolTip(GetLanguageText(2767));
  PrintButton->setText(GetLanguageText(408));
  PrintButton->setToolTip(GetLanguageText(2565));
  CloseButton->setText(GetLanguageText(1659));
  if (Legende) LblLegende->setText(LegendCaption());
}

void TDlgZBand::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) SetCaptions();
  QDialog::changeEvent(e);
}

// With no button checked the unit counts as 0.
int TDlgZBand::UnitItem() const {
  const int id = EinheitGroup->checkedId();
  return id < 0 ? 0 : id;
}

bool TDlgZBand::UserColours() const { return CBoxTimeTypesColors->isChecked(); }

// The list names are added only with user colours and more than one list; with lists 0 and 2
// present the caption reads "Legende (" plus both names joined by a comma plus ")".
QString TDlgZBand::LegendCaption() const {
  if (UserColours() && Legende->GetListCount() > 1) {
    QStringList names;
    for (int l = 0; l < 3; ++l)
      if (Legende->HasList(l)) names << GetZeitartTypStr(l);
    return QStringLiteral("Legende (%1)").arg(names.join(QLatin1Char(',')));
  }
  return QStringLiteral("Legende");
}

void TDlgZBand::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  LayoutControls();
}

// The band width follows SplitRatio, at least 50; the height is kBandH plus the height gain, at
// least 30, so 246 at the design size. The legend starts after the vertical scroll bar and a
// 15-pixel gap and takes the rest but an 11-pixel margin and its own scroll bar.
void TDlgZBand::LayoutControls() {
  const int dw = width() - kDesignW;
  const int dh = height() - kDesignH;
  const int bandW = std::max(50, static_cast<int>(std::lround(SplitRatio * width())));
  const int bandH = std::max(30, kBandH + dh);
  PaintBoxZB->setGeometry(5, 20, bandW, bandH);
  yScrollBar->setGeometry(5 + bandW, 20, 15, bandH);
  xScrollBar->setGeometry(5, 20 + bandH, bandW, 20);
  const int legendLeft = 5 + bandW + 15 + 15;
  const int legendW = std::max(20, width() - 11 - 15 - legendLeft);
  PaintBoxLegende->setGeometry(legendLeft, 20, legendW, bandH);
  LScrollBar->setGeometry(legendLeft + legendW, 20, 15, bandH);
  LblLegende->move(legendLeft, 2);
  // The controls sit below the band area, the 20-pixel horizontal scroll bar and a 6-pixel gap.
  const int controlsY = 20 + bandH + 26;
  RadioGroupEinheit->move(5, controlsY);
  LabelFaktorXFeld->move(165, controlsY + 4);
  FaktorXFeld->move(165, controlsY + 24);
  CheckBoxGitter->move(260, controlsY + 2);
  CheckBoxHoehe->move(260, controlsY + 22);
  CBoxCombineBreaks->move(260, controlsY + 42);
  CBoxTimeTypesColors->move(260, controlsY + 62);
  PrintButton->move(435 + dw, 398 + dh);
  CloseButton->move(525 + dw, 398 + dh);
  // Skips the view work while Legende is not yet built.
  if (Legende) LayoutView();
}

void TDlgZBand::LayoutView() {
  AssignRows();
  UpdateXRange();
  RebuildVisibleLegend();
  LblLegende->setText(LegendCaption());
  PaintBoxZB->update();
}

// Row r shows band ErstesBand+r, or -1 past the last band. Tops are 20 + r*(BandHoehe+20): with
// height 20 at 20, 60, 100; with 40 at 20, 80, 140. The 20-pixel gap holds the work place's name,
// and 25 pixels stay free on both sides.
void TDlgZBand::AssignRows() {
  const int w = PaintBoxZB->width();
  for (int r = 0; r < kRows; ++r) {
    const int band = ErstesBand + r;
    Rows[static_cast<size_t>(r)].Band = band < Baender->GetCount() ? band : -1;
    const int top = 20 + r * (BandHoehe + 20);
    Rows[static_cast<size_t>(r)].Rect = QRect(QPoint(25, top), QPoint(w - 25, top + BandHoehe));
  }
}

// Counts rows whose top lies inside the box, partly shown ones and rows without a band included.
int TDlgZBand::VisibleRows() const {
  int n = 0;
  for (const Row& row : Rows)
    if (row.Rect.top() < PaintBoxZB->height()) ++n;
  return n;
}

// The legend covers the visible bands and shows from its first entry.
void TDlgZBand::RebuildVisibleLegend() {
  Legende->Build(ErstesBand, VisibleRows());
  LScrollBar->setRange(0, std::max(0, Legende->GetCount() - 1));
  LScrollBar->setValue(0);
  PaintBoxLegende->update();
}

// Scroll positions are display units from the band start. The range is the part of the longest
// band that does not fit, rounded up to a multiple of Faktor; above 10000 positions are scaled
// so that the last one still reaches the band's end.
double TDlgZBand::XScale() const {
  // The visible span is the number of 30-pixel grid cells times the factor: a 400-pixel box with
  // factor 10 shows 350/30*10, about 116.7 units. With an excess of 25000 and factor 1 the range
  // is 25000 and the scale 2.5, so position 10000 means 25000 units.
  const double span = (PaintBoxZB->width() - 50) / 30.0 * FaktorX;
  const double excess = Baender->GetMaxSumme() * UnitFactor() - span;
  if (excess <= 0) return 1;
  const double range = std::ceil(excess / FaktorX) * FaktorX;
  return range > 10000 ? range / 10000 : 1;
}

// The range is capped at 10000 positions, matching XScale.
void TDlgZBand::UpdateXRange() {
  const double span = (PaintBoxZB->width() - 50) / 30.0 * FaktorX;
  const double excess = Baender->GetMaxSumme() * UnitFactor() - span;
  int range = 0;
  if (excess > 0) range = static_cast<int>(std::min(10000.0, std::ceil(excess / FaktorX) * FaktorX));
  // Setting is raised so that setRange and setValue do not reach ApplyXScroll and overwrite the
  // offset; the old value is restored so callers that already set it keep it.
  const bool was = Setting;
  Setting = true;
  xScrollBar->setRange(0, range);
  xScrollBar->setSingleStep(FaktorX);
  xScrollBar->setPageStep(2 * FaktorX);
  const double scale = XScale();
  // The offset is clamped to what the new range can reach, then turned back into a scroll
  // position.
  OffsetEinheiten = std::min(OffsetEinheiten, range * scale);
  xScrollBar->setValue(static_cast<int>(std::lround(OffsetEinheiten / scale)));
  Setting = was;
}

// Converts a scroll position into display units through the same scale.
void TDlgZBand::ApplyXScroll(int value) {
  if (Setting) return;
  OffsetEinheiten = value * XScale();
  PaintBoxZB->update();
}

// The group already shows the new unit, so LastUnit supplies the old one. The offset is divided by
// the old unit's factor and multiplied by the new one.
void TDlgZBand::UnitChanged() {
  if (Setting) return;
  // Keep the offset on the same time.
  const double hm = OffsetEinheiten / ZeitbandUnitFactor(LastUnit);
  LastUnit = UnitItem();
  OffsetEinheiten = hm * UnitFactor();
  UpdateXRange();
  PaintBoxZB->update();
}

// Only whole numbers from 1 to FaktorHi are taken; otherwise an error is shown and the old factor
// stays in force while the field keeps the typed text.
void TDlgZBand::FaktorEntered() {
  bool ok = false;
  const int v = FaktorXFeld->text().trimmed().toInt(&ok);
  const int hi = FaktorHi();
  if (!ok || v < 1 || v > hi) {
    ShowError(ZeitbandFaktorFehlerText(1, hi));
    return;
  }
  FaktorX = v;
  UpdateXRange();
  PaintBoxZB->update();
  xScrollBar->setFocus();
}

// Grid lines run every 30 pixels from 25 to w-25, below the label line. Rows without a band or
// starting below the box are skipped.
void TDlgZBand::PaintBands(QPainter& p, const QSize& size) {
  const int w = size.width();
  const int h = size.height();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(0, 0, w - 1, h - 1);
  p.setFont(ZeichenFont);
  const QFontMetrics fm(ZeichenFont);
  const bool grid = CheckBoxGitter->isChecked();
  if (grid) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int x = 25; x <= w - 25; x += 30) p.drawLine(x, fm.height() + 1, x, h - 1);
  }
  const double pp = PixelsPerHM();
  // The offset is turned from display units into the measure of the segment durations.
  const double offHM = OffsetEinheiten / UnitFactor();
  for (const Row& row : Rows) {
    const tZeitBandElemente* band = Baender->GetBand(row.Band);
    if (!band || row.Rect.top() >= h) continue;
    const int right = row.Rect.right();
    const uint8_t list = band->APlatz ? band->APlatz->GetZAListe() : 0;
    double t = 0;
    int x = -1;  // end of the previous segment; -1 before the first visible one
    bool shown = false;
    // t sums the durations. Segments ending at or before the offset are skipped; the first one
    // past it starts at 25 and shows only its remainder; later ones chain on with their own
    // rounded length. With offset 5, durations 3, 4, 6 and 2 pixels per unit: the first is
    // skipped, then 25..29 and 29..41. The walk ends once the right edge is reached.
    for (int i = 0; i < band->GetCount() && x < right; ++i) {
      const tEinzelElement* e = band->GetElement(i);
      t += e->Dauer;
      int x0 = 0;
      int x1 = 0;
      if (x < 0) {
        if (t - offHM <= 0) continue;
        x0 = 25;
        x1 = 25 + static_cast<int>(std::lround((t - offHM) * pp));
      } else {
        x0 = x;
        x1 = x + static_cast<int>(std::lround(e->Dauer * pp));
      }
      x1 = std::min(x1, right);
      x = x1;
      const QRect r(QPoint(x0, row.Rect.top()), QPoint(x1, row.Rect.bottom()));
      // The list chosen for the work place decides the user colour; without one the segment gets
      // its index colour.
      if (const auto c = SegmentColour(Zeitstudie, UserColours(), e->Nummer, list))
        DrawRectangleOnCanvas(&p, r, c->Color, c->HatchStyle, false);
      else
        DrawIndexRectangleOnCanvas(&p, r, e->Nummer, false);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r);
      const QString nr = QString::number(e->Nummer);
      // The number is written only where it fits inside the segment with a margin.
      if (fm.horizontalAdvance(nr) + 4 < r.width() - 2) p.drawText(r.left() + 1, r.top() + 1 + fm.ascent(), nr);
      shown = true;
    }
    // The work place's name goes below the band only if at least one segment was drawn.
    if (shown && band->APlatz)
      p.drawText(25, row.Rect.bottom() + 1 + fm.ascent(), band->APlatz->GetName());
  }
  // The labels are drawn last, so they lie over any segment.
  if (grid) {
    p.setPen(QPen(Qt::black, 1));
    for (const auto& [x, s] : GridLabels(w)) p.drawText(x - fm.horizontalAdvance(s) / 2, fm.ascent(), s);
  }
}

// Label k shows the absolute offset plus k factors. From 10000 on only even k are labelled, so
// wider numbers do not crowd; a label wider than 50 pixels is dropped as it would pass the margin.
// With offset 9990 and factor 10 the label 10000 at k=1 is left out.
std::vector<std::pair<int, QString>> TDlgZBand::GridLabels(int width) const {
  const QFontMetrics fm(ZeichenFont);
  std::vector<std::pair<int, QString>> out;
  for (int k = 0, x = 25; x <= width - 25; ++k, x += 30) {
    const double value = std::fabs(OffsetEinheiten) + double(k) * FaktorX;
    if (value >= 10000 && k % 2 != 0) continue;
    const QString s = GridLabel(value);
    if (fm.horizontalAdvance(s) / 2 < 25) out.emplace_back(x, s);
  }
  return out;
}

// Repeats PaintBands' walk exactly, so a hit names the segment drawn under the point. The bounds
// are inclusive, so a pixel shared by two segments belongs to the earlier one; 0 means no segment.
uint16_t TDlgZBand::SegmentAt(const QPoint& pt) const {
  const double pp = PixelsPerHM();
  const double offHM = OffsetEinheiten / UnitFactor();
  for (const Row& row : Rows) {
    const tZeitBandElemente* band = Baender->GetBand(row.Band);
    if (!band || pt.y() < row.Rect.top() || pt.y() > row.Rect.bottom()) continue;
    double t = 0;
    int x = -1;
    for (int i = 0; i < band->GetCount() && x < row.Rect.right(); ++i) {
      const tEinzelElement* e = band->GetElement(i);
      t += e->Dauer;
      int x0 = 0;
      int x1 = 0;
      if (x < 0) {
        if (t - offHM <= 0) continue;
        x0 = 25;
        x1 = 25 + static_cast<int>(std::lround((t - offHM) * pp));
      } else {
        x0 = x;
        x1 = x + static_cast<int>(std::lround(e->Dauer * pp));
      }
      x1 = std::min(x1, row.Rect.right());
      x = x1;
      if (pt.x() >= x0 && pt.x() <= x1) return e->Nummer;
    }
  }
  return 0;
}

// Entries are drawn from the scroll position down until the box is full: a colour box one line
// plus 2 pixels high, then a text line clipped to the box width.
void TDlgZBand::PaintLegend(QPainter& p, const QSize& size) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  p.setFont(ZeichenFont);
  const QFontMetrics fm(ZeichenFont);
  const int boxH = fm.height() + 2;
  const int lists = Legende->GetListCount();
  int y = 2;
  for (int i = LScrollBar->value(); i < Legende->GetCount() && y < size.height(); ++i) {
    const tLegendeElement* e = Legende->GetEntry(i);
    if (UserColours() && lists > 0) {
      // With user colours the box is split into one part per present list, 3 pixels apart: two
      // lists give parts of (95-6+3)/2 = 46 pixels, three give 29.
      const int partW = (95 - 3 * lists + 3) / lists;
      int x = 2;
      for (int l = 0; l < 3; ++l) {
        if (!Legende->HasList(l)) continue;
        const QRect r(x, y, partW, boxH);
        if (const auto c = SegmentColour(Zeitstudie, true, e->Nummer, static_cast<uint8_t>(l)))
          DrawRectangleOnCanvas(&p, r, c->Color, c->HatchStyle, false);
        else
          DrawIndexRectangleOnCanvas(&p, r, e->Nummer, false);
        x += partW + 3;
      }
    } else {
      DrawIndexRectangleOnCanvas(&p, QRect(2, y, 95, boxH), e->Nummer, false);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawText(3, y + 1 + fm.ascent(), QString::number(e->Nummer));
    const int textY = y + boxH;
    p.save();
    p.setClipRect(0, textY, size.width() - 2, fm.height());
    p.drawText(2, textY + fm.ascent(), e->Text);
    p.restore();
    if (e->Nummer == Markiert) {
      p.setPen(QPen(Qt::red, 1));
      p.drawRect(QRect(QPoint(1, y - 1), QPoint(size.width() - 3, textY + fm.height())));
      p.setPen(QPen(Qt::black, 1));
    }
    // Each entry thus takes two lines plus 4 pixels, the height SetHighlight counts with.
    y = textY + fm.height() + 2;
  }
}

// 0 clears the mark; the same number again changes nothing and does not repaint. The legend
// scrolls only when the marked entry lies outside the entries that fit.
void TDlgZBand::SetHighlight(uint16_t nr) {
  if (nr == Markiert) return;
  Markiert = nr;
  if (nr != 0) {
    // Scroll the legend to an entry that is not among those that fit.
    const QFontMetrics fm(ZeichenFont);
    const int entryH = 2 * fm.height() + 4;
    const int fits = std::max(1, PaintBoxLegende->height() / entryH);
    for (int i = 0; i < Legende->GetCount(); ++i)
      if (Legende->GetEntry(i)->Nummer == nr) {
        if (i < LScrollBar->value() || i >= LScrollBar->value() + fits) LScrollBar->setValue(i);
        break;
      }
  }
  PaintBoxLegende->update();
}

// A right press on a segment marks it and records a hit. While the button is held, leaving the
// inner area clears the mark and passing over a segment marks it, while a gap keeps the last mark.
// The release clears the mark and opens the copy menu only if no segment was hit during the drag.
bool TDlgZBand::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  if (watched == PaintBoxZB && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                                type == QEvent::MouseButtonRelease)) {
    // The box also sees paint, polish and resize events; only a mouse event is read as one.
    auto* me = static_cast<QMouseEvent*>(e);
    switch (type) {
      case QEvent::MouseButtonPress:
        if (me->button() == Qt::RightButton) {
          RightDown = true;
          const uint16_t nr = SegmentAt(me->position().toPoint());
          RightHit = nr != 0;
          if (nr) SetHighlight(nr);
          return true;
        }
        break;
      case QEvent::MouseMove:
        if (RightDown) {
          const QPoint pt = me->position().toPoint();
          if (pt.x() > PaintBoxZB->width() - 25 || pt.y() > PaintBoxZB->height() - 20 || pt.x() < 25 || pt.y() < 20) {
            SetHighlight(0);
          } else if (const uint16_t nr = SegmentAt(pt)) {
            RightHit = true;
            SetHighlight(nr);
          }
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (me->button() == Qt::RightButton && RightDown) {
          RightDown = false;
          SetHighlight(0);
          if (!RightHit) {
            MenuSource = PaintBoxZB;
            PopupMenu->popup(me->globalPosition().toPoint());
          }
          return true;
        }
        break;
      default: break;
    }
  } else if (watched == PaintBoxLegende && type == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::RightButton) {
      MenuSource = PaintBoxLegende;
      PopupMenu->popup(me->globalPosition().toPoint());
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// The menu's source is used once and cleared; without one the call only beeps. The box is grabbed
// as a pixmap of its full size.
void TDlgZBand::CopyToClipboard() {
  QWidget* source = MenuSource;
  MenuSource = nullptr;
  if (source != PaintBoxZB && source != PaintBoxLegende) {
    platform::Beep();
    return;
  }
  try {
    QApplication::clipboard()->setPixmap(source->grab(QRect(QPoint(0, 0), source->size())));
  } catch (const std::exception& ex) {
    ShowError(QStringLiteral("Fehler beim Speichern der Grafik.\n") + QString::fromLocal8Bit(ex.what()));
  }
}

// The print dialog gets the settings by reference; the two checkboxes are set back from them
// without running their handlers, and the legend for the visible rows replaces the one built for
// printing.
void TDlgZBand::AfterPrint() {
  RebuildVisibleLegend();
  Setting = true;
  CBoxCombineBreaks->setChecked(Settings.UBZusammenfassen);
  CBoxTimeTypesColors->setChecked(Settings.Zeitartfarben);
  Setting = false;
  UpdateXRange();
  LblLegende->setText(LegendCaption());
  PaintBoxZB->update();
  PaintBoxLegende->update();
}

// A failing construction shows a message and opens nothing. The print hook keeps a reference to
// the settings; the dialog lives only within this call.
void ExecuteZeitband(tZeitstudie* study, tZeitbandSettings& settings, QWidget* parent) {
  std::unique_ptr<TDlgZBand> dlg;
  try {
    dlg = std::make_unique<TDlgZBand>(study, settings, parent);
  } catch (const std::exception&) {
    ShowError(GetLanguageText(2768));
    return;
  }
  dlg->OnPrint = [&settings](TDlgZBand& chart) {
    TDlgPrintZeitband print(chart, settings, &chart);
    print.exec();
  };
  dlg->exec();
}

// ---- the border between band area and legend

bool TDlgZBand::NearBorder(int x) const { return std::abs(x - PaintBoxLegende->x()) <= 5; }

// Both sides keep at least 100 pixels, scaled by the dialog's width ratio.
int TDlgZBand::ClampBorder(int x) const {
  // At width 611 the border stays between 135 and 485; at 800, minW is 130 and the limits are 165
  // and 644.
  const int minW = 100 * width() / kDesignW;
  const int lo = 5 + minW + 30;
  const int hi = width() - 11 - 15 - minW;
  return std::max(lo, std::min(x, hi));
}

// The band frame ends 30 pixels before the border, room for the scroll bar and the gap; the legend
// frame runs from the border to the 11-pixel margin.
void TDlgZBand::ShowDragFrames(int x) {
  const int top = PaintBoxZB->y();
  const int h = PaintBoxZB->height();
  BandFrame->setGeometry(5, top, x - 30 - 5, h);
  LegendFrame->setGeometry(x, top, width() - 11 - x, h);
}

// A left press within 5 pixels of the legend's left edge starts the drag; the real widgets are
// hidden and only the frames follow the mouse.
void TDlgZBand::mousePressEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x());
  if (e->button() == Qt::LeftButton && NearBorder(x)) {
    Dragging = true;
    DragX = ClampBorder(x);
    for (QWidget* w : {static_cast<QWidget*>(PaintBoxZB), PaintBoxLegende, static_cast<QWidget*>(xScrollBar),
                       static_cast<QWidget*>(yScrollBar), static_cast<QWidget*>(LScrollBar)})
      w->hide();
    ShowDragFrames(DragX);
    BandFrame->show();
    LegendFrame->show();
    return;
  }
  QDialog::mousePressEvent(e);
}

// Outside a drag the split cursor shows only beside the border and within the band area's height.
void TDlgZBand::mouseMoveEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x());
  if (Dragging) {
    DragX = ClampBorder(x);
    ShowDragFrames(DragX);
    return;
  }
  if (NearBorder(x) && e->position().y() >= PaintBoxZB->y() &&
      e->position().y() < PaintBoxZB->y() + PaintBoxZB->height())
    setCursor(Qt::SplitHCursor);
  else
    unsetCursor();
  QDialog::mouseMoveEvent(e);
}

void TDlgZBand::mouseReleaseEvent(QMouseEvent* e) {
  if (Dragging && e->button() == Qt::LeftButton) {
    Dragging = false;
    BandFrame->hide();
    LegendFrame->hide();
    // DragX minus the 35 pixels of margin, scroll bar and gap gives a band width that puts the
    // legend at DragX again in LayoutControls; stored as a ratio, it keeps the split's share when
    // the dialog is resized.
    SplitRatio = double(DragX - 30 - 5) / width();
    for (QWidget* w : {static_cast<QWidget*>(PaintBoxZB), PaintBoxLegende, static_cast<QWidget*>(xScrollBar),
                       static_cast<QWidget*>(yScrollBar), static_cast<QWidget*>(LScrollBar)})
      w->show();
    LayoutControls();
    return;
  }
  QDialog::mouseReleaseEvent(e);
}
