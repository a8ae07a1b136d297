#pragma once
// Field descriptions: what a form-capable class tells the form engine about each of its
// fields. A field is identified by its field ID (the declaring class's ID in the low 16 bits,
// the field number in the high 16 bits). The kinds:
//   tBasicClassField        the common part (abstract: no class ID of its own)
//   tClassClassField  27001 a sub-object of class SubClassID
//   tListClassField         a list of sub-objects (stored as 27001)
//   tParentClassField       a reference to the parent object (stored as 27001)
//   tLinkClassField   27038 a sub-object found through a data link (one object)
//   tLinkListClassField 27042 the same for a list of linked objects
//   tClassField       27039 a value field (old layout 27000)
//   tFormulaClassField 27043 a value computed by a formula
//   tDBClassField     27040 a column of a database table (old layout 27036)
// A list or parent description read from a stream comes back as a tClassClassField with the
// stored data type; the program builds its own descriptions of these kinds at run time.

#include <QString>
#include <cstdint>
#include <memory>
#include <set>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"
#include "base/stream/streamable.h"

class tClassInfo;
class tDataLink;
class tFieldLinkList;
class tFieldPath;

inline constexpr uint16_t kClassFieldOldClassID = 27000;
inline constexpr uint16_t kClassClassFieldClassID = 27001;
inline constexpr uint16_t kDBClassFieldOldClassID = 27036;
inline constexpr uint16_t kLinkClassFieldClassID = 27038;
inline constexpr uint16_t kClassFieldClassID = 27039;
inline constexpr uint16_t kDBClassFieldClassID = 27040;
inline constexpr uint16_t kLinkListClassFieldClassID = 27042;
inline constexpr uint16_t kFormulaClassFieldClassID = 27043;

// ---- Field IDs ---------------------------------------------------------------------------
inline constexpr uint32_t MakeFieldID(uint16_t classID, uint16_t fieldNr) {
  return static_cast<uint32_t>(classID) | (static_cast<uint32_t>(fieldNr) << 16);
}
inline constexpr uint16_t FieldIDClass(uint32_t id) { return static_cast<uint16_t>(id & 0xFFFF); }
inline constexpr uint16_t FieldIDNr(uint32_t id) { return static_cast<uint16_t>(id >> 16); }
// Both halves equal.
inline constexpr bool SameFieldID(uint32_t a, uint32_t b) {
  return FieldIDClass(a) == FieldIDClass(b) && FieldIDNr(a) == FieldIDNr(b);
}

// The two halves of a field ID as the field descriptions hold them; the class information
// sorts and searches by it (class half first, then the field number, both unsigned).
struct tFieldIDKey {
  uint16_t ClassID = 0;
  uint16_t FieldNr = 0;
};
int CompareFieldIDKeys(const tFieldIDKey& a, const tFieldIDKey& b);

// Option bits of tClassField.
inline constexpr uint32_t foUpperCase = 1;
inline constexpr uint32_t foOptionBit2 = 2;
inline constexpr uint32_t foFixedReadOnly = 4;
inline constexpr uint32_t foReadOnly = 8;
inline constexpr uint32_t foVisible = 16;
inline constexpr uint32_t foShowZero = 128;
inline constexpr uint32_t foUserField = 256;

// ---- The common part ---------------------------------------------------------------------
class tBasicClassField : public tStreamable, public tFieldIDKey {
 public:
  tBasicClassField(uint16_t classID, uint16_t fieldNr, const QString& name, tDataType dataType);
  explicit tBasicClassField(LoadingTag t) : tStreamable(t) {}
  ~tBasicClassField() override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint32_t GetFieldID() const { return MakeFieldID(ClassID, FieldNr); }
  // The caption, or the name when the caption is empty.
  QString GetCaption() const;
  void SetCaption(const QString& s);  // cut to 255 characters
  QString GetName() const { return Name_; }
  void SetName(const QString& s);     // cut to 255 characters
  // The stored caption as it stands (may be empty).
  const QString& RawCaption() const { return Caption_; }
  // GetCaption in German upper case, as Windows code-page bytes: the key of index 1 of the
  // class information.
  const QByteArray& CaptionKey() const { return CaptionKey_; }

  virtual bool IsUserDefined() const;
  virtual void SetUserDefined(bool v);
  virtual tClassInfo* GetSubClassInfo() const;
  virtual uint16_t GetWidth() const;
  virtual void SetWidth(uint16_t v);
  virtual bool IsFixedReadOnly() const;
  virtual void SetFixedReadOnly(bool v);
  virtual bool IsUpperCase() const;
  virtual void SetUpperCase(bool v);
  virtual bool IsReadOnly() const;
  virtual void SetReadOnly(bool v);
  virtual bool IsVisible() const;
  virtual void SetVisible(bool v);
  virtual bool IsShowZero() const;
  virtual void SetShowZero(bool v);
  virtual bool IsOptionBit2() const;
  virtual void SetOptionBit2(bool v);
  virtual bool IsValueField() const;
  virtual bool IsListField() const;
  virtual bool IsParentField() const;
  virtual bool IsUserField() const;
  virtual void SetUserField(bool v);
  virtual bool IsFormulaField() const;
  virtual int16_t GetDecimals() const;
  virtual void SetDecimals(int16_t v);
  virtual uint8_t GetZeitFormat() const;
  virtual void SetZeitFormat(uint8_t v);
  virtual void GetExtraText(QString& s) const;
  virtual void SetExtraText(const QString& s);
  virtual tDataValue* GetDefaultValue() const;
  virtual void SetDefaultValue(std::unique_ptr<tDataValue> v);
  virtual tDataValue* GetMinValue() const;
  virtual void SetMinValue(std::unique_ptr<tDataValue> v);
  virtual tDataValue* GetMaxValue() const;
  virtual void SetMaxValue(std::unique_ptr<tDataValue> v);
  virtual tCollection* GetValueList() const;
  virtual void SetValueList(std::unique_ptr<tCollection> v);
  virtual uint16_t GetAttributeMask() const;
  virtual bool IsSimpleValueType() const;
  virtual bool IsValueType() const;
  virtual bool IsNonMediaType() const;
  virtual void GetDateFormat(QString& s) const;
  virtual void SetDateFormat(const QString& s);
  virtual bool IsNonMediaType2() const;
  virtual uint8_t GetAdditionFormat() const;
  virtual void SetAdditionFormat(uint8_t v);
  virtual void GetFormula(QString& s) const;
  virtual void SetFormula(const QString& s);
  virtual void GetFormulaLine(QString& s) const;
  virtual uint8_t GetZeitartTyp() const;
  virtual void SetZeitartTyp(uint8_t v);
  virtual std::unique_ptr<tDataValue> CreateDataValue() const;
  virtual void SetDataType(tDataType v);
  virtual void SetClassID(uint16_t v);

  tDataType DataType = 0;
  uint8_t UserDefined = 0;

 private:
  void UpdateCaptionKey();
  QString Name_;
  QString Caption_;
  QByteArray CaptionKey_;
};

// ---- Sub-objects, lists, parents ---------------------------------------------------------
class tClassClassField : public tBasicClassField {
 public:
  tClassClassField(uint16_t classID, uint16_t fieldNr, const QString& name, uint16_t subClassID,
                   bool readOnlyLink);
  explicit tClassClassField(LoadingTag t) : tBasicClassField(t) {}

  uint16_t GetClassID() const override { return kClassClassFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  tClassInfo* GetSubClassInfo() const override;
  uint16_t GetWidth() const override { return 0; }
  bool IsValueField() const override { return false; }

  uint16_t SubClassID = 0;
  uint8_t ReadOnlyLink = 0;  // not stored

 protected:
  tClassClassField(uint16_t classID, uint16_t fieldNr, const QString& name, uint16_t subClassID,
                   bool readOnlyLink, tDataType dataType);
};

class tListClassField : public tClassClassField {
 public:
  tListClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                  uint16_t elementClassID, bool readOnlyLink);
  explicit tListClassField(LoadingTag t) : tClassClassField(t) {}

  std::unique_ptr<tDataValue> CreateDataValue() const override;
  virtual int32_t GetFirstListIndex() const { return 1; }
  virtual int32_t GetLastListIndex() const { return 2147483647; }
};

class tParentClassField : public tClassClassField {
 public:
  using tClassClassField::tClassClassField;
  bool IsParentField() const override { return true; }
};

// ---- Linked fields -----------------------------------------------------------------------
// The link side of tLinkClassField and tLinkListClassField. The class information that owns
// the description owns it; the interface never frees anything.
class ILinkField {
 public:
  virtual ~ILinkField() = default;
  virtual int IsSingleLink() const = 0;
  virtual tDataLink* GetDataLink() const = 0;
  virtual tFieldLinkList* GetLinkKeys() const = 0;
  virtual tFieldLinkList* GetFieldLinks() const = 0;
  virtual tClassInfo* GetSubClassInfo() const = 0;
  virtual uint32_t GetFieldID() const = 0;
  // True when the first path of one of the key links is Path (list indexes not compared).
  bool DependsOn(tFieldPath* path) const;
  // DependsOn, or a dependency through a key that is a database column of another linked
  // field of classInfo.
  bool DependsOnEx(tClassInfo* classInfo, tFieldPath* path) const;
  // Copies the values of the value links from the linked object into obj.
  void CopyLinkedValues(tStreamable* obj) const;

 protected:
  // Whether an empty value is written into the target field too.
  virtual bool WritesEmptyValues() const = 0;

 private:
  bool DependsOnEx(tClassInfo* classInfo, tFieldPath* path,
                   std::set<const ILinkField*>& chain) const;
};

// The owned parts of a linked field and their stored form (after the 27001 layout).
struct tLinkFieldParts {
  tLinkFieldParts();
  ~tLinkFieldParts();
  void Store(tTVStream& s) const;
  void Load(tTVStream& s);
  std::unique_ptr<tDataLink> DataLink;
  std::unique_ptr<tFieldLinkList> FieldLinks;
};

class tLinkClassField : public tClassClassField, public ILinkField {
 public:
  tLinkClassField(uint16_t classID, uint16_t fieldNr, const QString& name, uint16_t subClassID,
                  bool readOnlyLink);
  explicit tLinkClassField(LoadingTag t);
  ~tLinkClassField() override;

  uint16_t GetClassID() const override { return kLinkClassFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsUserDefined() const override { return true; }
  bool IsUserField() const override { return true; }

  int IsSingleLink() const override { return 1; }
  tDataLink* GetDataLink() const override { return Parts.DataLink.get(); }
  tFieldLinkList* GetLinkKeys() const override;
  tFieldLinkList* GetFieldLinks() const override { return Parts.FieldLinks.get(); }
  tClassInfo* GetSubClassInfo() const override { return tClassClassField::GetSubClassInfo(); }
  uint32_t GetFieldID() const override { return tBasicClassField::GetFieldID(); }

  tLinkFieldParts Parts;

 protected:
  bool WritesEmptyValues() const override { return true; }
};

class tLinkListClassField : public tListClassField, public ILinkField {
 public:
  tLinkListClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                      uint16_t elementClassID, bool readOnlyLink);
  explicit tLinkListClassField(LoadingTag t);
  ~tLinkListClassField() override;

  uint16_t GetClassID() const override { return kLinkListClassFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsUserDefined() const override { return true; }
  bool IsUserField() const override { return true; }

  int IsSingleLink() const override { return 0; }
  tDataLink* GetDataLink() const override { return Parts.DataLink.get(); }
  tFieldLinkList* GetLinkKeys() const override;
  tFieldLinkList* GetFieldLinks() const override { return Parts.FieldLinks.get(); }
  tClassInfo* GetSubClassInfo() const override { return tClassClassField::GetSubClassInfo(); }
  uint32_t GetFieldID() const override { return tBasicClassField::GetFieldID(); }

  tLinkFieldParts Parts;

 protected:
  bool WritesEmptyValues() const override { return false; }
};

// ---- Value fields ------------------------------------------------------------------------
class tClassField : public tBasicClassField {
 public:
  tClassField(uint16_t classID, uint16_t fieldNr, const QString& name, tDataType dataType,
              uint16_t length, bool fixedReadOnly);
  explicit tClassField(LoadingTag t) : tBasicClassField(t) {}
  ~tClassField() override;

  uint16_t GetClassID() const override { return kClassFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The 27000 layout: ends after ZeitFormat.
  virtual void LoadOld(tTVStream& s);

  // Length, or the default of the data type when it is 0.
  uint16_t GetLength() const;
  uint16_t GetDefaultLength() const;

  uint16_t GetWidth() const override;
  void SetWidth(uint16_t v) override { Width = v; }
  bool IsFixedReadOnly() const override { return Options & foFixedReadOnly; }
  void SetFixedReadOnly(bool v) override { SetOption(foFixedReadOnly, v); }
  bool IsUpperCase() const override { return Options & foUpperCase; }
  void SetUpperCase(bool v) override { SetOption(foUpperCase, v); }
  bool IsReadOnly() const override { return IsFixedReadOnly() || (Options & foReadOnly); }
  void SetReadOnly(bool v) override { SetOption(foReadOnly, v); }
  bool IsVisible() const override { return Options & foVisible; }
  void SetVisible(bool v) override { SetOption(foVisible, v); }
  bool IsShowZero() const override { return Options & foShowZero; }
  void SetShowZero(bool v) override { SetOption(foShowZero, v); }
  bool IsOptionBit2() const override { return Options & foOptionBit2; }
  void SetOptionBit2(bool v) override { SetOption(foOptionBit2, v); }
  bool IsUserField() const override { return Options & foUserField; }
  void SetUserField(bool v) override { SetOption(foUserField, v); }
  int16_t GetDecimals() const override { return Decimals; }
  void SetDecimals(int16_t v) override { Decimals = v; }
  uint8_t GetZeitFormat() const override { return ZeitFormat; }
  void SetZeitFormat(uint8_t v) override { ZeitFormat = v; }
  void GetExtraText(QString& s) const override { s = ExtraText; }
  void SetExtraText(const QString& s) override { ExtraText = s.left(255); }
  tDataValue* GetDefaultValue() const override { return DefaultValue.get(); }
  void SetDefaultValue(std::unique_ptr<tDataValue> v) override { DefaultValue = std::move(v); }
  tDataValue* GetMinValue() const override { return MinValue.get(); }
  void SetMinValue(std::unique_ptr<tDataValue> v) override { MinValue = std::move(v); }
  tDataValue* GetMaxValue() const override { return MaxValue.get(); }
  void SetMaxValue(std::unique_ptr<tDataValue> v) override { MaxValue = std::move(v); }
  tCollection* GetValueList() const override { return ValueList.get(); }
  void SetValueList(std::unique_ptr<tCollection> v) override { ValueList = std::move(v); }
  uint16_t GetAttributeMask() const override;
  void GetDateFormat(QString& s) const override { s = DateFormat; }
  void SetDateFormat(const QString& s) override { DateFormat = s.left(255); }
  uint8_t GetAdditionFormat() const override { return AdditionFormat; }
  void SetAdditionFormat(uint8_t v) override { AdditionFormat = v; }
  uint8_t GetZeitartTyp() const override { return ZeitartTyp; }
  void SetZeitartTyp(uint8_t v) override { ZeitartTyp = v; }
  std::unique_ptr<tDataValue> CreateDataValue() const override;
  void SetDataType(tDataType v) override;

  uint16_t Length = 0;
  uint16_t Width = 0;
  uint32_t Options = 0;
  int16_t Decimals = 0;
  uint8_t ZeitFormat = 0;
  QString ExtraText;
  std::unique_ptr<tDataValue> DefaultValue;
  std::unique_ptr<tDataValue> MinValue;
  std::unique_ptr<tDataValue> MaxValue;
  std::unique_ptr<tCollection> ValueList;
  QString DateFormat;
  uint8_t AdditionFormat = 0;
  uint8_t ZeitartTyp = 0;  // not stored

 protected:
  void SetOption(uint32_t bit, bool v) { Options = v ? (Options | bit) : (Options & ~bit); }
  void LoadBody(tTVStream& s, bool oldLayout);
};

class tFormulaClassField : public tClassField {
 public:
  using tClassField::tClassField;

  uint16_t GetClassID() const override { return kFormulaClassFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsFormulaField() const override { return true; }
  void SetUserField(bool) override {}
  uint16_t GetAttributeMask() const override;
  void GetFormula(QString& s) const override { s = Formula; }
  void SetFormula(const QString& s) override { Formula = s.left(255); }

  QString Formula;
};

class tDBClassField : public tClassField {
 public:
  using tClassField::tClassField;

  uint16_t GetClassID() const override { return kDBClassFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The 27036 layout: the 27000 layout, then the column name and index.
  void LoadOld(tTVStream& s) override;
  bool IsUserDefined() const override { return true; }
  void GetDBFieldName(QString& s) const { s = DBFieldName; }

  QString DBFieldName;
  int32_t DBFieldIndex = 0;
};

// The "invalid cast" of a description that is not of the kind the caller relies on.
TALU_DECLARE_EXCEPTION(EInvalidCast)

// Registers 27000, 27001, 27036, 27038, 27039, 27040, 27042 and 27043.
void RegisterClassFieldClasses();
