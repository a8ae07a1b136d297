#pragma once
// The data field and the system field of a data-entry sheet layout. A data field prints one
// field of the sheet reached by its field path (a list element's field prints the element of
// the page's entries); a system field prints a value of the print job: date, time, page, page
// count, file name, the answer of an input prompt ...
//
// Stored data field (26118) after the edges and the set; [n] only when the stored set holds n:
//   Path (object with class id, 0 for none), FontColor, FontName, FontStyle, FontSize,
//   [4-6] HorzAlign, [7-9] VertAlign, [23] WordWrap, FrameOn, FrameColor, FrameWidth,
//   [29] TrueText, [30] TrueFontColor, [31] TrueFontName, [32] TrueFontSize,
//   [33] TrueFontStyle, [34-38] the same for false, [45] FillColor, [44] Transparent (a field
//   without 44 is transparent), Attributes (object with class id, 0 for none)
// Stored system field (26119) after the edges and the set:
//   FontColor, FontName, FontStyle, FontSize, HorzAlign, VertAlign, FrameOn, FrameColor,
//   FrameWidth, Kind, FillColor, Transparent, [46] DefaultValue, [47] Description
// Texts are long strings; colours 32-bit; the rest one byte.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/fields/fieldpath.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/layoutfield.h"
#include "dataengine/sheets/erfbgprintingobject.h"

class tBasicClassField;

// The field-path information dialog of a data field's menu; the dataengine's widget layer
// installs it.
using tErfbgFieldPathInfoDialogFn = std::function<void(tFieldPath*)>;
void SetErfbgFieldPathInfoDialog(tErfbgFieldPathInfoDialogFn dialog);

class tErfbgPrintingField : public tErfbgPrintingTextBase {
 public:
  explicit tErfbgPrintingField(tErfbgPrintingVersion* version);
  explicit tErfbgPrintingField(LoadingTag t);
  ~tErfbgPrintingField() override;

  uint16_t GetClassID() const override { return kErfbgPrintingFieldClassID; }
  int GetObjectType() const override { return erfbgobj::Field; }
  int GetObjectDlgKind() const override { return 7; }
  QString GetObjectTypeName() const override;
  // The base set changed by the data type of the path's last field.
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> Clone() const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;
  int GetMenuItemCount() const override { return layoutfield::kMenuItemCount; }
  void GetMenuItemText(int index, QString& s) const override;
  bool IsMenuItemEnabled(int index) const override;
  void ExecuteMenuItem(int index) override;
  bool ExecuteObjectDlg() override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  // The path's last field description; nil without a path or when it does not resolve.
  tBasicClassField* PathField() const;
  uint8_t PathDataType() const;
  // The text flags of a printed value.
  uint32_t PrintFlags() const;

  std::unique_ptr<tFieldPath> Path;
  uint8_t WordWrap = 0;
  QString TrueText;
  int32_t TrueFontColor = 0;
  QString TrueFontName;
  uint8_t TrueFontSize = 0;
  uint8_t TrueFontStyle = 0;
  QString FalseText;
  int32_t FalseFontColor = 0;
  QString FalseFontName;
  uint8_t FalseFontSize = 0;
  uint8_t FalseFontStyle = 0;
  std::unique_ptr<tDataFieldAttributes> Attributes;

 protected:
  int NotifierIndex() const override { return 5; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;

 private:
  bool loaded_ = false;  // the set of a loaded field whose path does not resolve is kept
};

class tErfbgPrintingSystemField : public tErfbgPrintingTextBase {
 public:
  using tErfbgPrintingTextBase::tErfbgPrintingTextBase;

  uint16_t GetClassID() const override { return kErfbgPrintingSystemFieldClassID; }
  int GetObjectType() const override { return erfbgobj::SystemField; }
  int GetObjectDlgKind() const override { return 9; }
  QString GetObjectTypeName() const override;
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;

  // The kind's name; for an input prompt with a description "%S (%S)".
  QString GetLabel() const;
  // The text printed for this field on the part's page (before the job's hook).
  QString GetText(tFormularErfbgPrintingPart& part) const;

  uint8_t Kind = 0;
  QString DefaultValue;  // 46, input prompts
  QString Description;   // 47, input prompts

 protected:
  int NotifierIndex() const override { return 5; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;
};
