#pragma once
// What the text and database export and import definitions share: the option tables of their
// properties, the character-set step of the text files, the text substitutions, the name of a
// data level in messages, and the field-value steps (merged field attributes, the value of a
// path as text and back).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "dataengine/formroutines.h"

class tBasicClassField;
class tDataFieldAttributes;
class tDataFields;
class tDataValue;
class tFieldPath;
class tFormularVersion;

inline constexpr uint16_t kTxtSubstitutionClassID = 26044;

// A copy of source as its own type; nil without a source or when the copy is of another kind.
template <class T>
std::unique_ptr<T> CloneAs(const T* source) {
  if (!source) return nullptr;
  std::unique_ptr<tStreamable> c = source->Clone();
  T* t = dynamic_cast<T*>(c.get());
  if (t) c.release();
  return std::unique_ptr<T>(t);
}

// ---- Option tables ------------------------------------------------------------------------
// One entry of an option table: the text the properties show and the stored value.
struct tTxtOption {
  QString Text;
  QString Value;
};
const std::vector<tTxtOption>& CharSetOptions();        // value: the byte as decimal digit
const std::vector<tTxtOption>& SeparatorOptions();
const std::vector<tTxtOption>& DecimalSignOptions();
const std::vector<tTxtOption>& LineBreakOptions();
const std::vector<tTxtOption>& QuoteOptions();
const std::vector<tTxtOption>& SubstitutionSpecialOptions();

// ---- Character sets -------------------------------------------------------------------------
inline constexpr uint8_t kCharSetAnsi = 0;
inline constexpr uint8_t kCharSetAscii7 = 1;
inline constexpr uint8_t kCharSetAscii8 = 2;

// The bytes a text takes in a file of that character set: 0 the Windows code page; 1 the
// umlauts and the sharp s spelt with two letters, then the DOS code page; any other value the
// DOS code page. The whole text is converted, however long.
QByteArray ConvertToCharSet(const QString& text, uint8_t charSet);
// The characters that the bytes of a file of that character set stand for (the reverse
// code-page step; 0 reads the Windows code page, any other value the DOS code page).
QString ConvertFromCharSet(const QByteArray& bytes, uint8_t charSet);

// ---- Substitutions --------------------------------------------------------------------------
// Stored (26044): Find, Replace (long strings), Mode (byte: 0 case-sensitive, 1 ignoring case).
class tTxtSubstitution : public tStreamable {
 public:
  tTxtSubstitution() = default;
  tTxtSubstitution(const QString& find, const QString& replace, uint8_t mode)
      : Find(find), Replace(replace), Mode(mode) {}
  explicit tTxtSubstitution(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kTxtSubstitutionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Every occurrence of Find replaced by Replace (ignoring case when Mode is 1).
  QString Apply(const QString& text) const;

  QString Find;
  QString Replace;
  uint8_t Mode = 0;
};

// A plain collection (limit 10, delta 5) of substitutions, stored in the collection layout.
class tTxtSubstitutions : public tCollection {
 public:
  tTxtSubstitutions() : tCollection(10, 5) {}
  explicit tTxtSubstitutions(LoadingTag t) : tCollection(t) {}
  // Applies the substitutions one after the other in list order.
  QString ApplyAll(const QString& text) const;
};

// ---- Attribute sets of stored columns ------------------------------------------------------
// Which attributes a column writes: a made column writes the attributes it has; a loaded one
// writes back what it read plus what was set since, so that a loaded definition is stored
// again byte for byte.
struct tStoredAttributeSet {
  bool Loaded = false;
  tAttributeSet Read;
  tAttributeSet Changed;
  void Load(tTVStream& s);
  void Note(const tAttributeSet& set, const tAttributeSet& has);
  tAttributeSet ToWrite(const tAttributeSet& has) const;
};

// ---- Messages of the checks -----------------------------------------------------------------
// One line per problem; a nil list adds nothing.
inline void AddMessage(QStringList* messages, const QString& line) {
  if (messages) messages->append(line);
}

// ---- Data levels ----------------------------------------------------------------------------
// Whether the level is a sub-level (a list reached through a field path).
bool IsSubLevel(const tDataFields* level);
// The path of the first selected entry of a sub-level; nil for the main level.
tFieldPath* GetLevelPath(const tDataFields* level);
// The captions of the last fields of the selected paths, joined by "\" for a sub-level; the
// name of the version's data class for the main level.
QString GetLevelName(const tDataFields* level, const tFormularVersion* version);
// Makes the level of a new container: without a parent level the main level; with one a
// sub-level whose entries are the lists reachable from the parent level's class.
std::unique_ptr<tDataFields> CreateLevel(const tFormularVersion* version,
                                         const tDataFields* parentLevel);

// The list-entry count of a container: -1 without a path or when the path runs through no
// list with a fixed index; else the first list index of its innermost indexed list field (1
// when there is none), raised to the highest answer of the columns (columnCounts), and -1
// when that list field's last list index is below the result.
int32_t ContainerListEntryCount(const tFieldPath* path, const std::vector<int32_t>& columnCounts);

// ---- Field values ---------------------------------------------------------------------------
// Data types by their handling in text files.
bool IsTextType(uint8_t dataType);      // 10, 11, 12, 20, 21
bool IsZeroFilledType(uint8_t dataType);  // numbers, durations, surcharges: 2-6, 8, 9, 17, 18, 24
bool IsFloatType(uint8_t dataType);     // 6, 8, 9, 17, 18

// The field attributes merged with the path's field description (read-only taken from the
// path). Nil when the path does not resolve.
std::unique_ptr<tDataFieldAttributes> MergedFieldAttributes(const tDataFieldAttributes* own,
                                                            tFieldPath* path);
// New field attributes made from the path's field description, starting from the old ones.
std::unique_ptr<tDataFieldAttributes> RenewedFieldAttributes(const tDataFieldAttributes* old,
                                                             tFieldPath* path);
// The width a column takes when none is stored: the attributes' width when they carry one,
// else the path's field description's width when it offers one, else 10.
int32_t DefaultColumnLength(const tDataFieldAttributes* attributes, tFieldPath* path);

// The value object of a path from level on; owns what CreateFieldPathDataValue made, and
// Target() is the value to read or fill (a list value's element value).
class tPathValue {
 public:
  tPathValue(tFieldPath* path, int32_t level);
  ~tPathValue();
  tPathValue(const tPathValue&) = delete;
  tPathValue& operator=(const tPathValue&) = delete;
  tDataValue* Value() const { return value_.get(); }
  tDataValue* Target() const;

 private:
  std::unique_ptr<tDataValue> value_;
};

// The value's text: empty for a value without content; a date in the date format of the
// attributes; every other type under the options of the attributes with the given texts for
// true and false and the field description's time-kind list.
QString PathValueText(const tDataValue* value, const tDataFieldAttributes* attributes,
                      const tBasicClassField* field, const QString& trueText,
                      const QString& falseText);
// Parses text into the value under the options of the attributes (texts for true and false,
// time-kind list as above); false when the text does not parse.
bool SetPathValueText(tDataValue* value, const QString& text,
                      const tDataFieldAttributes* attributes, const tBasicClassField* field,
                      const QString& trueText, const QString& falseText);
// The date format of the attributes, or the default format when they carry none.
QString AttributeDateFormat(const tDataFieldAttributes* attributes);
// Removes blanks and control characters at the end.
QString TrimRightControls(const QString& s);
