/*
 * Implements the chart preview dialog: a two-row tool panel above a scrollable sheet that paints
 * one page of a chart container at the current zoom. Buttons switch between bar and pie chart,
 * percent and absolute bars, and colour and black-and-white, and set the grid step. These choices
 * are written into the dialog's Choices, which every chart of the container points to while the
 * dialog lives. ChartRefresh and ContainerRefresh, set by PrintingPreview, rebuild the chart or
 * the pages after a change. The pie mode is read at construction, applied when the dialog is first
 * shown, and stored again when it closes.
 */
#include "evaluation/ui/dlgauswgrafik.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/ui/dlgspalteninfos.h"
#include "frame/breloxapp.h"
#include "printing/extendedprinter.h"
#include "printing/ui/dlgpreview.h"
#include "printing/ui/previewsheet.h"

namespace {

// Uses the language text with this number, falling back to the built-in text when the lookup gives
// an empty string.
QString Text(int nr, const QString& builtIn) {
  const QString t = GetLanguageText(nr);
  return t.isEmpty() ? builtIn : t;
}

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// A whole number typed by the user; false for anything else.
bool ParseInt(const QString& text, int& value) {
  bool ok = false;
  // After trimming, toInt fails on anything but an optional sign and digits, such as "12a" or
  // "1.5"; value is then 0.
  value = text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

// The dialog is parented to the main form when the application object exists, else it has no
// parent.
tDlgAuswGrafik::tDlgAuswGrafik(tAWGrafPrintingContainer* container)
    : QDialog(BreloxApp() ? BreloxApp()->GetMainForm() : nullptr), Container(container) {
  // A nil container is rejected before anything uses Container.
  if (!container)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("tDlgAuswGrafik.Create"));
  setObjectName(QStringLiteral("DlgAuswGrafik"));
  setMinimumSize(465, 170);
  // The maximize button is allowed and the context-help button removed; the dialog opens maximized
  // at the end of the constructor.
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Panel"));
  // Two rows: the page group with the close button, then the chart group.
  auto* rows = new QVBoxLayout(panel_);
  rows->setContentsMargins(4, 2, 8, 2);
  rows->setSpacing(0);
  auto* group1 = new QWidget(panel_);
  group1->setObjectName(QStringLiteral("PanelGroup1"));
  auto* group2 = new QWidget(panel_);
  group2->setObjectName(QStringLiteral("PanelGroup2"));
  auto* row = new QHBoxLayout(group1);
  row->setContentsMargins(0, 0, 0, 0);
  auto* row2 = new QHBoxLayout(group2);
  row2->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(group1);
  rows->addWidget(group2);
  auto tool = [](QWidget* parent, const char* name, const QString& glyph) {
    return preview::NewToolButton(parent, name, glyph);
  };
  // Each edit gets this dialog as its event filter, so FormKeyDown sees the edit's keys first (see
  // eventFilter).
  auto edit = [this](QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    e->installEventFilter(this);
    return e;
  };
  sbtnPrintAll = tool(group1, "sbtnPrintAll", QString());
  sbtnPrintAll->setIcon(preview::PrinterIcon());
  sbtnPrinterSetting = tool(group1, "sbtnPrinterSetting", QStringLiteral("\u2699"));
  lblZoom = new QLabel(group1);
  editZoom = edit(group1, "editZoom", 44);
  editZoom->setMaxLength(4);
  spinbtnZoomUp = tool(group1, "spinbtnZoomUp", QStringLiteral("\u25B2"));
  spinbtnZoomDown = tool(group1, "spinbtnZoomDown", QStringLiteral("\u25BC"));
  lblPage = new QLabel(group1);
  editPage = edit(group1, "editPage", 48);
  editPage->setMaxLength(8);
  spinbtnPageUp = tool(group1, "spinbtnPageUp", QStringLiteral("\u25B2"));
  spinbtnPageDown = tool(group1, "spinbtnPageDown", QStringLiteral("\u25BC"));
  lblPageCount = new QLabel(group1);
  lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
  sbBalken = tool(group2, "sbBalken", QStringLiteral("\u2630"));
  sbKreis = tool(group2, "sbKreis", QStringLiteral("\u25D4"));
  sbLegende = tool(group2, "sbLegende", QStringLiteral("\u2637"));
  sbSW = tool(group2, "sbSW", QStringLiteral("\u25A7"));
  sbColor = tool(group2, "sbColor", QStringLiteral("\u25A0"));
  sbProz = tool(group2, "sbProz", QStringLiteral("%"));
  sbSumme = tool(group2, "sbSumme", QStringLiteral("\u03A3"));
  LabelSkala = new QLabel(group2);
  EditSkala = edit(group2, "EditSkala", 48);
  EditSkala->setMaxLength(8);
  SpinButtonSkalaUp = tool(group2, "SpinButtonSkalaUp", QStringLiteral("\u25B2"));
  SpinButtonSkalaDown = tool(group2, "SpinButtonSkalaDown", QStringLiteral("\u25BC"));
  BtnClose = new QPushButton(group1);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setAutoDefault(false);
  for (QWidget* w : std::initializer_list<QWidget*>{
           sbtnPrintAll, sbtnPrinterSetting, lblZoom, editZoom, spinbtnZoomUp, spinbtnZoomDown, lblPage, editPage,
           spinbtnPageUp, spinbtnPageDown, lblPageCount})
    row->addWidget(w);
  row->addStretch();
  row->addWidget(BtnClose);  // 8 pixels from the panel's right edge
  for (QWidget* w : std::initializer_list<QWidget*>{sbBalken, sbKreis, sbLegende, sbSW, sbColor, sbProz, sbSumme,
                                                    LabelSkala, EditSkala, SpinButtonSkalaUp,
                                                    SpinButtonSkalaDown})
    row2->addWidget(w);
  row2->addStretch();
  top->addWidget(panel_);

  // The sheet area paints through PaintBoxPaint. Its scroll box, content and paint box are kept as
  // members for sizing and placing the sheet.
  sheet_ = preview::NewSheetArea(this, [this](QPainter& p) { PaintBoxPaint(p); });
  scrollBox_ = sheet_.scrollBox;
  content_ = sheet_.content;
  paintBox_ = sheet_.paintBox;
  top->addWidget(scrollBox_, 1);

  connect(sbtnPrintAll, &QToolButton::clicked, this, [this] { sbtnPrintAllClick(); });
  connect(sbtnPrinterSetting, &QToolButton::clicked, this, [this] { sbtnPrinterSettingClick(); });
  connect(spinbtnZoomUp, &QToolButton::clicked, this, [this] { spinbtnZoomUpClick(); });
  connect(spinbtnZoomDown, &QToolButton::clicked, this, [this] { spinbtnZoomDownClick(); });
  connect(spinbtnPageUp, &QToolButton::clicked, this, [this] { spinbtnPageUpClick(); });
  connect(spinbtnPageDown, &QToolButton::clicked, this, [this] { spinbtnPageDownClick(); });
  connect(sbBalken, &QToolButton::clicked, this, [this] { sbBalkenClick(); });
  connect(sbKreis, &QToolButton::clicked, this, [this] { sbKreisClick(); });
  connect(sbLegende, &QToolButton::clicked, this, [this] { sbLegendeClick(); });
  connect(sbSW, &QToolButton::clicked, this, [this] { sbSWClick(); });
  connect(sbColor, &QToolButton::clicked, this, [this] { sbColorClick(); });
  connect(sbProz, &QToolButton::clicked, this, [this] { sbProzClick(); });
  connect(sbSumme, &QToolButton::clicked, this, [this] { sbSummeClick(); });
  connect(SpinButtonSkalaUp, &QToolButton::clicked, this, [this] { SpinButtonSkalaUpClick(); });
  connect(SpinButtonSkalaDown, &QToolButton::clicked, this, [this] { SpinButtonSkalaDownClick(); });
  // Close rejects the dialog, which still passes through done and so stores the pie mode.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(editZoom, &QLineEdit::editingFinished, this, [this] { editZoomExit(); });
  connect(editPage, &QLineEdit::editingFinished, this, [this] { editPageExit(); });
  connect(EditSkala, &QLineEdit::editingFinished, this, [this] { EditSkalaExit(); });

  // FormCreate: the pie mode of the last preview, texts, page 1, colour mode.
  PieMode = EvaluationLVBLK();
  SetTexts();
  // Every chart in the container reads the dialog's Choices until the destructor detaches it.
  for (int i = 0; i < Container->GetCount(); ++i)
    if (auto* chart = dynamic_cast<tAWGrafPrinting*>(Container->GetPrinting(i))) chart->Choices = &Choices;
  PageNr = 1;
  editZoom->setText(QString::number(Zoom()));
  editPage->setText(QString::number(PageNr));
  SetPrinterForPage();
  // Colour mode starts on: the disabled button marks the active choice, and SyncChoices reads it
  // back that way.
  sbColor->setEnabled(false);
  sbSW->setEnabled(true);
  SyncChoices();
  resize(800, 600);
  setWindowState(Qt::WindowMaximized);
}

tDlgAuswGrafik::~tDlgAuswGrafik() {
  // The edits lose their focus while the form is taken down; that must not read them.
  editZoom->disconnect(this);
  editPage->disconnect(this);
  EditSkala->disconnect(this);
  // Only charts still pointing at this dialog's Choices are reset; a chart pointing elsewhere
  // keeps its pointer.
  for (int i = 0; i < Container->GetCount(); ++i)
    if (auto* chart = dynamic_cast<tAWGrafPrinting*>(Container->GetPrinting(i)))
      if (chart->Choices == &Choices) chart->Choices = nullptr;
}

void tDlgAuswGrafik::SetTexts() {
  // Each text falls back to the built-in one when the language text is empty. The page count
  // reads, for example, "(von 3)".
  setWindowTitle(Text(2332, QStringLiteral("Seitenvorschau")));
  lblZoom->setText(Text(2333, QStringLiteral("Zoom:")));
  lblPage->setText(Text(2334, QStringLiteral("Seite:")));
  lblPageCount->setText(Text(70, QStringLiteral("(von")) + QLatin1Char(' ') +
                        QString::number(Container->GetPageCount()) + QLatin1Char(')'));
  LabelSkala->setText(Text(2336, QStringLiteral("Skalenteilung:")));
  sbtnPrintAll->setToolTip(Text(2337, QStringLiteral("Drucken")));
  sbtnPrinterSetting->setToolTip(Text(2338, QStringLiteral("Druckereinrichtung")));
  sbBalken->setToolTip(Text(2339, QStringLiteral("Balkendiagramm")));
  sbKreis->setToolTip(Text(2340, QStringLiteral("Kreisdiagramm")));
  sbColor->setToolTip(Text(2341, QStringLiteral("Farbig")));
  sbSW->setToolTip(Text(2342, QStringLiteral("Schwarz-Weiß")));
  sbProz->setToolTip(Text(2343, QStringLiteral("Balken in Prozent der Summe")));
  sbSumme->setToolTip(Text(2344, QStringLiteral("Balken als absolute Werte")));
  sbLegende->setToolTip(Text(2345, QStringLiteral("Spalten der Tabelle auswählen")));
  BtnClose->setText(Text(1659, QStringLiteral("&Schließen")));
}

tSpaltenLegende* tDlgAuswGrafik::GetLegend() const {
  // The legend of the chart that holds the current page; nullptr when that printing is not a
  // chart.
  auto* chart = dynamic_cast<tAWGrafPrinting*>(Container->GetPrinting(Container->IndexOfPage(PageNr)));
  return chart ? chart->Legend.get() : nullptr;
}

int tDlgAuswGrafik::Zoom() const { return PreviewZoom(); }

// Together with Zoom, this decides every pixel size of the sheet.
int tDlgAuswGrafik::ScreenPpi() const { return preview::ScreenPpi(this); }

// Converts 0.1 mm to screen pixels, truncating. For example, 254 (25.4 mm) at 96 ppi and 150 %
// zoom gives 96 * 1.5 = 144.
int tDlgAuswGrafik::Px(int32_t value) const {
  return static_cast<int>(std::trunc(value / 254.0 * ScreenPpi() * Zoom() / 100.0));
}

void tDlgAuswGrafik::SyncChoices() {
  // Each mode is on when its button is disabled: the chosen option is the greyed one.
  Choices.BarMode = !sbBalken->isEnabled();
  Choices.ColourMode = !sbColor->isEnabled();
  Choices.PercentMode = !sbProz->isEnabled();
  Choices.GridStep = GridStep;
}

void tDlgAuswGrafik::Repaint() {
  SyncChoices();
  // update only schedules the repaint; PaintBoxPaint syncs the choices again before drawing.
  paintBox_->update();
}

void tDlgAuswGrafik::SetPrinterForPage() {
  // The sheet is resized only when SetPrinterSettings reports true for this page.
  if (Container->SetPrinterSettings(PageNr)) SizeSheet();
}

void tDlgAuswGrafik::SizeSheet() {
  const tExtendedPrinter& printer = Container->GetPrinter();
  const double f = Zoom() / 100.0;
  const int p = ScreenPpi();
  // The physical size is in 0.1 mm. A page 2100 wide at 96 ppi and 100 % gives trunc(793.7) + 5 =
  // 798 pixels.
  const int w = static_cast<int>(std::trunc(f * printer.GetPhysicalWidth() / 254.0 * p)) + 5;
  const int h = static_cast<int>(std::trunc(f * printer.GetPhysicalHeight() / 254.0 * p)) + 5;
  paintBox_->resize(w, h);
  PlaceSheet();
}

// Re-run whenever the sheet or the viewport changes size.
void tDlgAuswGrafik::PlaceSheet() { preview::CenterSheet(sheet_); }

QRect tDlgAuswGrafik::PageRect() const {
  // The rule of the standard preview, with the sheet's pixels cut instead of rounded.
  return preview::PageRect(Container->GetPrinter(), paintBox_->size(), [this](int32_t v) { return Px(v); });
}

void tDlgAuswGrafik::PaintBoxPaint(QPainter& p) {
  // Nothing is drawn while the container prints.
  if (Container->Printing) return;
  SyncChoices();
  preview::PaintSheet(p, paintBox_->size(), Container, PageNr, PageRect(), ScreenPpi() * Zoom() / 100.0);
  // After each paint the edits and the page count are rewritten from the current state, replacing
  // whatever text the edits held.
  editZoom->setText(QString::number(Zoom()));
  lblPageCount->setText(Text(70, QStringLiteral("(von")) + QLatin1Char(' ') +
                        QString::number(Container->GetPageCount()) + QLatin1Char(')'));
  editPage->setText(QString::number(PageNr));
  EditSkala->setText(QString::number(GridStep));
}

// ---------------------------------------------------------------------------------------------
// Zoom and pages

void tDlgAuswGrafik::ChangeZoom(int zoom) {
  // The zoom is stored as the shared preview zoom, so the next Zoom() and Px use it. The sheet is
  // resized before the repaint.
  SetPreviewZoom(zoom);
  editZoom->setText(QString::number(zoom));
  SizeSheet();
  Repaint();
}

// Steps go to the next multiple of 10 and stay within 10..500. For example, 137 goes down to 120
// and up to 140.
void tDlgAuswGrafik::spinbtnZoomDownClick() { ChangeZoom(std::max(Zoom() / 10 * 10 - 10, 10)); }
void tDlgAuswGrafik::spinbtnZoomUpClick() { ChangeZoom(std::min(Zoom() / 10 * 10 + 10, 500)); }

void tDlgAuswGrafik::editZoomExit() {
  int z = 0;
  // Only a readable value that differs from the current zoom changes it.
  if (preview::ReadZoomEdit(editZoom, Zoom(), z) && z != Zoom()) ChangeZoom(z);
}

void tDlgAuswGrafik::GoToPage(int32_t page) {
  // The printer settings are taken from the new page before the sheet is sized and painted.
  PageNr = page;
  editPage->setText(QString::number(PageNr));
  SetPrinterForPage();
  Repaint();
  preview::ScrollHome(sheet_);
}

void tDlgAuswGrafik::spinbtnPageDownClick() {
  if (PageNr > 1) GoToPage(PageNr - 1);
}
void tDlgAuswGrafik::spinbtnPageUpClick() {
  // There is no step past the last page; with 0 pages nothing happens.
  if (PageNr < Container->GetPageCount()) GoToPage(PageNr + 1);
}
void tDlgAuswGrafik::FirstPage() { GoToPage(1); }
// An empty container still goes to page 1.
void tDlgAuswGrafik::LastPage() { GoToPage(std::max(1, Container->GetPageCount())); }

void tDlgAuswGrafik::editPageExit() {
  int n = 0;
  // Only a readable page number that differs from the current one moves the preview.
  if (preview::ReadPageEdit(editPage, PageNr, Container->GetPageCount(), n) && n != PageNr) GoToPage(n);
}

// ---------------------------------------------------------------------------------------------
// Chart choices

void tDlgAuswGrafik::SetScale() {
  const tAWGrafPrinting* chart = Container->GetChart();
  const int32_t top = chart ? chart->GetScaleTop() : 0;
  // ScaleMax is half the chart's scale top, rounded. A top of 125 gives 62.5, which rounds to 62;
  // ScaleMin is then 6, and the grid step restarts at 62.
  ScaleMax = RoundEven(top / 2.0);
  ScaleMin = ScaleMax / 10;
  GridStep = ScaleMax;
  SyncChoices();
}

void tDlgAuswGrafik::BarMode() {
  // In bar mode the scale controls are enabled, and disabling the percent button marks percent
  // bars as chosen.
  PieMode = false;
  sbBalken->setEnabled(false);
  sbKreis->setEnabled(true);
  EditSkala->setEnabled(true);
  SpinButtonSkalaUp->setEnabled(true);
  SpinButtonSkalaDown->setEnabled(true);
  sbProz->setEnabled(false);
  sbSumme->setEnabled(true);
  // The chart's percent mode follows the percent button, so that the scale below is the one
  // the bars will be drawn on (the pie mode cleared it).
  if (tAWGrafPrinting* chart = Container->GetChart()) chart->PercentMode = true;
  // Resets the grid step to ScaleMax of the chart in bar mode.
  SetScale();
  if (ChartRefresh) ChartRefresh();
  Repaint();
}

void tDlgAuswGrafik::PieModeOn() {
  // The scale and bar-value buttons are all disabled, since they apply to bars only.
  PieMode = true;
  sbBalken->setEnabled(true);
  sbKreis->setEnabled(false);
  EditSkala->setEnabled(false);
  SpinButtonSkalaUp->setEnabled(false);
  SpinButtonSkalaDown->setEnabled(false);
  sbProz->setEnabled(false);
  sbSumme->setEnabled(false);
  if (tAWGrafPrinting* chart = Container->GetChart()) chart->PercentMode = false;
  SyncChoices();
  if (ChartRefresh) ChartRefresh();
  Repaint();
}

void tDlgAuswGrafik::sbBalkenClick() { BarMode(); }
void tDlgAuswGrafik::sbKreisClick() { PieModeOn(); }

void tDlgAuswGrafik::sbProzClick() {
  sbProz->setEnabled(false);
  sbSumme->setEnabled(true);
  if (tAWGrafPrinting* chart = Container->GetChart()) chart->PercentMode = true;
  SyncChoices();
  if (ChartRefresh) ChartRefresh();
  Repaint();
  // The scale is read after ChartRefresh, from the chart rebuilt for the new mode, which also
  // resets the grid step to ScaleMax.
  SetScale();
}

void tDlgAuswGrafik::sbSummeClick() {
  sbProz->setEnabled(true);
  sbSumme->setEnabled(false);
  if (tAWGrafPrinting* chart = Container->GetChart()) chart->PercentMode = false;
  SyncChoices();
  if (ChartRefresh) ChartRefresh();
  Repaint();
  // As with the percent button, the scale comes from the rebuilt chart.
  SetScale();
}

void tDlgAuswGrafik::sbColorClick() {
  sbColor->setEnabled(false);
  sbSW->setEnabled(true);
  SyncChoices();
  if (ChartRefresh) ChartRefresh();
  Repaint();
}

void tDlgAuswGrafik::sbSWClick() {
  sbSW->setEnabled(false);
  sbColor->setEnabled(true);
  SyncChoices();
  if (ChartRefresh) ChartRefresh();
  Repaint();
}

// Nothing happens when the current page holds no chart. The chart is refreshed only when the
// column dialog is accepted.
void tDlgAuswGrafik::sbLegendeClick() {
  tSpaltenLegende* legend = GetLegend();
  if (!legend) return;
  TDlgSpaltenInfos dlg(legend, this);
  if (dlg.exec() != QDialog::Accepted) return;
  if (ChartRefresh) ChartRefresh();
  Repaint();
}

// Also rewrites the edit, because the spin buttons change the step without typing.
void tDlgAuswGrafik::ChangeGridStep(int32_t step) {
  GridStep = step;
  SyncChoices();
  if (ChartRefresh) ChartRefresh();
  Repaint();
  EditSkala->setText(QString::number(GridStep));
}

void tDlgAuswGrafik::SpinButtonSkalaDownClick() {
  if (GridStep <= ScaleMin) return;
  // The step unit grows by 10 for each full 100 of ScaleMax-1: ScaleMax 62 gives 10, and 250 gives
  // 30. Down from 45 with unit 10 gives 30, kept at least ScaleMin.
  const int32_t unit = (ScaleMax - 1) / 100 * 10 + 10;
  ChangeGridStep(std::max((GridStep / unit - 1) * unit, ScaleMin));
}

void tDlgAuswGrafik::SpinButtonSkalaUpClick() {
  if (GridStep >= ScaleMax) return;
  const int32_t unit = (ScaleMax - 1) / 100 * 10 + 10;
  // Up from 45 with unit 10 gives 50, kept at most ScaleMax.
  ChangeGridStep(std::min((GridStep / unit + 1) * unit, ScaleMax));
}

void tDlgAuswGrafik::EditSkalaExit() {
  // The edit is disabled in pie mode, and a disabled edit is not read.
  if (!EditSkala->isEnabled()) return;
  const QString text = EditSkala->text();
  int v = 0;
  // A value that is not a whole number is replaced by the current step, and the typed text is
  // shown in the error.
  if (!ParseInt(text, v)) {
    EditSkala->setText(QString::number(GridStep));
    ShowError(Text(2350, QStringLiteral("Keine gültige Skalenteilung (Eingabe:")) + QLatin1Char(' ') + text +
              QStringLiteral(")!"));
    return;
  }
  // An out-of-range value is refused with the allowed range in the message, such as 6 to 62 for
  // ScaleMax 62.
  if (v < ScaleMin || v > ScaleMax) {
    EditSkala->setText(QString::number(GridStep));
    ShowError(Text(2353, QStringLiteral("Ungültige Skalenteilung. Erlaubt sind die Werte")) + QLatin1Char('\r') +
              QString::number(ScaleMin) + Text(2348, QStringLiteral(" bis")) + QLatin1Char(' ') +
              QString::number(ScaleMax) + Text(2349, QStringLiteral(".")));
    return;
  }
  // An unchanged value causes no refresh.
  if (v != GridStep) ChangeGridStep(v);
}

// ---------------------------------------------------------------------------------------------
// Printing and the printer setup

void tDlgAuswGrafik::sbtnPrintAllClick() {
  // A successful print closes the dialog as accepted. Otherwise the printer settings are taken
  // from the current page again and the sheet is redrawn.
  if (Container->Print(PageNr)) {
    accept();
    return;
  }
  SetPrinterForPage();
  Repaint();
}

void tDlgAuswGrafik::sbtnPrinterSettingClick() {
  Container->GetPrinter().ExecuteSetupDialog(true, true);
  // Pending events are processed before the container refreshes.
  QApplication::processEvents();
  if (ContainerRefresh) ContainerRefresh();
  // A refresh can leave fewer pages than the current page number; the preview then falls back to
  // page 1.
  if (Container->GetPageCount() < PageNr) PageNr = 1;
  SetPrinterForPage();
  SizeSheet();
  scrollBox_->update();
  Repaint();
}

// ---------------------------------------------------------------------------------------------
// Window and keys

void tDlgAuswGrafik::showEvent(QShowEvent* event) {
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
  // Only a show caused by the program applies the stored pie mode. A spontaneous show from the
  // window system keeps the current mode.
  if (!event->spontaneous()) {
    if (PieMode)
      PieModeOn();
    else
      BarMode();
  }
  // Sized on every show, after the mode is set.
  SizeSheet();
}

void tDlgAuswGrafik::done(int result) {
  // Every way of closing passes through done, so the chart mode is saved for the next preview.
  EvaluationSetLVBLK(PieMode);
  QDialog::done(result);
}

void tDlgAuswGrafik::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceSheet();
  preview::RecentreAfterRestore(this, WasMaximized);
}

bool tDlgAuswGrafik::FormKeyDown(QKeyEvent* event) {
  // Plus and minus change the zoom only from the numeric keypad, so those keys can still be typed
  // into an edit.
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // Scroll keys taken by the sheet come before the page keys.
  if (preview::ScrollKey(sheet_, event->key())) return true;
  switch (event->key()) {
    // Page Up goes to the previous page and Page Down to the next; Home and End go to the first
    // and last page.
    case Qt::Key_PageUp: spinbtnPageDownClick(); return true;
    case Qt::Key_PageDown: spinbtnPageUpClick(); return true;
    case Qt::Key_Home: FirstPage(); return true;
    case Qt::Key_End: LastPage(); return true;
    case Qt::Key_Plus:
      if (!keypad) return false;
      spinbtnZoomUpClick();
      return true;
    case Qt::Key_Minus:
      if (!keypad) return false;
      spinbtnZoomDownClick();
      return true;
    default: return false;
  }
}

void tDlgAuswGrafik::keyPressEvent(QKeyEvent* event) {
  // Keys taken by FormKeyDown go no further.
  if (FormKeyDown(event)) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter in an edit is read there (editingFinished); it never closes the form.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool tDlgAuswGrafik::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      (watched == editZoom || watched == editPage || watched == EditSkala)) {
    // The form sees the keys before its controls.
    if (FormKeyDown(static_cast<QKeyEvent*>(event))) return true;
  }
  // The sheet is recentred whenever the scroll box's viewport changes size.
  if (watched == scrollBox_->viewport() && event->type() == QEvent::Resize) PlaceSheet();
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

bool PrintingPreview(tAWGrafPrintingContainer* container) {
  // RunPreview gets a function that builds the dialog, sets the refresh hooks and runs it modally;
  // its result is returned.
  return preview::RunPreview(container, [container] {
    tDlgAuswGrafik dlg(container);
    dlg.ContainerRefresh = [container] { container->Refresh(); };
    tAWGrafPrinting* chart = container->GetChart();
    // The chart is fetched once, when the dialog is built; ChartRefresh does nothing when there is
    // none.
    dlg.ChartRefresh = [chart] {
      if (chart) chart->RefreshChart();
    };
    dlg.exec();
  });
}

bool PrintingPreview(tAWGrafPrinting* chart) {
  // A local container is handed with the chart to PreviewDocument, whose callback passes the
  // container to the overload above; that overload's result is not used.
  tAWGrafPrintingContainer container;
  return preview::PreviewDocument(container, chart, [](tPrintingContainer* c) {
    PrintingPreview(static_cast<tAWGrafPrintingContainer*>(c));
  });
}
