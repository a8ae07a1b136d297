#pragma once
// The data field and the system field of a print layout. A data field prints one field of the
// page's data object, reached by a field path from the layout's data class: as formatted text,
// as the true or false text of a boolean, as the current item of a media list, or as a long
// text that continues on following pages. A system field prints a value of the print job
// (date, page, file name, the answer to an input query, a running sum ...).
//
// Stored data field (26026) after the bounds (16) and the attribute set; [n] only when n is in
// the set read; "raw" strings are written without code-page conversion:
//   Path (object with class id, 0 for none), FontColor (4), FontName, FontStyle, FontSize,
//   [4-6] HorzAlign, [7-9] VertAlign, [23] WordWrap, FrameOn, FrameColor (4), FrameWidth,
//   [29] TrueText (raw), [30] TrueFontColor (4), [31] TrueFontName, [32] TrueFontSize,
//   [33] TrueFontStyle, [34] FalseText (raw), [35] FalseFontColor (4), [36] FalseFontName,
//   [37] FalseFontSize, [38] FalseFontStyle, [45] FillColor (4), [44] Transparent,
//   [49] ContinueText, Attributes (object with class id, 0 for none)
// Stored system field (26027) after the bounds and the set:
//   FontColor (4), FontName, FontStyle, FontSize, [4-6] HorzAlign, [7-9] VertAlign, FrameOn,
//   FrameColor (4), FrameWidth, SystemFieldNo, [45] FillColor (4), [44] Transparent,
//   [46] DefaultAnswer (raw), [47] Prompt (raw), [48] SumPath, [48] SumAttributes (objects)
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/fields/fieldpath.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/layoutfield.h"
#include "dataengine/printlayout/printingobject.h"

class tBasicClassField;

inline constexpr uint16_t kPrintingFieldClassID = 26026;
inline constexpr uint16_t kPrintingSystemFieldClassID = 26027;

// The field-path information dialog of a data field's menu (installed by the dataengine ui).
using tFieldPathInfoDialogFn = std::function<void(tFieldPath*)>;
void SetPrintingFieldPathInfoDialog(tFieldPathInfoDialogFn dialog);
// The installed dialog (empty when none); the screen-mask field shows the same one.
const tFieldPathInfoDialogFn& PrintingFieldPathInfoDialog();

// Whether a data type is shown right-aligned when no alignment was chosen (the numbers,
// durations and surcharges).
bool IsRightAlignedDataType(uint8_t dataType);

// What the data field and the system field share: font, alignment, frame and fill.
class tPrintingTextField : public tPrintingObject {
 public:
  using tPrintingObject::tPrintingObject;

  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void BoundsChanged() override { FitFont(); }
  void FitFont();

  uint8_t HorzAlign = 0;
  uint8_t VertAlign = 0;
  int32_t FontColor = 0;
  QString FontName;
  uint8_t FontStyle = 0;
  uint8_t FontSize = 0;
  uint8_t FrameOn = 0;
  int32_t FrameColor = 0;
  uint8_t FrameWidth = 0;
  int32_t FillColor = 0;
  uint8_t Transparent = 1;

 protected:
  // The printing brush: FillColor when the object is not transparent and has a fill.
  void SetPrintBrush(tMetaFileRecorder* rec) const;
  // The designer's silver box, the label in one line and the frame.
  void DrawLabel(platform::tCanvas* canvas, const QString& label, bool valid, bool alignLabel);
  // The flags from the attribute set: base plus alignment (when 4-6 are in the set) and one
  // line with vertical alignment (when 7-9 are in the set).
  uint32_t AlignFlags(uint32_t base) const;
};

class tPrintingField : public tPrintingTextField {
 public:
  explicit tPrintingField(tPrintingVersion* version) : tPrintingTextField(version) {}
  explicit tPrintingField(LoadingTag t) : tPrintingTextField(t) {}
  ~tPrintingField() override;

  uint16_t GetClassID() const override { return kPrintingFieldClassID; }
  uint8_t GetObjectType() const override { return printobj::Field; }
  int GetObjectDlgKind() const override { return printdlg::Field; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void GetObjectTypeName(QString& s) const override;
  int GetMenuItemCount() const override { return layoutfield::kMenuItemCount; }
  void GetMenuItemText(int index, QString& s) const override;
  bool IsMenuItemEnabled(int index) const override;
  void ExecuteMenuItem(int index) override;
  bool ExecuteObjectDlg() override;
  bool EditNewObject() override;
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;
  // Whether the rest of a continued long text fits on the part's page (sets the page entry);
  // true for every other field.
  bool CheckSpace(tFormularPrintingPart& part, bool first);

  // The text-drawing flags for printing.
  uint32_t PrintFlags() const;
  // The path's field description; nil without a path or when it does not resolve.
  tBasicClassField* PathField() const;
  // The data type of the path's field; 0 when it does not resolve.
  uint8_t PathDataType() const;
  bool IsContinuedText() const;

  std::unique_ptr<tFieldPath> Path;
  uint8_t WordWrap = 0;
  uint8_t ContinueText = 0;
  QString TrueText;
  QString TrueFontName;
  int32_t TrueFontColor = 0;
  uint8_t TrueFontSize = 0;
  uint8_t TrueFontStyle = 0;
  QString FalseText;
  QString FalseFontName;
  int32_t FalseFontColor = 0;
  uint8_t FalseFontSize = 0;
  uint8_t FalseFontStyle = 0;
  std::unique_ptr<tDataFieldAttributes> Attributes;

 private:
  // The value text as printed (upper case applied); false when nothing is to be printed.
  bool PrepareValue(tFormularPrintingPart& part, std::unique_ptr<tDataValue>& value);
  QString ValueText(tDataValue* value) const;
  tAttributeSet storedSet_;  // the set read, kept for a path that does not resolve
  bool loaded_ = false;
};

class tPrintingSystemField : public tPrintingTextField {
 public:
  explicit tPrintingSystemField(tPrintingVersion* version) : tPrintingTextField(version) {}
  explicit tPrintingSystemField(LoadingTag t) : tPrintingTextField(t) {}
  ~tPrintingSystemField() override;

  uint16_t GetClassID() const override { return kPrintingSystemFieldClassID; }
  uint8_t GetObjectType() const override { return printobj::SystemField; }
  int GetObjectDlgKind() const override { return printdlg::SystemField; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void GetObjectTypeName(QString& s) const override;
  void RefreshFieldPath() override;
  bool EditNewObject() override;
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;

  // The designer's label: the system-field name, with the prompt or the summed field.
  void GetLabel(QString& s) const;
  uint32_t PrintFlags() const { return AlignFlags(platform::DT_NOPREFIX); }

  uint8_t SystemFieldNo = 0;
  QString DefaultAnswer;
  QString Prompt;
  std::unique_ptr<tFieldPath> SumPath;
  std::unique_ptr<tDataFieldAttributes> SumAttributes;
};
