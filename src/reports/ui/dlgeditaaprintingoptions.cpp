/*
 * Edits a copy of the sequence-section print options in a check tree: the root
 * "Ablaufabschnittsdaten" holds one node per AA option, and the EZ and SZ nodes each hold a sum
 * child; the root "Meßpunktdaten" holds one node per MP option. Each tick updates the copy at once
 * through `VTOptionsChecked` and marks the dialog changed. Every close path goes through `done`,
 * which asks about unsaved changes unless the result is already Accepted.
 * `ShowEditAAPrintingOptions` runs the dialog modally and copies the edited options back only on
 * Accepted.
 */
#include "reports/ui/dlgeditaaprintingoptions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "frame/breloxapp.h"

namespace {
const QString kCaption = QStringLiteral("Ausdruck der Ablaufabschnitte");
// Column 0 of every node stores its node kind and its member index under these roles; `Item` and
// `VTOptionsChecked` read them back.
constexpr int kKindRole = Qt::UserRole;
constexpr int kMemberRole = Qt::UserRole + 1;
}  // namespace

tDlgEditAAPrintingOptions::tDlgEditAAPrintingOptions(const tAAPrintingOptions& options, QWidget* parent)
    : QDialog(parent), Optionen(options) {
  setObjectName(QStringLiteral("DlgEditAAPrintingOptions"));
  setWindowTitle(kCaption);
  setMinimumSize(410, 340);
  auto* top = new QVBoxLayout(this);
  VTOptions = new QTreeWidget(this);
  VTOptions->setObjectName(QStringLiteral("VTOptions"));
  VTOptions->setColumnCount(2);
  VTOptions->setHeaderLabels({QStringLiteral("Beschreibung"), QStringLiteral("Kürzel")});
  VTOptions->header()->resizeSection(0, 230);
  VTOptions->header()->resizeSection(1, 150);
  VTOptions->setSelectionBehavior(QAbstractItemView::SelectRows);
  VTOptions->setRootIsDecorated(true);
  top->addWidget(VTOptions);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);
  FormIni = new TFormIni(this);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // Only column 0 carries the check box. Changes in other columns also raise `itemChanged` but are
  // ignored.
  connect(VTOptions, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0) VTOptionsChecked(item);
  });
  Build();
}

void tDlgEditAAPrintingOptions::Build() {
  // Each `setCheckState` below raises `itemChanged`. Without this flag, every initial tick would
  // reach `VTOptionsChecked` and mark the dialog as changed.
  Building = true;
  VTOptions->clear();
  auto node = [](QTreeWidgetItem* parent, NodeKind kind, int member, const QString& text, const QString& kurz,
                 bool checked) {
    auto* it = new QTreeWidgetItem(parent, {text, kurz});
    it->setData(0, kKindRole, int(kind));
    it->setData(0, kMemberRole, member);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return it;
  };
  auto* aa = new QTreeWidgetItem(VTOptions, {QStringLiteral("Ablaufabschnittsdaten"), QString()});
  aa->setData(0, kKindRole, int(nkAARoot));
  auto* mp = new QTreeWidgetItem(VTOptions, {QStringLiteral("Meßpunktdaten"), QString()});
  mp->setData(0, kKindRole, int(nkMPRoot));
  for (int i = 0; i < kAAPrintingAAOptionCount; ++i) {
    const bool in = Optionen.AAOptionen.count(static_cast<tAAPrintingAAOption>(i)) != 0;
    auto* it = node(aa, nkAA, i, GetAAPrintingAAOptionStr(i, false), GetAAPrintingAAOptionStr(i, true), in);
    // The sum child hangs below the EZ or SZ option node, not below the root. It is therefore not
    // counted in the root's mixed state.
    if (i == aaoEZ)
      node(it, nkEZSumme, 0, QStringLiteral("Durchschnitt und Summe"), QStringLiteral("ØEZ und Sum. EZ"),
           Optionen.EZMittelUndSumme);
    if (i == aaoSZ)
      node(it, nkSZSumme, 0, QStringLiteral("Durchschnitt und Summe"), QStringLiteral("ØSZ und Sum. SZ"),
           Optionen.SZMittelUndSumme);
  }
  for (int i = 0; i < kAAPrintingMPOptionCount; ++i) {
    const bool in = Optionen.MPOptionen.count(static_cast<tAAPrintingMPOption>(i)) != 0;
    node(mp, nkMP, i, GetAAPrintingMPOptionStr(i, false), GetAAPrintingMPOptionStr(i, true), in);
  }
  // The roots show the mixed state of their option nodes; checking a root checks them all.
  for (QTreeWidgetItem* root : {aa, mp}) {
    // An auto-tristate root is recomputed by Qt from its direct children, and a click on it is
    // pushed down to them. Each child then raises its own `itemChanged`, so the option sets
    // follow. For example, 3 of 5 options ticked gives PartiallyChecked. The computed state always
    // matches the children, so setting it changes none of them.
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    int an = 0;
    for (int i = 0; i < root->childCount(); ++i) an += root->child(i)->checkState(0) == Qt::Checked;
    root->setCheckState(0, an == 0 ? Qt::Unchecked : an == root->childCount() ? Qt::Checked : Qt::PartiallyChecked);
  }
  VTOptions->expandAll();
  Building = false;
}

// A linear walk over the whole tree. The member index is compared only for option nodes; for roots
// and sum nodes, the first node of that kind is returned. Gives null when none is found.
QTreeWidgetItem* tDlgEditAAPrintingOptions::Item(NodeKind kind, int member) const {
  for (QTreeWidgetItemIterator it(VTOptions); *it; ++it) {
    const int k = (*it)->data(0, kKindRole).toInt();
    if (k != kind) continue;
    if ((kind == nkAA || kind == nkMP) && (*it)->data(0, kMemberRole).toInt() != member) continue;
    return *it;
  }
  return nullptr;
}

void tDlgEditAAPrintingOptions::VTOptionsChecked(QTreeWidgetItem* item) {
  if (Building || !item) return;
  const bool an = item->checkState(0) == Qt::Checked;
  const int member = item->data(0, kMemberRole).toInt();
  switch (item->data(0, kKindRole).toInt()) {
    case nkAA:
      if (an)
        Optionen.AAOptionen.insert(static_cast<tAAPrintingAAOption>(member));
      else
        Optionen.AAOptionen.erase(static_cast<tAAPrintingAAOption>(member));
      break;
    case nkMP:
      if (an)
        Optionen.MPOptionen.insert(static_cast<tAAPrintingMPOption>(member));
      else
        Optionen.MPOptionen.erase(static_cast<tAAPrintingMPOption>(member));
      break;
    case nkEZSumme: Optionen.EZMittelUndSumme = an; break;
    case nkSZSumme: Optionen.SZMittelUndSumme = an; break;
    // Returns before `Changed` is set, so a root click marks the dialog only through its
    // children's own events.
    default: return;  // a root's own state follows its children
  }
  Changed = true;
  setWindowTitle(kCaption + QStringLiteral(" [geändert]"));
}

void tDlgEditAAPrintingOptions::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void tDlgEditAAPrintingOptions::FormShow() {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
}

void tDlgEditAAPrintingOptions::BtnOkClick() {
  // OK without any change gives Rejected, so the caller keeps its options untouched.
  const int result = Changed ? QDialog::Accepted : QDialog::Rejected;
  // The flag makes the re-entered `done` skip the close query.
  closing_ = true;
  QDialog::done(result);
  closing_ = false;
}

bool tDlgEditAAPrintingOptions::FormCloseQuery(int& result) {
  // Cancel, Escape or the window's close with changes pending ask the user. Yes turns the result
  // into Accepted and No into Rejected.
  if (!Changed || result == QDialog::Accepted) return true;
  switch (AskYesNoCancel(QStringLiteral("Die Optionen wurden geändert. Sollen die Änderungen übernommen werden?"))) {
    case platform::mrYes: result = QDialog::Accepted; return true;
    case platform::mrNo: result = QDialog::Rejected; return true;
    // Cancelling the question leaves the dialog open.
    default: return false;
  }
}

void tDlgEditAAPrintingOptions::done(int result) {
  if (closing_) {
    QDialog::done(result);
    return;
  }
  // Guards against a second query while the message box of the first is still shown.
  closing_ = true;
  const bool close = FormCloseQuery(result);
  if (close) QDialog::done(result);
  closing_ = false;
}

bool ShowEditAAPrintingOptions(tAAPrintingOptions& options) {
  try {
    auto dlg = std::make_unique<tDlgEditAAPrintingOptions>(options, BreloxApp() ? BreloxApp()->GetMainForm() : nullptr);
    if (dlg->exec() != QDialog::Accepted) return false;
    // The caller's options are overwritten only after an accepted run; on an exception they stay
    // as they were.
    options = dlg->Options();
    return true;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Ausdruck der Ablaufabschnitte).\n") + e.Message());
    return false;
  }
}
