#pragma once
// The data field of a screen mask: one field of the mask's data object, reached by a field
// path from the mask's data class.
//
// Stored (26011) after the bounds (16 bytes): the attribute set (a length byte and that many
// bytes, written as 8 and the 8 bytes of GetAttributeSet), FieldPath (object with class id, 0
// for none), FontColor (4), FontName (short string), FontStyle (1), FontSize (1), then only
// when the set read holds the attribute: [4-6] HorzAlign (1), [21] HorzScrollBar (1),
// [22] VertScrollBar (1), [23] WordWrap (1), [27] FieldOption (2); last Attributes (object
// with class id, 0 for none).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/fieldpath.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/layoutfield.h"
#include "dataengine/screenmask/screenmaskobject.h"

class tBasicClassField;

inline constexpr uint16_t kScreenMaskFieldClassID = 26011;

class tScreenMaskField : public tScreenMaskObject {
 public:
  explicit tScreenMaskField(tScreenMaskVersion* version) : tScreenMaskObject(version) {}
  explicit tScreenMaskField(LoadingTag t) : tScreenMaskObject(t) {}
  ~tScreenMaskField() override;

  uint16_t GetClassID() const override { return kScreenMaskFieldClassID; }
  uint8_t GetObjectType() const override { return maskobj::Field; }
  int GetObjectDlgKind() const override { return maskdlg::Field; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // 0-3, 4, 6, 13-16, 20, 27; media items, booleans and time kinds without 4 and 6; long
  // texts with 5, 21, 22 and 23 besides.
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  // A new path (20) that is missing or does not resolve raises "Ungültiger Datenfeldpfad.".
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  // "Datenfeld " and the path's text.
  void GetObjectTypeName(QString& s) const override;
  int GetMenuItemCount() const override { return layoutfield::kMenuItemCount; }
  void GetMenuItemText(int index, QString& s) const override;
  bool IsMenuItemEnabled(int index) const override;
  void ExecuteMenuItem(int index) override;
  // Nothing while the path does not resolve.
  bool ExecuteObjectDlg() override;
  bool EditNewObject() override;
  void BoundsChanged() override { FitFont(); }
  // A white box with the path's display text (red Arial 8 when the path is invalid).
  void Draw(platform::tCanvas* canvas) override;
  // Nothing without a path. Otherwise prepares the attributes (field description, the path's
  // read-only flag) and, when they say visible, creates the field control of the data type's
  // kind (lists and sub-objects have none).
  void CreateControl(tScreenMaskHost* host) override;

  void FitFont() { FitFontSize(FontName, FontStyle, FontSize); }

  // What the run-time controls ask.
  tBasicClassField* GetClassField() const;  // nil without a path or when it does not resolve
  uint8_t GetDataType() const;               // 0 without a field
  QString GetPathText() const;               // the display text of the path
  bool InList() const;                       // the path lies in a list
  uint8_t GetZeitartTyp() const;             // 0 without a field
  QString GetFontName() const { return FontName; }

  uint8_t HorzAlign = 0;
  int32_t FontColor = 0;
  QString FontName;
  uint8_t FontStyle = 0;
  uint8_t FontSize = 0;
  std::unique_ptr<tFieldPath> FieldPath;
  uint8_t HorzScrollBar = 0;
  uint8_t VertScrollBar = 0;
  uint8_t WordWrap = 0;
  uint16_t FieldOption = 0;  // stored and carried only
  std::unique_ptr<tDataFieldAttributes> Attributes;

 private:
  tAttributeSet storedSet_;  // the set read, kept for a path that does not resolve
  bool loaded_ = false;
};
