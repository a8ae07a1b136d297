/*
 * Builds a non-native file dialog with a preview pane on its right and runs it for the media
 * lists' file choice. The check box and the current-file signal both lead to UpdatePreview.
 * UpdatePreview keeps one preview item: it reuses the item while the kind and error state allow,
 * and otherwise frees it and makes a new one. showEvent and done bracket each run. The first show
 * loads the check box state and previews the remembered selection; done saves the state and frees
 * the preview.
 */
#include "media/ui/openmediadialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "media/ui/mediaui.h"
#include "media/ui/mediaviewer.h"

namespace {
const QString kSection = QStringLiteral("OpenMediaDialog");
const QString kKey = QStringLiteral("Vorschau");
}  // namespace

tOpenMediaDialog::tOpenMediaDialog(QWidget* owner) : QFileDialog(owner) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  PreviewForm = new QWidget(this);
  PreviewForm->setMinimumWidth(200);
  auto* layout = new QVBoxLayout(PreviewForm);
  layout->setContentsMargins(4, 4, 0, 10);
  PreviewArea = new QWidget(PreviewForm);
  PreviewArea->setMinimumSize(196, 150);
  InfoLabel = new QLabel(PreviewArea);
  InfoLabel->setAlignment(Qt::AlignCenter);
  InfoLabel->setWordWrap(true);
  auto* areaLayout = new QVBoxLayout(PreviewArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->addWidget(InfoLabel);
  PreviewCheck = new QCheckBox(QStringLiteral("Vorschau"), PreviewForm);
  layout->addWidget(PreviewArea, 1);
  layout->addWidget(PreviewCheck);
  // The pane goes in a new column that spans every row of the dialog's grid; with any other layout
  // it is never added.
  if (auto* grid = qobject_cast<QGridLayout*>(QFileDialog::layout()))
    grid->addWidget(PreviewForm, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(PreviewCheck, &QCheckBox::clicked, this, [this] { UpdatePreview(selected_); });
  // The selection is remembered before the first show so that showEvent can preview it; earlier
  // changes build no preview.
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
    selected_ = path;
    if (shown_) UpdatePreview(path);
  });
}

tOpenMediaDialog::~tOpenMediaDialog() { FreePreview(); }

bool tOpenMediaDialog::Execute() { return exec() == QDialog::Accepted && !selectedFiles().isEmpty(); }

void tOpenMediaDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  // Only the first show of a run loads the settings; done clears shown_, so the next exec loads
  // them again.
  if (shown_) return;
  shown_ = true;
  LoadSettings();
  UpdatePreview(selected_);
}

void tOpenMediaDialog::done(int result) {
  // Skipped for a dialog that was never shown, so a check box that was never loaded is not
  // written.
  if (shown_) {
    SaveSettings();
    FreePreview();
    shown_ = false;
  }
  QFileDialog::done(result);
}

void tOpenMediaDialog::UpdatePreview(const QString& fileName) {
  selected_ = fileName;
  try {
    // Every failure below is raised and caught at the end, where its message appears in
    // parentheses in the label and the preview is freed.
    if (!PreviewCheck->isChecked()) throw Exception(QStringLiteral("Vorschau deaktiviert"));
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) throw Exception(QStringLiteral("ungültige Auswahl"));
    const tMediaItemClass* cls = GetMediaItemClass(MediaFileExtension(fileName));
    // The item is kept only when it is of the file's kind and has no error; it then just gets the
    // new file name.
    if (previewItem_ && cls->IsInstance(previewItem_.get()) && !previewItem_->GetError()) {
      previewItem_->SetFileName(fileName);
    } else {
      FreePreview();
      previewItem_ = cls->CreateForFile(fileName);
    }
    if (!previewItem_ || !previewItem_->HasControl()) throw Exception(QStringLiteral("kein Steuerelement verfügbar"));
    tMediaViewer& viewer = MediaViewer(*previewItem_);
    viewer.SetOwner(PreviewForm);
    viewer.SetParent(PreviewArea);
    previewItem_->SetOption(moFitSize, true);
    // The first SetVisible(true) makes the control as a child of PreviewArea, so it is then
    // stretched over the area.
    previewItem_->SetVisible(true);
    if (QWidget* control = viewer.Control()) control->setGeometry(PreviewArea->rect());
    // A load failure is kept in the item instead of being raised, so it is turned here into a
    // message box and an exception.
    if (previewItem_->GetError()) {
      ShowError(QStringLiteral("Fehler bei der Anzeige.\r") + previewItem_->GetErrorText());
      throw Exception(QStringLiteral("Anzeige nicht möglich"));
    }
    InfoLabel->setText(QString());
  } catch (const Exception& e) {
    InfoLabel->setText(DelphiFormat(QStringLiteral("(%S)"), {e.Message()}));
    FreePreview();
  }
}

void tOpenMediaDialog::FreePreview() {
  if (!previewItem_) return;
  // With PreviewForm as owner, the control would outlive the item, so it is freed first.
  previewItem_->FreeControl();
  previewItem_.reset();
}

void tOpenMediaDialog::LoadSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    PreviewCheck->setChecked(ini ? ini->ReadBool(kSection, kKey, false) : false);
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.\r") + e.Message());
  }
}

void tOpenMediaDialog::SaveSettings() {
  try {
    if (std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile()) ini->WriteBool(kSection, kKey, PreviewCheck->isChecked());
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Speichern der Einstellungen.\r") + e.Message());
  }
}

QString RunOpenMediaDialogUi(const tOpenMediaRequest& request) {
  // The filter is read in pairs: "Bilder|*.png;*.jpg" becomes "Bilder (*.png *.jpg)", and a last
  // part without patterns is dropped.
  const QStringList parts = request.Filter.split(u'|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
  tOpenMediaDialog dlg(QApplication::activeWindow());
  dlg.setNameFilters(filters);
  if (!request.InitialDirectory.isEmpty()) dlg.setDirectory(request.InitialDirectory);
  return dlg.Execute() ? dlg.selectedFiles().value(0) : QString();
}
