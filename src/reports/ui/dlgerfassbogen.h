#pragma once
// The data-entry sheet print dialog: the device family and its layout, with a sketch of the
// chosen layout, the logo and time-kind switches, and the print button that previews the
// sheets. Without the print button it only edits the choices (the time-study printout uses
// them). The choices are kept in section "DlgErfassbogen" of the application settings file.
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "reports/erfassbogenprinting.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPainter;
class QPushButton;
class QRadioButton;
class tErfassbogenSketchBox;
class TLanguageProjectEditor;
class tTastatur;
class tZeitstudie;

inline constexpr int kDlgErfassbogenHelpContext = 22040;
inline constexpr const char* kDlgErfassbogenSection = "DlgErfassbogen";

class tDlgErfassbogen : public QDialog {
  Q_OBJECT
 public:
  // `printing`: the print button is shown (the main window's use). The record is copied.
  tDlgErfassbogen(const QString& fileName, const tErfassbogenInfo& info, bool restricted, bool printing,
                  int helpContext, QWidget* parent = nullptr);
  ~tDlgErfassbogen() override;

  // The tag of the first checked radio button of the group, -1 when none; a missing group
  // raises text 775 (routine "tDlgErfassbogen.GetGroupItemIndex").
  int GetGroupItemIndex(QGroupBox* group) const;
  // Checks the button with that tag; a missing group raises text 775.
  void SetGroupItemIndex(QGroupBox* group, int tag);

  // The sketch resource of the current choice ("BMPEFBGZL1" ...); empty when nothing is chosen.
  QString GetSketchName() const;
  // Loads a sketch by name; raises when it cannot. Replaceable (tests).
  std::function<QImage(const QString&)> SketchLoader;
  bool SketchLoaded() const { return Sketch.has_value(); }
  bool SketchFailed() const { return SketchLoadFailed; }

  void SetCaptions();
  void RBtnDataClick();
  void RBtnClick();
  void PBoxPreviewPaint(QPainter& painter);
  void BtnPrintClick();
  void BtnHelpClick();

  QGroupBox* GBoxData;
  QRadioButton* RBtnZL;
  QRadioButton* RBtnTP;
  QRadioButton* RBtnHand;
  QGroupBox* GBoxZL;
  QRadioButton* RBtnZL3x10;
  QRadioButton* RBtnZL3x10Bem;
  QRadioButton* RBtnZL3x20;
  QRadioButton* RBtnZL3x30;
  QRadioButton* RBtnZL3x30Ex;
  QRadioButton* RBtnZL1x10Bem;
  QRadioButton* RBtnZLHand;
  QCheckBox* CBoxZA;
  QGroupBox* GBoxTP;
  QRadioButton* RBtnTP3x10;
  QRadioButton* RBtnTP3x10Bem;
  QRadioButton* RBtnTP3x20;
  QRadioButton* RBtnTP3x30;
  QRadioButton* RBtnTP1x30;
  QCheckBox* CBoxLogo;
  QGroupBox* GBoxPreview;
  tErfassbogenSketchBox* PBoxPreview;
  QPushButton* BtnPrint;
  QPushButton* BtnClose;
  QPushButton* BtnHelp;
  // The language editor of the form; its compiled event sets the captions again.
  TLanguageProjectEditor* LanguageProjectEditor1;

  const bool Restricted;
  const bool PrintButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ReadSettings();
  void WriteSettings();
  void DropSketch();

  QString FileName;
  tErfassbogenInfo Info;
  int HelpContext;
  std::optional<QImage> Sketch;
  bool SketchLoadFailed = false;
};

// The paint box of the sketch; paints through the dialog.
class tErfassbogenSketchBox : public QWidget {
 public:
  tErfassbogenSketchBox(tDlgErfassbogen* dialog, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tDlgErfassbogen* Dialog;
};

// The dialog with its print button; true when it ended after printing. A failure shows text
// 781, "\n\r" and the exception's text and answers false.
bool ShowErfassbogenDialog(const QString& fileName, const tErfassbogenInfo& info, bool restricted, int helpContext);
// The dialog without print button (the choices only).
void ShowErfassbogenSettingsDialog(bool restricted, int helpContext);

// The main window's print data-entry sheet command: the record from the keyboard layout (key
// count, first and last key of the first level) and the study (highest own sequence number)
// with the study's texts, then the dialog with help context 22040 and the study's file name.
bool ExecuteDruckenErfassbogen(const tZeitstudie* study, const tTastatur* layout, const QString& fileName);
