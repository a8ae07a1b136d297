#pragma once
// The bases of every layout object: tFormularObject ties an object to its version;
// tFormularObjectEx reads and changes an object's properties as numbered attributes carried
// in one record (tFormularObjectAttributesRec), and works with the object's field path
// through attribute 20.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/streamable.h"
#include "dataengine/formroutines.h"

class tFieldPath;
class tFormularVersion;

// Attribute numbers of tFormularObjectAttributesRec. Several numbers address the same field;
// which one applies depends on the object kind.
namespace formattr {
inline constexpr int Left = 0, Top = 1, Width = 2, Height = 3;
inline constexpr int HorzAlignLeft = 4, HorzAlignCenter = 5, HorzAlignRight = 6;
inline constexpr int VertAlignTop = 7, VertAlignCenter = 8, VertAlignBottom = 9;
inline constexpr int LineColor = 10, LineWidth = 11, Text = 12, FontColor = 13, FontName = 14;
inline constexpr int FontSize = 15, FontStyle = 16, ImageFileName = 17, ImageNaturalSize = 18;
inline constexpr int FieldPath = 20, HorzScrollBar = 21, VertScrollBar = 22, WordWrap = 23;
inline constexpr int FrameColor = 24, FrameOn = 25, FrameWidth = 26, FieldOption = 27;
inline constexpr int SystemFieldNo = 28, TrueText = 29, TrueFontColor = 30, TrueFontName = 31;
inline constexpr int TrueFontSize = 32, TrueFontStyle = 33, FalseText = 34, FalseFontColor = 35;
inline constexpr int FalseFontName = 36, FalseFontSize = 37, FalseFontStyle = 38;
inline constexpr int HeaderLines = 39, RowLines = 40, FooterLines = 41, FooterPlacement = 42;
inline constexpr int MinRowCount = 43, Transparent = 44, FillColor = 45, DefaultAnswer = 46;
inline constexpr int Prompt = 47, SumPath = 48, ContinueText = 49, ImportLengthOption = 50;
inline constexpr int ImportStartChars = 51, ImportEndChars = 52, ImportColumnLength = 53;
inline constexpr int ColumnLengthOption = 54, ExportColumnLength = 55, ExportStartChars = 56;
inline constexpr int ExportEndChars = 57, ColumnName = 58, FurtherColumnText = 61;
}  // namespace formattr

// The values that attributes carry between objects and dialogs. It owns its strings and is
// copied by value; the field path is a reference to the object's own path when read, and
// the receiver clones it when set.
struct tFormularObjectAttributesRec {
  int32_t Left = 0;                 // 0
  int32_t Top = 0;                  // 1
  int32_t Width = 0;                // 2
  int32_t Height = 0;               // 3
  uint8_t HorzAlign = 0;            // 4, 5, 6: 0 left, 1 centre, 2 right
  uint8_t VertAlign = 0;            // 7, 8, 9: 0 top, 1 centre, 2 bottom
  int32_t LineColor = 0;            // 10
  uint8_t LineWidth = 0;            // 11
  QString Text;                     // 12; 46 (default answer of an input query)
  QString Prompt;                   // 47
  int32_t FontColor = 0;            // 13
  QString FontName;                 // 14
  uint8_t FontSize = 0;             // 15
  uint8_t FontStyle = 0;            // 16: bold 1, italic 2, underline 4, strike-out 8
  QString ImageFileName;            // 17
  uint8_t ImageNaturalSize = 0;     // 18
  tFieldPath* FieldPath = nullptr;  // 20; 48 (not owned)
  uint8_t HorzScrollBar = 0;        // 21
  uint8_t VertScrollBar = 0;        // 22
  uint8_t WordWrap = 0;             // 23
  uint8_t ContinueText = 0;         // 49
  int32_t FrameColor = 0;           // 24
  uint8_t FrameOn = 0;              // 25
  uint8_t FrameWidth = 0;           // 26
  uint16_t FieldOption = 0;         // 27: stored and carried only
  uint8_t SystemFieldNo = 0;        // 28
  QString TrueText;                 // 29; 61
  int32_t TrueFontColor = 0;        // 30
  QString TrueFontName;             // 31
  uint8_t TrueFontSize = 0;         // 32
  uint8_t TrueFontStyle = 0;        // 33
  QString FalseText;                // 34
  int32_t FalseFontColor = 0;       // 35
  QString FalseFontName;            // 36
  uint8_t FalseFontSize = 0;        // 37
  uint8_t FalseFontStyle = 0;       // 38
  uint8_t HeaderLines = 0;          // 39: left 1, top 2, right 4, bottom 8
  uint8_t RowLines = 0;             // 40
  uint8_t FooterLines = 0;          // 41
  uint8_t FooterPlacement = 0;      // 42: 0 below the rows, 1 at the table bottom
  uint8_t MinRowCount = 0;          // 43
  uint8_t Transparent = 0;          // 44
  int32_t FillColor = 0;            // 45
  uint8_t ColumnLengthOption = 0;   // 54
  uint8_t ImportLengthOption = 0;   // 50
  QString StartChars;               // 51; 56
  QString EndChars;                 // 52; 57
  int32_t ColumnLength = 0;         // 53; 55
  QString ColumnName;               // 58
};

class tFormularObject : public tStreamable {
 public:
  // A nil version raises "Ungültige Formularversion.".
  explicit tFormularObject(tFormularVersion* version);
  explicit tFormularObject(LoadingTag t) : tStreamable(t) {}

  // Sets Version; a nil version raises "Ungültige Formularversion.".
  virtual void InitAfterLoad(tFormularVersion* version);
  // The stream copy, linked to the same version.
  std::unique_ptr<tStreamable> Clone() const override;

  tFormularVersion* Version = nullptr;  // not stored
};

class tFormularObjectEx : public tFormularObject {
 public:
  using tFormularObject::tFormularObject;

  virtual void GetAttributeSet(tAttributeSet& set) const;        // empty
  virtual void GetDialogAttributeSet(tAttributeSet& set) const;  // GetAttributeSet
  virtual int GetObjectDlgKind() const { return 0; }
  // The list index + 1 of the object's path when it matches listPath (list indices
  // ignored) and lies in a list; else -1.
  virtual int32_t GetListEntryCount(const tFieldPath* listPath);
  virtual bool EditNewObject() { return true; }
  // Reads the requested attributes this object has into rec; false when none was given.
  virtual bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec);
  // Changes the requested attributes this object has; false when nothing changed.
  virtual bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec);
  // The object itself when its path matches path (with checkListIndex also the fixed list
  // indices), else nil.
  virtual tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex);
  virtual bool UsesListEntry(const tFieldPath* listPath, int32_t index);
  virtual void RefreshFieldPath();
  virtual bool ReplaceFieldID(uint32_t oldID, uint32_t newID);

 protected:
  // The object's own path through attribute 20; nil when it has none.
  tFieldPath* OwnFieldPath();
};
