/*
 * Shows a column legend's columns as a checkable list and, on OK, writes each non-fixed column's
 * tick back to its Visible flag; Cancel changes nothing. Items are added one per column in legend
 * order, so row i in OKBtnClick is column i. Texts come from the language table, with built-in
 * German texts when a number has no entry.
 */
#include "evaluation/ui/dlgspalteninfos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "evaluation/spalteninfo.h"
#include "frame/breloxapp.h"
#include "platform/messagepresenter.h"

namespace {
// An empty language text falls back to the built-in text.
QString Text(int nr, const QString& builtIn) {
  const QString t = GetLanguageText(nr);
  return t.isEmpty() ? builtIn : t;
}
}  // namespace

TDlgSpaltenInfos::TDlgSpaltenInfos(tSpaltenLegende* legend, QWidget* parent)
    : QDialog(parent), legend_(legend) {
  setObjectName(QStringLiteral("DlgSpaltenInfos"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* top = new QVBoxLayout(this);
  ListBox = new QTreeWidget(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->setColumnCount(1);
  ListBox->setRootIsDecorated(false);
  top->addWidget(ListBox, 1);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton(this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setAutoDefault(false);
  HelpBtn = new QPushButton(this);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  HelpBtn->setAutoDefault(false);
  row->addStretch();
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  row->addWidget(HelpBtn);
  top->addLayout(row);

  // One item per column; the visible, not fixed columns are ticked.
  if (legend_) {
    for (int i = 0; i < legend_->Count(); ++i) {
      const tSpaltenInfo* c = legend_->GetSpalte(i);
      auto* item = new QTreeWidgetItem(ListBox);
      // A fixed column still gets a row, without caption or checkbox, so the row indices keep
      // matching the legend.
      if (c->Fixed) {
        item->setFlags(Qt::ItemIsEnabled);
      } else {
        item->setText(0, c->Caption);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, c->Visible ? Qt::Checked : Qt::Unchecked);
      }
    }
  }
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this,
          [] { ShowInfo(platform::NoHelpFileText()); });
  SetTexts();
  resize(320, 360);
}

void TDlgSpaltenInfos::SetTexts() {
  setWindowTitle(Text(2594, QStringLiteral("Spalten der Tabelle")));
  ListBox->setHeaderLabels({Text(2595, QStringLiteral("Spalte"))});
  OKBtn->setText(Text(289, QStringLiteral("OK")));
  CancelBtn->setText(Text(43, QStringLiteral("Abbruch")));
  HelpBtn->setText(Text(44, QStringLiteral("Hilfe")));
}

void TDlgSpaltenInfos::OKBtnClick() {
  if (legend_) {
    // Stops at the shorter of legend and list, so neither is read past its end if the legend's
    // count has changed.
    for (int i = 0; i < legend_->Count() && i < ListBox->topLevelItemCount(); ++i) {
      tSpaltenInfo* c = legend_->GetSpalte(i);
      if (c->Fixed) continue;
      c->Visible = ListBox->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
  }
  accept();
}
