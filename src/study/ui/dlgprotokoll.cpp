/*
 * Shows the change protocol of one work place at a time, with one tab per line that the study's
 * work place list yields. The constructor builds the widgets around a string-list model, fills the
 * tabs, selects the study's current work place and fills the list once by hand. After that, each
 * tab change goes through TabChanged, which selects that work place in the study, creates its
 * protocol list and writes the numbered lines into the model. Captions come from language texts
 * and are set again on a language change, and done releases the protocol list.
 */
#include "study/ui/dlgprotokoll.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QVBoxLayout>

#include "base/text/delphiformat.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "study/aplatz.h"
#include "study/protokollstudie.h"
#include "platform/messagepresenter.h"

TDlgProtokoll::TDlgProtokoll(tProtokollStudie* studie, QWidget* parent)
    : QDialog(parent), Studie_(studie) {
  setObjectName(QStringLiteral("DlgProtokoll"));
  setProperty("helpContext", kDlgProtokollHelpContext);

  TabSet = new QTabBar(this);
  TabSet->setObjectName(QStringLiteral("TabSet"));
  TabSet->setExpanding(false);
  Header = new QLabel(this);
  Header->setObjectName(QStringLiteral("Header"));
  ListBox = new QListView(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListBox->setUniformItemSizes(true);
  Model_ = new QStringListModel(this);
  ListBox->setModel(Model_);
  // The lines are laid out in columns of characters.
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::Monospace);
  ListBox->setFont(mono);
  Header->setFont(mono);

  BtnOK = new QPushButton(this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnHilfe = new QPushButton(this);
  BtnHilfe->setObjectName(QStringLiteral("BtnHilfe"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnHilfe);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabSet);
  layout->addWidget(Header);
  layout->addWidget(ListBox, 1);
  layout->addLayout(buttons);

  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnHilfe, &QPushButton::clicked, this, [this] { ShowHelp(); });

  SetTexts();
  resize(640, 420);
  // The minimum size is derived from the start size: 640 x 420 gives 520 x 330.
  setMinimumSize(width() - 120, height() - 90);

  if (Studie_) {
    QStringList lines;
    Studie_->FillAPlatzListe(lines, true);
    for (const QString& line : lines) TabSet->addTab(line);
    // The study's data index is 1-based while tabs are 0-based, so 3 selects tab 2, and 0 is
    // clamped to tab 0. An index beyond the tab count leaves the tab bar's own current tab.
    const int index = std::max(0, Studie_->GetAktAPlatzDatenIndex() - 1);
    if (index < TabSet->count()) TabSet->setCurrentIndex(index);
    // The list is filled here by hand because currentChanged is connected only afterwards, so
    // adding the tabs above does not run TabChanged for each one.
    TabChanged(TabSet->currentIndex());
  }
  connect(TabSet, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
}

TDlgProtokoll::~TDlgProtokoll() = default;

void TDlgProtokoll::SetTexts() {
  setWindowTitle(GetLanguageText(2034));
  Header->setText(GetLanguageText(2033));
  BtnOK->setText(GetLanguageText(289));
  BtnHilfe->setText(GetLanguageText(44));
}

void TDlgProtokoll::changeEvent(QEvent* event) {
  // Captions are set again before the base class handles the event.
  if (event->type() == QEvent::LanguageChange) SetTexts();
  QDialog::changeEvent(event);
}

void TDlgProtokoll::TabChanged(int index) {
  // The old list is dropped first, so a tab whose work place cannot be selected, or has none,
  // shows an empty list.
  Liste_.reset();
  // Tab index 0 is work place index 1 in the study.
  if (index >= 0 && Studie_ && Studie_->SelectAPlatzIndex(index + 1, true)) {
    if (tAPlatz* ap = Studie_->GetAktAPlatz()) Liste_ = ap->CreateProtokollListe();
  }
  QStringList rows;
  if (Liste_) {
    for (int i = 0; i < Liste_->Count(); ++i) {
      const tProtokollItemBase* item = Liste_->GetEintrag(i);
      // Row 0 becomes "   1  " followed by the entry's line; a null entry still gets its number,
      // followed by the two blanks only.
      rows << DelphiFormat(QStringLiteral("%4D"), {i + 1}) + QStringLiteral("  ") + (item ? item->GetZeile() : QString());
    }
  }
  Model_->setStringList(rows);
}

QStringList TDlgProtokoll::GetZeilen() const { return Model_->stringList(); }

void TDlgProtokoll::ShowHelp() {
  ShowInfo(platform::NoHelpFileText(kDlgProtokollHelpContext));
}

void TDlgProtokoll::done(int result) {
  // The per-work-place list lives only while the dialog shows it.
  Liste_.reset();
  QDialog::done(result);
}
