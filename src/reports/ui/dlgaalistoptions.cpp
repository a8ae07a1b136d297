/*
 * Builds the column-choice dialog in code and runs it on a settings object. RunAAListOptions binds
 * the settings to the dialog's check boxes and sets an OnChange callback that refreshes the
 * free-width field, runs the dialog modally, then copies the decimals and the outlier switch back.
 * The normal path and the exception path both clear OnChange and unbind the boxes before the
 * dialog is destroyed, and the destructor clears OnChange again, so the settings hold no callback
 * into a dialog that is gone.
 */
#include "reports/ui/dlgaalistoptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"

namespace {
struct BoxInfo {
  const char* name;
  int text;             // language text, 0: the caption below
  const char* caption;  // UTF-8
};
// In column-number order.
constexpr BoxInfo kBoxes[kAAListSpalten] = {
    {"CBoxLfdNr", 1637, ""},          {"CBoxAANr", 1638, ""},
    {"CBoxBemNr", 1639, ""},          {"CBoxCode", 1640, ""},
    {"CBoxAText", 1641, ""},          {"CBoxZA", 1642, ""},
    {"CBoxN", 1643, ""},              {"CBoxLGP", 1644, ""},
    {"CBoxEZAvg", 0, "Ø Einzelzeit"}, {"CBoxEZSum", 0, "Summe Einzelzeit"},
    {"CBoxEZProz", 0, "Einzelzeit [%]"}, {"CBoxSZAvg", 0, "Ø Sollzeit"},
    {"CBoxSZSum", 0, "Summe Sollzeit"}, {"CBoxSZProz", 0, "Sollzeit [%]"},
    {"CBoxBZM", 1649, ""},            {"CBoxAK", 1650, ""},
    {"CBoxVB", 1651, ""},             {"CBoxEps", 1652, ""},
    {"CBoxNS", 0, "n'"},              {"CBoxFuncEZ", 0, "EZ/BZM*AK"},
    {"CBoxFuncSZ", 1654, ""},         {"CBoxTR_TE", 1655, ""},
};
// A language text number of 0 means the fixed UTF-8 caption is used instead.
QString Caption(const BoxInfo& b) { return b.text ? GetLanguageText(b.text) : QString::fromUtf8(b.caption); }
}  // namespace

tDlgAAListOptions::tDlgAAListOptions(tAAListSettings& settings, QWidget* parent)
    : QDialog(parent), Settings(settings) {
  setObjectName(QStringLiteral("DlgAAListOptions"));
  auto* top = new QVBoxLayout(this);
  GBoxOptions = new QGroupBox(this);
  GBoxOptions->setObjectName(QStringLiteral("GBoxOptions"));
  auto* grid = new QGridLayout(GBoxOptions);
  // With 22 columns this gives 11 rows: box i goes to row i % 11 and column i / 11, so the first
  // 11 boxes fill the left column.
  constexpr int kRows = (kAAListSpalten + 1) / 2;
  for (int i = 0; i < kAAListSpalten; ++i) {
    auto* box = new QCheckBox(GBoxOptions);
    box->setObjectName(QString::fromLatin1(kBoxes[i].name));
    grid->addWidget(box, i % kRows, i / kRows);
    // Boxes are indexed by column number in the order of kBoxes, which is the order BindCheckBoxes
    // receives them in.
    Boxes[static_cast<size_t>(i)] = box;
  }
  top->addWidget(GBoxOptions);
  auto* space = new QHBoxLayout;
  LblSpace = new QLabel(this);
  EditSpace = new QLineEdit(this);
  EditSpace->setObjectName(QStringLiteral("EditSpace"));
  // Only UpdateSpace writes this field.
  EditSpace->setReadOnly(true);
  space->addWidget(LblSpace);
  space->addWidget(EditSpace);
  top->addLayout(space);
  auto* digits = new QHBoxLayout;
  LblDigits1 = new QLabel(this);
  NFieldDigits = new QSpinBox(this);
  NFieldDigits->setObjectName(QStringLiteral("NFieldDigits"));
  // Decimals are limited to 0..5; RunAAListOptions clamps to the same range both ways.
  NFieldDigits->setRange(0, 5);
  LblDigits2 = new QLabel(this);
  digits->addWidget(LblDigits1);
  digits->addWidget(NFieldDigits);
  digits->addWidget(LblDigits2);
  top->addLayout(digits);
  auto* outs = new QHBoxLayout;
  CBoxDisableOuts = new QCheckBox(QStringLiteral("Ausreisser"), this);
  CBoxDisableOuts->setObjectName(QStringLiteral("CBoxDisableOuts"));
  LblDisableOuts = new QLabel(QStringLiteral("ausblenden"), this);
  outs->addWidget(CBoxDisableOuts);
  outs->addWidget(LblDisableOuts);
  outs->addStretch();
  top->addLayout(outs);
  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  top->addWidget(BtnClose, 0, Qt::AlignRight);
  connect(BtnClose, &QPushButton::clicked, this, [this] { accept(); });
  // Captions are set only after every widget exists.
  FormCreate();
}

tDlgAAListOptions::~tDlgAAListOptions() { Settings.OnChange = nullptr; }

void tDlgAAListOptions::FormCreate() {
  setWindowTitle(GetLanguageText(1635));
  GBoxOptions->setTitle(GetLanguageText(1636));
  for (int i = 0; i < kAAListSpalten; ++i) Boxes[static_cast<size_t>(i)]->setText(Caption(kBoxes[i]));
  LblSpace->setText(GetLanguageText(1658));
  LblDigits1->setText(GetLanguageText(1656));
  LblDigits2->setText(GetLanguageText(1657));
  UpdateSpace();
}

void tDlgAAListOptions::UpdateSpace() { EditSpace->setText(Settings.GetRestBreiteStr()); }

void RunAAListOptions(tAAListSettings& settings, QWidget* owner) {
  try {
    // The message is shown before the dialog opens, and the dialog still opens afterwards.
    if (!settings.CheckBreite()) ShowInfo(GetLanguageText(1700) + QStringLiteral("\r") + GetLanguageText(1701));
    auto dlg = std::make_unique<tDlgAAListOptions>(settings, owner);
    std::array<QAbstractButton*, kAAListSpalten> boxes{};
    // The boxes are copied into an array of QAbstractButton pointers, the type BindCheckBoxes
    // takes.
    std::copy(dlg->Boxes.begin(), dlg->Boxes.end(), boxes.begin());
    settings.BindCheckBoxes(boxes);
    dlg->NFieldDigits->setValue(std::min<int>(settings.Kommastellen, 5));
    dlg->CBoxDisableOuts->setChecked(settings.AusreisserAusblenden != 0);
    tDlgAAListOptions* d = dlg.get();
    // The callback holds a raw pointer to the dialog, valid only while dlg lives, hence the
    // clearing on every exit path.
    settings.OnChange = [d](tAAListSettings*) { d->UpdateSpace(); };
    dlg->exec();
    // Read back however the dialog was closed, whether by the close button or otherwise.
    settings.Kommastellen = static_cast<uint8_t>(std::clamp(dlg->NFieldDigits->value(), 0, 5));
    settings.AusreisserAusblenden = dlg->CBoxDisableOuts->isChecked() ? 1 : 0;
    settings.OnChange = nullptr;
    settings.UnbindCheckBoxes();
  } catch (const Exception& e) {
    settings.OnChange = nullptr;
    settings.UnbindCheckBoxes();
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Optionsauswahl).\n") + e.Message());
  }
}
