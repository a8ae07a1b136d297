#pragma once
// The data-entry sheet: the data object a sheet layout prints from. To the form engine it is
// a user class with two lists, "Einträge" (the study's sequence texts) and "Makros" (the
// device's key macros). The sheet class answers every question with an empty value; a
// subclass bound to a study and a keyboard layout overrides the virtual getters.
//
// One prototype item of each list stands for every element: which element a field path means
// comes from the path's list index. The entry offset is the number of entries before the page
// being printed; field "Nr" adds it, and a subclass adds it to every index it is asked for.
//
// Stored: exactly what tUserClass stores (26100, 26101, 26102).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "dataengine/userdata.h"

class tErfbgItemEx;
class tErfbgMakroItem;

inline constexpr uint16_t kErfassbogenClassID = 26100;
inline constexpr uint16_t kErfbgItemExClassID = 26101;
inline constexpr uint16_t kErfbgMakroItemClassID = 26102;

// Field numbers of the three classes.
namespace erfbgfield {
inline constexpr uint16_t Dateiname = 1, DateinameOhnePfad = 2, Eintraege = 3, Makros = 4;
inline constexpr uint16_t Nr = 1, Code = 2, Text = 3, Zeitart = 4, Bemerkung = 5, EFG1 = 6,
                          EFG6 = 11, EFGAlle = 12;
inline constexpr uint16_t KuerzelLfd = 1, BeschreibungLfd = 2, KuerzelTaste = 3,
                          BeschreibungTaste = 4;
}  // namespace erfbgfield

class tErfassbogen : public tUserClass {
 public:
  tErfassbogen();
  explicit tErfassbogen(LoadingTag t);
  ~tErfassbogen() override;

  uint16_t GetClassID() const override { return kErfassbogenClassID; }
  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // What a bound subclass supplies; Index is the 1-based, page-relative list index.
  virtual QString GetDateiname();
  // The part of GetDateiname after its last backslash or drive colon.
  virtual QString GetDateinameOhnePfad();
  virtual QString GetCode(int32_t index);
  virtual QString GetText(int32_t index);
  // TimeKindList 0 is the list of the human time kinds.
  virtual int32_t GetZeitart(int32_t timeKindList, int32_t index);
  virtual QString GetBemerkung(int32_t index);
  // Number 1 to 6.
  virtual QString GetEFG(int32_t number, int32_t index);
  // The non-empty EFG codes 1 to 6 joined by " | ".
  virtual QString GetEFGAlle(int32_t index);
  // Running true: by the macro's running number; false: by its key number.
  virtual QString GetMakroKuerzel(bool running, int32_t index);
  virtual QString GetMakroBeschreibung(bool running, int32_t index);
  // The number of entries in all; the print job pages by it.
  virtual int32_t GetAnzahlEintraege();

  tErfbgItemEx* EntryPrototype() const { return entryPrototype_.get(); }
  tErfbgMakroItem* MacroPrototype() const { return macroPrototype_.get(); }

  int32_t EntryOffset = 0;  // not stored

 private:
  void CreatePrototypes();
  std::unique_ptr<tErfbgItemEx> entryPrototype_;
  std::unique_ptr<tErfbgMakroItem> macroPrototype_;
};

// The base of the two prototype items: a reference to its sheet.
class tErfbgItem : public tUserClass {
 public:
  // A nil sheet raises "Ungültige Erfaßbogeninstanz.".
  explicit tErfbgItem(tErfassbogen* sheet);
  explicit tErfbgItem(LoadingTag t) : tUserClass(t) {}

  tErfassbogen* Sheet = nullptr;  // not owned
};

class tErfbgItemEx : public tErfbgItem {
 public:
  using tErfbgItem::tErfbgItem;
  uint16_t GetClassID() const override { return kErfbgItemExClassID; }
  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
};

class tErfbgMakroItem : public tErfbgItem {
 public:
  using tErfbgItem::tErfbgItem;
  uint16_t GetClassID() const override { return kErfbgMakroItemClassID; }
  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
};

// The list value of "Einträge" and "Makros": it holds the prototype item (not owned) and the
// path level of the element fields.
class tErfbgListDataValue : public tListDataValue {
 public:
  tErfbgListDataValue() = default;
  explicit tErfbgListDataValue(LoadingTag t) : tListDataValue(t) {}

  // dest is a tStreamable*; answers whether it differed from the held item.
  bool GetDataValue(void* dest) const override;
  // src points to a tStreamable* that must be nil or a tErfbgItem, else "Ungültiger
  // Erfassbogeneintrag.".
  void SetDataValue(const void* src, int32_t level) override;
  void TransferSubData(tFieldPath* path, bool toObject) override;

  tErfbgItem* Item = nullptr;  // not owned
};

class tErfbgListClassField : public tListClassField {
 public:
  using tListClassField::tListClassField;
  std::unique_ptr<tDataValue> CreateDataValue() const override;
};
