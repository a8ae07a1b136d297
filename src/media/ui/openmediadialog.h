#pragma once
// The open-media dialog: the file dialog (Qt's own, not the platform's native one, so that it
// can hold a pane) with a preview on its right, in which the selected file is shown by an item
// of its kind. The state of the Vorschau box is kept per user in the settings file, section
// OpenMediaDialog.
#include <QFileDialog>
#include <memory>

#include "media/mediaitem.h"

class QCheckBox;
class QLabel;

class tOpenMediaDialog : public QFileDialog {
 public:
  explicit tOpenMediaDialog(QWidget* owner = nullptr);
  ~tOpenMediaDialog() override;

  // Runs the dialog modally; true when the user confirmed a file.
  bool Execute();
  // Shows `fileName` in the preview (the selection's file).
  void UpdatePreview(const QString& fileName);
  void FreePreview();
  void LoadSettings();
  void SaveSettings();

  QWidget* PreviewForm;
  QWidget* PreviewArea;
  QLabel* InfoLabel;
  QCheckBox* PreviewCheck;
  tMediaItem* PreviewItem() const { return previewItem_.get(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  std::unique_ptr<tMediaItem> previewItem_;
  QString selected_;
  bool shown_ = false;
};

// The runner of the media lists' file choice (installed by InstallMediaUi): the filter text
// "Description|patterns|..." becomes the dialog's name filters.
QString RunOpenMediaDialogUi(const tOpenMediaRequest& request);
