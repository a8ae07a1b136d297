/*
 * Builds the time-kind analysis dialog: seven lists, one per time-kind group, split over two
 * panels, each showing the kinds of its group with time, share and a closing sum row.
 * belegeZAListen sums the accumulators of the current work place, builds one info list per group
 * from its class mask and group total, and writes every list; it runs on construction, on each
 * accepted tab change and when the share check box toggles. The check box chooses whether shares
 * are taken within the group or of AZ. The lists are freed when the dialog is done or an accepted
 * close arrives, and ShowDlgZAAnalyse exposes the dialog through DlgZAAnalyse() only while exec
 * runs.
 */
#include "evaluation/ui/dlgzaanalyse.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/settings/tedisplaysettings.h"
#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "base/ui/formini.h"
#include "base/ui/formwidth.h"
#include "evaluation/auswertungswerte.h"
#include "frame/breloxapp.h"
#include "study/aplatz.h"
#include "study/auswertung.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

namespace {

TDlgZAAnalyse* gDlgZAAnalyse = nullptr;

// One bit per class, e.g. Bit(7) is 0x80; a group's mask is the OR of its classes.
constexpr uint32_t Bit(int klasse) { return 1u << klasse; }

// The class masks of the groups, in the order of tGruppe. The totals of Vsv and Vp also hold
// classes 2 and 3, whose lines are not listed.
constexpr std::array<uint32_t, TDlgZAAnalyse::kGruppen> kMasken = {
    Bit(7), Bit(6), Bit(8), Bit(11), Bit(12), Bit(1) | Bit(4) | Bit(5) | Bit(9) | Bit(10) | Bit(14), Bit(13)};

// Object names of the lists, in the same group order as kMasken.
const char* const kLVNamen[TDlgZAAnalyse::kGruppen] = {"LVVsk", "LVVsv", "LVVp", "LVN", "LVF", "LVG", "LVEr"};

QString Zahl(int width, long double x) {
  QString s;
  FloatToStrWidth(width, 2, s, x);
  return s;
}

// Maps a group index to its total in the sums; any index past the listed cases falls to Er.
float Gruppensumme(const tZAGruppenSummen& s, int gruppe) {
  switch (gruppe) {
    case TDlgZAAnalyse::zaVsk: return s.Vsk;
    case TDlgZAAnalyse::zaVsv: return s.Vsv;
    case TDlgZAAnalyse::zaVp: return s.Vp;
    case TDlgZAAnalyse::zaN: return s.N;
    case TDlgZAAnalyse::zaF: return s.F;
    case TDlgZAAnalyse::zaG: return s.G;
    default: return s.Er;
  }
}

}  // namespace

TDlgZAAnalyse::TDlgZAAnalyse(tZeitstudie* studie, QWidget* owner) : QDialog(owner), Studie(studie) {
  if (!studie)
    throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), QStringLiteral("TDlgZAAnalyse.Create"));
  setObjectName(QStringLiteral("DlgZAAnalyse"));
  setWindowTitle(QStringLiteral("Verteilzeiten - Zeitartanalyse"));
  setMinimumSize(620, 460);
  resize(620, 460);
  // Centred on the primary screen's available area before TFormIni is attached.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->availableGeometry();
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
  }
  new TFormIni(this);  // keeps size and position

  auto* layout = new QVBoxLayout(this);
  TSetAP = new QTabBar(this);
  TSetAP->setObjectName(QStringLiteral("TSetAP"));
  layout->addWidget(TSetAP);
  CBAnteileeinzeln = new QCheckBox(QStringLiteral("%-Anteile pro ZA-Gruppe"), this);
  CBAnteileeinzeln->setObjectName(QStringLiteral("CBAnteileeinzeln"));
  layout->addWidget(CBAnteileeinzeln);

  PanelBack = new QWidget(this);
  PanelBack->setObjectName(QStringLiteral("PanelBack"));
  auto* back = new QHBoxLayout(PanelBack);
  back->setContentsMargins(0, 0, 0, 0);
  Splitter = new QSplitter(Qt::Horizontal, PanelBack);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  // Neither panel can be dragged to zero width.
  Splitter->setChildrenCollapsible(false);
  back->addWidget(Splitter);
  PanelLeft = new QWidget(Splitter);
  PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
  PanelRight = new QWidget(Splitter);
  PanelRight->setObjectName(QStringLiteral("PanelRight"));
  Splitter->addWidget(PanelLeft);
  Splitter->addWidget(PanelRight);
  auto* left = new QVBoxLayout(PanelLeft);
  auto* right = new QVBoxLayout(PanelRight);
  for (auto* l : {left, right}) {
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
  }
  layout->addWidget(PanelBack, 1);

  static const char* const kCaptions[kGruppen] = {
      "Vsk - Verteilzeiten sachlich konstant", "Vsv - Verteilzeiten sachlich variabel",
      "Vp - Verteilzeiten persönlich",          "N - N-Zeiten",
      "F - Fall zu Fall-Zeiten",                "G - Grundzeiten",
      "Er - Erholzeiten"};
  // Left: Vsk, Vp, G; right: Vsv, F, N, Er.
  static const int kLinks[] = {zaVsk, zaVp, zaG};
  static const int kRechts[] = {zaVsv, zaF, zaN, zaEr};
  QString einheit;
  GetUnitName(static_cast<uint16_t>(TeDisplaySettings().teeinheit), true, einheit);
  auto gruppe = [&](QVBoxLayout* l, QWidget* parent, int g) {
    PanelCaption[g] = new QLabel(QString::fromUtf8(kCaptions[g]), parent);
    PanelCaption[g]->setObjectName(QStringLiteral("PanelCaption%1").arg(g + 1));
    PanelCaption[g]->setFrameShape(QFrame::Panel);
    // Fixed at the hint height plus 4, so the captions do not take a share of the stretch given to
    // the lists.
    PanelCaption[g]->setFixedHeight(PanelCaption[g]->sizeHint().height() + 4);
    LV[g] = new QTreeWidget(parent);
    LV[g]->setObjectName(QString::fromLatin1(kLVNamen[g]));
    LV[g]->setRootIsDecorated(false);
    LV[g]->setColumnCount(4);
    LV[g]->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Text"), einheit, QStringLiteral("%")});
    LV[g]->setSelectionMode(QAbstractItemView::SingleSelection);
    // Start widths; columns 0, 2 and 3 then follow their contents and column 1 stretches.
    const int breiten[] = {70, 100, 70, 55};
    for (int c = 0; c < 4; ++c) LV[g]->setColumnWidth(c, breiten[c]);
    // Code, time and share are never cut; the text takes what is left.
    QHeaderView* header = LV[g]->header();
    header->setStretchLastSection(false);
    for (int c : {0, 2, 3}) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    l->addWidget(PanelCaption[g]);
    // The lists of the right panel and the upper two of the left share the height in quarters;
    // G takes what the left panel has left.
    l->addWidget(LV[g], g == zaG ? 2 : 1);
  };
  for (int g : kLinks) gruppe(left, PanelLeft, g);
  for (int g : kRechts) gruppe(right, PanelRight, g);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setDefault(true);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

  QStringList namen;
  Studie->FillAPlatzListe(namen, true);
  for (const QString& n : namen) TSetAP->addTab(n);
  if (TSetAP->count() > 0) TSetAP->setCurrentIndex(std::max(0, Studie->GetAktAPlatzDatenIndex() - 1));
  TabIndex = TSetAP->currentIndex();
  connect(TSetAP, &QTabBar::currentChanged, this, &TDlgZAAnalyse::TSetAPChange);

  // Ticked before the toggled connection exists, so this triggers no fill of its own; the call
  // below does the first one.
  CBAnteileeinzeln->setChecked(true);
  connect(CBAnteileeinzeln, &QCheckBox::toggled, this, [this](bool on) {
    AnteileEinzeln = on;
    belegeZAListen();
  });
  belegeZAListen();
}

TDlgZAAnalyse::~TDlgZAAnalyse() = default;

void TDlgZAAnalyse::belegeZAListen() {
  tAuswertung a;
  // The same work-place position feeds the evaluation and every info list.
  const uint16_t pos = Studie->GetAktAPlatzPos();
  FillAuswertungAP(Studie, pos, a);
  tAPlatz* ap = Studie->GetAktAPlatz();
  // Summed with both flags false, unlike the Verteilzeit dialog, which passes ARVerteil.
  SumZAZeiten(ap, false, false);
  tZAGruppenSummen sums;
  GetZAGruppenSummen(sums, ap ? ap->GetZAListe() : 0);
  // Each group's list is built from its class mask, its group total and AZ; the new lists replace
  // the old ones.
  for (int g = 0; g < kGruppen; ++g) Listen[g] = CreateZAInfoliste(*Studie, pos, kMasken[g], Gruppensumme(sums, g), sums.AZ);
  for (int g = 0; g < kGruppen; ++g) UpdateLV(LV[g], *Listen[g]);
  FitColumns();
}

void TDlgZAAnalyse::FitColumns() {
  // The two panels share the width: the dialog grows by twice what the narrowest list lacks
  // for its texts, as far as the screen allows.
  if (!isVisible()) return;
  int missing = 0;
  // The largest shortfall over the seven lists decides.
  for (QTreeWidget* lv : LV) missing = std::max(missing, MissingColumnWidth(lv));
  WidenShownForm(this, 2 * missing);
}

void TDlgZAAnalyse::UpdateLV(QTreeWidget* lv, const tZAInfoliste& liste) {
  // Updates are off while the list is rebuilt, so it is repainted once.
  lv->setUpdatesEnabled(false);
  lv->clear();
  long double summe = 0;
  long double anteil = 0;
  QList<QTreeWidgetItem*> items;
  items.reserve(liste.Count() + 1);
  // Time is converted to the display unit of the settings and formatted 7 wide, the share 6 wide,
  // both with 2 decimals.
  const auto zeile = [](const QString& code, const QString& text, long double zeit, long double prozent) {
    auto* item = new QTreeWidgetItem(
        QStringList{code, text, Zahl(7, ConvertToTeEinheit(static_cast<float>(zeit))), Zahl(6, prozent)});
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    return item;
  };
  for (int i = 1; i <= liste.Count(); ++i) {
    const tZAInfo* info = liste.GetInfo(i);
    // The check box picks share within the group or share of AZ; the sum row adds up whichever was
    // shown.
    const long double p = AnteileEinzeln ? info->GetAnteilGruppe() : info->GetAnteilAZ();
    items.append(zeile(info->GetCode(), info->GetText(), info->GetSumme(), p));
    summe += info->GetSumme();
    anteil += p;
  }
  // Added for every list, so even an empty group shows a sum row with zero time and share.
  items.append(zeile(QStringLiteral("_________"), QStringLiteral("Summe"), summe, anteil));
  lv->addTopLevelItems(items);
  lv->setHeaderHidden(items.isEmpty());
  lv->setUpdatesEnabled(true);
}

void TDlgZAAnalyse::TSetAPChange(int index) {
  if (index < 0) return;
  // A refused switch puts the tab back with signals blocked, so this handler is not re-entered and
  // the lists stay as they were.
  if (!Studie->SelectAPlatzIndex(index + 1, true)) {
    const QSignalBlocker block(TSetAP);
    TSetAP->setCurrentIndex(TabIndex);
    return;
  }
  TabIndex = index;
  belegeZAListen();
}

void TDlgZAAnalyse::showEvent(QShowEvent* event) {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(event);
  // The splitter halves are set for the shown size before the width is fitted.
  FormResize();
  FitColumns();
}

void TDlgZAAnalyse::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TDlgZAAnalyse::FormResize() {
  // The left panel takes half of what the splitter leaves. The back panel spans the dialog
  // between the layout's margins (its own geometry may not follow the resize yet).
  const QMargins m = layout()->contentsMargins();
  const int breite = width() - m.left() - m.right();
  // Example: width 600 after margins with handle 6 gives 297 left and 297 right; with 601 the
  // right side takes the odd pixel.
  const int links = (breite - Splitter->handleWidth()) / 2;
  Splitter->setSizes({links, breite - Splitter->handleWidth() - links});
}

void TDlgZAAnalyse::FreeLists() {
  for (auto& l : Listen) l.reset();
}

void TDlgZAAnalyse::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // Only an accepted close frees the lists; an ignored close keeps them for the dialog that stays
  // open.
  if (event->isAccepted()) FreeLists();
}

void TDlgZAAnalyse::done(int r) {
  // Accept, reject and done all pass here, so the lists are freed on every end of exec.
  QDialog::done(r);
  FreeLists();
}

TDlgZAAnalyse* DlgZAAnalyse() { return gDlgZAAnalyse; }

void ShowDlgZAAnalyse(tZeitstudie* studie, QWidget* owner) {
  TDlgZAAnalyse dlg(studie, owner);
  gDlgZAAnalyse = &dlg;
  // The guard is destroyed before the dialog, so the pointer is cleared on every way out; a
  // construction exception leaves before it is set.
  struct Reset {
    ~Reset() { gDlgZAAnalyse = nullptr; }
  } reset;
  dlg.exec();
}
