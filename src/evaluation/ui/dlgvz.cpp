/*
 * Builds the Verteilzeit evaluation dialog of a study: one tab per work place, a grid of group
 * sums with their shares of AZ, the three allowance formulas and their sum Zv. Refill first sums
 * the time-kind accumulators of the current work place, passing StudyEinstKalk().ARVerteil along,
 * then BelegeFelder reads the group sums, computes the allowances with BerechneVerteilzeiten and
 * writes every label. A tab change selects the work place in the study before refilling, and goes
 * back to the previous work place when the fill fails there. ShowDlgVZ publishes the dialog
 * through DlgVZ() only while exec runs.
 */
#include "evaluation/ui/dlgvz.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QVBoxLayout>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/delphiformat.h"
#include "base/text/numbertexts.h"
#include "frame/breloxapp.h"
#include "masterdata/einstkalk.h"
#include "study/aplatz.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"
#include "platform/messagepresenter.h"

namespace {

constexpr int kHelpContext = 14600;
// Set by ShowDlgVZ for the time of exec only and returned by DlgVZ().
TDlgVZ* gDlgVZ = nullptr;

// Width 8 with 2 decimals, so the right-aligned monospace labels line up in columns.
QString Zahl(long double x) {
  QString s;
  FloatToStrWidth(8, 2, s, x);
  return s;
}

// Number labels are right-aligned in a monospace font so the digits of all rows stand under each
// other.
QLabel* NeuesLabel(QWidget* parent, const QString& name, bool zahl) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  if (zahl) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    l->setFont(f);
  }
  return l;
}

QFrame* NeuesPanel(QWidget* parent, const char* name) {
  auto* p = new QFrame(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setFrameShape(QFrame::StyledPanel);
  return p;
}

}  // namespace

TDlgVZ::TDlgVZ(tZeitstudie* studie, QWidget* owner) : QDialog(owner), Studie(studie) {
  if (!studie)
    throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), QStringLiteral("TDlgVZ.Create"));
  setObjectName(QStringLiteral("DlgVZ"));
  setWindowTitle(QStringLiteral("Verzeilzeitauswertung"));
  setProperty("helpContext", kHelpContext);

  auto* layout = new QVBoxLayout(this);
  APTabSet = new QTabBar(this);
  APTabSet->setObjectName(QStringLiteral("APTabSet"));
  layout->addWidget(APTabSet);

  // Name suffixes indexed by the row enum; the second Vp row uses Vp2 so the object names stay
  // distinct.
  static const char* const kNamen[kZeilen] = {"G", "Vsk", "Vsv", "Vp", "Er", "N", "F", "AZ", "Vs", "Vp2", "V"};
  auto zeile = [this](QGridLayout* g, int row, int i, QWidget* parent) {
    const QString n = QString::fromLatin1(kNamen[i]);
    Caption[i] = NeuesLabel(parent, QStringLiteral("Caption") + n, false);
    Wert[i] = NeuesLabel(parent, QStringLiteral("Wert") + n, true);
    Anteil[i] = NeuesLabel(parent, QStringLiteral("Anteil") + n, true);
    g->addWidget(Caption[i], row, 0);
    g->addWidget(Wert[i], row, 1);
    g->addWidget(Anteil[i], row, 2);
  };

  QFrame* panel1 = NeuesPanel(this, "Panel1");
  auto* g1 = new QGridLayout(panel1);
  Panel1Heading = NeuesLabel(panel1, QStringLiteral("Panel1Heading"), false);
  g1->addWidget(Panel1Heading, 0, 0, 1, 3);
  // Row 0 holds the heading, so group i goes to grid row i + 1.
  for (int i = kG; i <= kF; ++i) zeile(g1, i + 1, i, panel1);
  layout->addWidget(panel1);

  QFrame* panel2 = NeuesPanel(this, "Panel2");
  auto* g2 = new QGridLayout(panel2);
  zeile(g2, 0, kAZ, panel2);
  layout->addWidget(panel2);

  QFrame* panel3 = NeuesPanel(this, "Panel3");
  auto* g3 = new QGridLayout(panel3);
  // This panel's rows restart at 0: Vs in row 0, Vp2 in row 1, V in row 2.
  for (int i = kVs; i <= kV; ++i) zeile(g3, i - kVs, i, panel3);
  layout->addWidget(panel3);

  ZuschlagHeading = NeuesLabel(this, QStringLiteral("ZuschlagHeading"), false);
  layout->addWidget(ZuschlagHeading);
  static const char* const kFormelNamen[kFormeln] = {"Zsk", "Zsv", "Zp"};
  for (int i = 0; i < kFormeln; ++i) {
    const QString n = QString::fromLatin1(kFormelNamen[i]);
    // The formula panels are named Panel4 to Panel6, after the three group panels.
    QFrame* panel = NeuesPanel(this, i == 0 ? "Panel4" : (i == 1 ? "Panel5" : "Panel6"));
    auto* g = new QGridLayout(panel);
    FormelCaption[i] = NeuesLabel(panel, QStringLiteral("Caption") + n, false);
    ZaehlerText[i] = NeuesLabel(panel, QStringLiteral("ZaehlerText") + n, false);
    NennerText[i] = NeuesLabel(panel, QStringLiteral("NennerText") + n, false);
    Zaehler[i] = NeuesLabel(panel, QStringLiteral("Zaehler") + n, true);
    Nenner[i] = NeuesLabel(panel, QStringLiteral("Nenner") + n, true);
    Ergebnis[i] = NeuesLabel(panel, QStringLiteral("Ergebnis") + n, true);
    // Caption and result span both rows, so the fraction reads numerator over denominator between
    // them.
    g->addWidget(FormelCaption[i], 0, 0, 2, 1);
    g->addWidget(ZaehlerText[i], 0, 1);
    g->addWidget(NennerText[i], 1, 1);
    g->addWidget(Zaehler[i], 0, 2);
    g->addWidget(Nenner[i], 1, 2);
    g->addWidget(Ergebnis[i], 0, 3, 2, 1);
    layout->addWidget(panel);
  }
  QFrame* panel7 = NeuesPanel(this, "Panel7");
  auto* g7 = new QHBoxLayout(panel7);
  ZvCaption = NeuesLabel(panel7, QStringLiteral("CaptionZv"), false);
  ZvFormel = NeuesLabel(panel7, QStringLiteral("FormelZv"), false);
  ZvErgebnis = NeuesLabel(panel7, QStringLiteral("ErgebnisZv"), true);
  g7->addWidget(ZvCaption);
  g7->addWidget(ZvFormel);
  g7->addWidget(ZvErgebnis, 1);
  layout->addWidget(panel7);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  HelpBtn = new QPushButton(this);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  buttons->addWidget(OKBtn);
  buttons->addWidget(HelpBtn);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpBtn, &QPushButton::clicked, this, [] {
    ShowInfo(platform::NoHelpFileText(kHelpContext));
  });

  SetTexts();

  // The work places holding sections; the current one is selected.
  QStringList namen;
  Studie->FillAPlatzListe(namen, true);
  for (const QString& n : namen) APTabSet->addTab(n);
  // The study's index is taken as 1-based; std::max keeps tab 0 when it is 0 or below.
  if (APTabSet->count() > 0) APTabSet->setCurrentIndex(std::max(0, Studie->GetAktAPlatzDatenIndex() - 1));
  // The last accepted tab, restored when a switch is refused or fails.
  TabIndex = APTabSet->currentIndex();
  // Connected after the initial selection, so the setup triggers no APTabSetChange.
  connect(APTabSet, &QTabBar::currentChanged, this, &TDlgVZ::APTabSetChange);

  // The accumulators are refilled here as on every tab change, so that the setting "ARVerteil"
  // decides whether marked points count in every view, the first one included.
  bool ok = false;
  Refill(ok);
  // The user is told first, then the exception ends the construction; ShowDlgVZ lets it reach its
  // caller and the dialog is never shown.
  if (!ok) {
    ShowInfo(GetLanguageText(2777));
    throw EGrundzeitNull(GetLanguageText(2778));
  }
}

TDlgVZ::~TDlgVZ() = default;

void TDlgVZ::SetTexts() {
  setWindowTitle(GetLanguageText(2781));
  Panel1Heading->setText(GetLanguageText(2782));
  // Captions in row order; row kF takes a language text and row kVp2 repeats the caption Vp.
  const QStringList captions = {QStringLiteral("G"),  QStringLiteral("Vsk"), QStringLiteral("Vsv"),
                                QStringLiteral("Vp"), QStringLiteral("Er"),  QStringLiteral("N"),
                                GetLanguageText(1813), QStringLiteral("Az"), QStringLiteral("Vs"),
                                QStringLiteral("Vp"), QStringLiteral("V")};
  for (int i = 0; i < kZeilen; ++i) Caption[i]->setText(captions[i]);
  FormelCaption[kZsk]->setText(QStringLiteral("Zsk"));
  ZaehlerText[kZsk]->setText(QStringLiteral("    Vsk * 100"));
  NennerText[kZsk]->setText(QStringLiteral("    G + N + F"));
  FormelCaption[kZsv]->setText(QStringLiteral("Zsv"));
  ZaehlerText[kZsv]->setText(QStringLiteral("   Vsv * 100"));
  NennerText[kZsv]->setText(QStringLiteral("         G"));
  FormelCaption[kZp]->setText(QStringLiteral("Zp"));
  ZaehlerText[kZp]->setText(QStringLiteral("    Vp * 100"));
  NennerText[kZp]->setText(QStringLiteral("   G + N + F"));
  ZvCaption->setText(QStringLiteral("Zv"));
  ZvFormel->setText(QStringLiteral("= Zsv + Zsk + Zp ="));
  ZuschlagHeading->setText(GetLanguageText(2784));
  OKBtn->setText(GetLanguageText(289));
  HelpBtn->setText(GetLanguageText(44));
}

void TDlgVZ::BelegeFelder(bool& ok) {
  tZAGruppenSummen sums;
  const tAPlatz* ap = Studie->GetAktAPlatz();
  // Without a current work place 0 is passed instead of its ZA list.
  GetZAGruppenSummen(sums, ap ? ap->GetZAListe() : 0);
  tVerteilzeiten v;
  // Nothing is written on failure, so the labels keep the values of the last successful fill.
  ok = BerechneVerteilzeiten(sums, v);
  if (!ok) return;
  const long double az = sums.AZ;
  const std::array<long double, kZeilen> werte = {sums.G,  sums.Vsk, sums.Vsv, sums.Vp, sums.Er, sums.N,
                                                  sums.F,  sums.AZ,  v.Vs,     sums.Vp, v.V};
  for (int i = 0; i < kZeilen; ++i) {
    Wert[i]->setText(Zahl(werte[i]));
    // The AZ row always shows 100; every other share is value * 100 / AZ, e.g. G 30 with AZ 120
    // gives 25.00.
    Anteil[i]->setText(Zahl(i == kAZ ? 100.0L : werte[i] * 100.0L / az));
  }
  // G is widened to long double before the sum; this G + N + F is the denominator shown for both
  // Zsk and Zp.
  const long double gnf = static_cast<long double>(sums.G) + sums.N + sums.F;
  const QString prozent = QStringLiteral(" %");
  Zaehler[kZsk]->setText(Zahl(sums.Vsk * 100.0L));
  Nenner[kZsk]->setText(Zahl(gnf));
  Ergebnis[kZsk]->setText(Zahl(v.Zsk) + prozent);
  Zaehler[kZsv]->setText(Zahl(sums.Vsv * 100.0L));
  Nenner[kZsv]->setText(Zahl(sums.G));
  Ergebnis[kZsv]->setText(Zahl(v.Zsv) + prozent);
  Zaehler[kZp]->setText(Zahl(sums.Vp * 100.0L));
  Nenner[kZp]->setText(Zahl(gnf));
  Ergebnis[kZp]->setText(Zahl(v.Zp) + prozent);
  // Zv is the sum of the three results shown above, as the formula text says.
  ZvErgebnis->setText(Zahl(v.Zsk + v.Zsv + v.Zp) + prozent);
}

void TDlgVZ::Refill(bool& ok) {
  // Summed again before reading, so the sums belong to the work place the tab now shows.
  SumZAZeiten(Studie->GetAktAPlatz(), false, StudyEinstKalk().ARVerteil);
  BelegeFelder(ok);
}

void TDlgVZ::APTabSetChange(int index) {
  if (index < 0) return;
  const int vorher = TabIndex;
  // When the study refuses the switch, the tab is put back with signals blocked so this handler is
  // not re-entered.
  if (!Studie->SelectAPlatzIndex(index + 1, true)) {
    const QSignalBlocker block(APTabSet);
    APTabSet->setCurrentIndex(vorher);
    return;
  }
  bool ok = false;
  Refill(ok);
  if (ok) {
    // TabIndex advances only after a successful fill.
    TabIndex = index;
    return;
  }
  // No basic time there: the previous work place is shown again.
  {
    const QSignalBlocker block(APTabSet);
    APTabSet->setCurrentIndex(vorher);
  }
  // The two language texts are joined by a carriage return into one message.
  ShowInfo(GetLanguageText(2779) + QLatin1Char('\r') + GetLanguageText(2780));
  // The study is switched back and refilled too, so tab, current work place and labels agree
  // again.
  Studie->SelectAPlatzIndex(vorher + 1, true);
  Refill(ok);
}

TDlgVZ* DlgVZ() { return gDlgVZ; }

void ShowDlgVZ(tZeitstudie* studie, QWidget* owner) {
  TDlgVZ dlg(studie, owner);
  gDlgVZ = &dlg;
  // The guard is destroyed before the dialog, so the pointer is cleared on every way out,
  // exceptions from exec included; a construction exception leaves before the pointer is set.
  struct Reset {
    ~Reset() { gDlgVZ = nullptr; }
  } reset;
  dlg.exec();
}
