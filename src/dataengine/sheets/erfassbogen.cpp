/*
 * Presents an "Erfaßbogen" sheet as a data class with read-only fields: two file name texts and
 * two lists, one of entries and one of macros. Each TransferFieldData takes the field number at
 * its path level, hands anything not its own to tUserClass, refuses writes and reads the value
 * from the sheet's getters. For the lists the sheet owns one prototype item per kind. The path's
 * list index tells the item's getters which row to read, so one item serves every row.
 */
#include "dataengine/sheets/erfassbogen.h"

#include <algorithm>

#include "base/text/fileroutines.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"

namespace {

// A read-only, visible value field of the class, captioned with its name.
std::unique_ptr<tClassField> ValueField(uint16_t classID, uint16_t nr, const QString& name,
                                        tDataType type) {
  auto f = MakeStreamable<tClassField>(classID, nr, name, type, 0, true);
  f->SetVisible(true);
  f->SetCaption(name);
  return f;
}

std::unique_ptr<tErfbgListClassField> ListField(uint16_t classID, uint16_t nr, const QString& name,
                                                uint16_t elementClassID) {
  auto f = MakeStreamable<tErfbgListClassField>(classID, nr, name, elementClassID, true);
  f->SetFixedReadOnly(true);
  f->SetVisible(true);
  f->SetCaption(name);
  return f;
}

// The field number at path element level when it belongs to classID; 0 otherwise.
uint16_t OwnFieldNr(tFieldPath* path, int level, uint16_t classID) {
  // A level outside the path gives 0.
  if (!path || level < 0 || level >= path->Count()) return 0;
  const uint32_t id = path->GetFieldID(level);
  return FieldIDClass(id) == classID ? FieldIDNr(id) : 0;
}

// The 1-based list index the path carries (0 when it runs through no list).
int32_t PathIndex(tFieldPath* path) {
  // List indexes are 1-based, so 0 here means the path runs through no list.
  if (!path || !path->InList(false)) return 0;
  return path->GetListIndex();
}

bool TransferText(tDataValue* value, QString text) { return value->TransferData(&text, false); }

// Fills a list value of "Einträge" or "Makros" from the prototype.
void TransferList(tDataValue* value, tErfbgItem* prototype, tFieldPath* path, int level) {
  // The list value is handed the address of the prototype pointer, at one level below the sheet's.
  if (auto* own = dynamic_cast<tErfbgListDataValue*>(value)) {
    tStreamable* item = prototype;
    own->SetDataValue(&item, level + 1);
    own->TransferSubData(path, false);
    return;
  }
  // A list description read from a dictionary file makes a plain list value: fill its
  // element value the same way.
  auto* list = dynamic_cast<tListDataValue*>(value);
  if (!list) return;
  // The element is read one level deeper, at the prototype's fields.
  list->Level = level + 1;
  if (prototype && path && list->ElementValue && PathIndex(path) > 0) {
    prototype->TransferFieldData(path, list->ElementValue.get(), false, level + 1);
    // The qualified call sets the flag through the tDataValue version, not through the list's own
    // override used on the false branch.
    list->tDataValue::SetHasValue(true);
  } else {
    list->SetHasValue(false);
  }
}

}  // namespace

// ------------------------------------------------------------------ tErfassbogen

tErfassbogen::tErfassbogen() { CreatePrototypes(); }

// Loaded sheets get their prototypes as well, so list transfers always find an item.
tErfassbogen::tErfassbogen(LoadingTag t) : tUserClass(t) { CreatePrototypes(); }

tErfassbogen::~tErfassbogen() {
  // The entry prototype is freed first and then the macro prototype. Both point back at this sheet
  // and go before its other members and base.
  entryPrototype_.reset();
  macroPrototype_.reset();
}

void tErfassbogen::CreatePrototypes() {
  entryPrototype_ = MakeStreamable<tErfbgItemEx>(this);
  macroPrototype_ = MakeStreamable<tErfbgMakroItem>(this);
}

QString tErfassbogen::GetClassCaption() const { return QStringLiteral("Erfaßbogen"); }

std::unique_ptr<tClassInfo> tErfassbogen::CreateClassInfo() const {
  auto ci = std::make_unique<tClassInfo>(kErfassbogenClassID, GetClassCaption(), false);
  ci->AddField(ValueField(kErfassbogenClassID, erfbgfield::Dateiname, QStringLiteral("Dateiname"),
                          dtPChar));
  ci->AddField(ValueField(kErfassbogenClassID, erfbgfield::DateinameOhnePfad,
                          QStringLiteral("Dateiname (ohne Pfad)"), dtPChar));
  ci->AddField(ListField(kErfassbogenClassID, erfbgfield::Eintraege, QStringLiteral("Einträge"),
                         kErfbgItemExClassID));
  ci->AddField(ListField(kErfassbogenClassID, erfbgfield::Makros, QStringLiteral("Makros"),
                         kErfbgMakroItemClassID));
  return ci;
}

bool tErfassbogen::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint16_t nr = OwnFieldNr(path, level, kErfassbogenClassID);
  // Numbers outside Dateiname..Makros, including the 0 from a foreign class, and a missing value
  // go to the base class.
  if (nr < erfbgfield::Dateiname || nr > erfbgfield::Makros || !value)
    return tUserClass::TransferFieldData(path, value, toObject, level);
  // Every field is read-only.
  if (toObject) return false;
  switch (nr) {
    case erfbgfield::Dateiname: return TransferText(value, GetDateiname());
    case erfbgfield::DateinameOhnePfad: return TransferText(value, GetDateinameOhnePfad());
    // Both list cases return false even after the list value has been filled.
    case erfbgfield::Eintraege: TransferList(value, entryPrototype_.get(), path, level); return false;
    // Any other number in the range is served from the macro prototype.
    default: TransferList(value, macroPrototype_.get(), path, level); return false;
  }
}

QString tErfassbogen::GetDateiname() { return {}; }

QString tErfassbogen::GetDateinameOhnePfad() { return FileNameWithoutFolder(GetDateiname()); }

QString tErfassbogen::GetCode(int32_t) { return {}; }
QString tErfassbogen::GetText(int32_t) { return {}; }
int32_t tErfassbogen::GetZeitart(int32_t, int32_t) { return 0; }
QString tErfassbogen::GetBemerkung(int32_t) { return {}; }
QString tErfassbogen::GetEFG(int32_t, int32_t) { return {}; }

QString tErfassbogen::GetEFGAlle(int32_t index) {
  QString all;
  // Joins the non-empty EFG codes 1 to 6 for the row. With codes "A", empty and "C" the result is
  // "A | C"; with all empty it is an empty string.
  for (int32_t n = 1; n <= 6; ++n) {
    const QString code = GetEFG(n, index);
    if (code.isEmpty()) continue;
    if (!all.isEmpty()) all += QStringLiteral(" | ");
    all += code;
  }
  return all;
}

QString tErfassbogen::GetMakroKuerzel(bool, int32_t) { return {}; }
QString tErfassbogen::GetMakroBeschreibung(bool, int32_t) { return {}; }
int32_t tErfassbogen::GetAnzahlEintraege() { return 0; }

// ------------------------------------------------------------------ items

tErfbgItem::tErfbgItem(tErfassbogen* sheet) : Sheet(sheet) {
  // A null sheet raises an exception, so every item is created with a sheet.
  if (!sheet)
    throw EDevException(QStringLiteral("Ungültige Erfaßbogeninstanz."),
                        QStringLiteral("tErfbgItem.Create"));
}

QString tErfbgItemEx::GetClassCaption() const { return QStringLiteral("Erfaßbogeneintrag"); }

std::unique_ptr<tClassInfo> tErfbgItemEx::CreateClassInfo() const {
  auto ci = std::make_unique<tClassInfo>(kErfbgItemExClassID, GetClassCaption(), false);
  ci->Added = 0;
  const uint16_t id = kErfbgItemExClassID;
  auto nr = ValueField(id, erfbgfield::Nr, QStringLiteral("Nr"), dtInt32);
  nr->SetShowZero(false);
  ci->AddField(std::move(nr));
  ci->AddField(ValueField(id, erfbgfield::Code, QStringLiteral("Code"), dtPChar));
  ci->AddField(ValueField(id, erfbgfield::Text, QStringLiteral("Text"), dtFliesstext));
  ci->AddField(ValueField(id, erfbgfield::Zeitart, QStringLiteral("Zeitart (Mensch)"), dtZeitart));
  ci->AddField(ValueField(id, erfbgfield::Bemerkung, QStringLiteral("Bemerkung"), dtFliesstext));
  // Six fields numbered EFG1 to EFG1 + 5, captioned "EFG 1" to "EFG 6".
  for (uint16_t n = 1; n <= 6; ++n)
    ci->AddField(ValueField(id, static_cast<uint16_t>(erfbgfield::EFG1 + n - 1),
                            QStringLiteral("EFG %1").arg(n), dtPChar));
  ci->AddField(ValueField(id, erfbgfield::EFGAlle, QStringLiteral("EFG (1-6)"), dtPChar));
  return ci;
}

bool tErfbgItemEx::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint16_t nr = OwnFieldNr(path, level, kErfbgItemExClassID);
  if (nr < erfbgfield::Nr || nr > erfbgfield::EFGAlle || !value || !Sheet)
    return tUserClass::TransferFieldData(path, value, toObject, level);
  if (toObject) return false;
  // The same index reaches every getter, so all fields of one entry row come from one list
  // position.
  const int32_t index = PathIndex(path);
  switch (nr) {
    case erfbgfield::Nr: {
      // The sum is formed in 64 bits and narrowed back to 32; index 3 with EntryOffset 10 gives Nr
      // 13.
      int32_t n = static_cast<int32_t>(static_cast<int64_t>(index) + Sheet->EntryOffset);
      return value->TransferData(&n, false);
    }
    case erfbgfield::Code: return TransferText(value, Sheet->GetCode(index));
    case erfbgfield::Text: return TransferText(value, Sheet->GetText(index));
    case erfbgfield::Zeitart: {
      // The getter's result is narrowed to the one byte the Zeitart value takes.
      uint8_t kind = static_cast<uint8_t>(Sheet->GetZeitart(0, index));
      return value->TransferData(&kind, false);
    }
    case erfbgfield::Bemerkung: return TransferText(value, Sheet->GetBemerkung(index));
    case erfbgfield::EFGAlle: return TransferText(value, Sheet->GetEFGAlle(index));
    // An EFG field maps to its column: EFG1 + 2 asks the sheet for column 3.
    default: return TransferText(value, Sheet->GetEFG(nr - erfbgfield::EFG1 + 1, index));
  }
}

QString tErfbgMakroItem::GetClassCaption() const { return QStringLiteral("Makroeintrag"); }

std::unique_ptr<tClassInfo> tErfbgMakroItem::CreateClassInfo() const {
  auto ci = std::make_unique<tClassInfo>(kErfbgMakroItemClassID, GetClassCaption(), false);
  ci->Added = 0;
  const uint16_t id = kErfbgMakroItemClassID;
  ci->AddField(ValueField(id, erfbgfield::KuerzelLfd, QStringLiteral("Kürzel (fortlaufend)"), dtPChar));
  ci->AddField(ValueField(id, erfbgfield::BeschreibungLfd,
                          QStringLiteral("Beschreibung (fortlaufend)"), dtPChar));
  ci->AddField(ValueField(id, erfbgfield::KuerzelTaste, QStringLiteral("Kürzel (Tastennummer)"), dtPChar));
  ci->AddField(ValueField(id, erfbgfield::BeschreibungTaste,
                          QStringLiteral("Beschreibung (Tastennummer)"), dtPChar));
  return ci;
}

bool tErfbgMakroItem::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject,
                                        int level) {
  const uint16_t nr = OwnFieldNr(path, level, kErfbgMakroItemClassID);
  if (nr < erfbgfield::KuerzelLfd || nr > erfbgfield::BeschreibungTaste || !value || !Sheet)
    return tUserClass::TransferFieldData(path, value, toObject, level);
  // Macro fields are read-only, like the entry fields.
  if (toObject) return false;
  const int32_t index = PathIndex(path);
  switch (nr) {
    // The two "Lfd" fields pass true to the sheet's getters and the two "Taste" fields pass false,
    // each with the same row index.
    case erfbgfield::KuerzelLfd: return TransferText(value, Sheet->GetMakroKuerzel(true, index));
    case erfbgfield::BeschreibungLfd:
      return TransferText(value, Sheet->GetMakroBeschreibung(true, index));
    case erfbgfield::KuerzelTaste: return TransferText(value, Sheet->GetMakroKuerzel(false, index));
    default: return TransferText(value, Sheet->GetMakroBeschreibung(false, index));
  }
}

// ------------------------------------------------------------------ list value and field

bool tErfbgListDataValue::GetDataValue(void* dest) const {
  if (!dest) return false;
  // dest is taken as a pointer to a tStreamable* slot.
  auto& target = *static_cast<tStreamable**>(dest);
  tStreamable* held = Item;
  // The result is true only when the slot actually changed.
  if (target == held) return false;
  target = held;
  return true;
}

void tErfbgListDataValue::SetDataValue(const void* src, int32_t level) {
  // A null src, or a null pointer in it, clears Item; any non-null object that is not a tErfbgItem
  // raises an exception.
  tStreamable* obj = src ? *static_cast<tStreamable* const*>(src) : nullptr;
  auto* item = dynamic_cast<tErfbgItem*>(obj);
  if (obj && !item)
    throw EDevException(QStringLiteral("Ungültiger Erfassbogeneintrag."),
                        QStringLiteral("tErfbgListDataValue.SetDataValue"));
  Item = item;
  Level = level;
}

void tErfbgListDataValue::TransferSubData(tFieldPath* path, bool toObject) {
  // A transfer needs an item, a path, an element value and a list index above 0. Otherwise the
  // value is marked as holding nothing.
  if (Item && path && ElementValue && PathIndex(path) > 0) {
    Item->TransferFieldData(path, ElementValue.get(), toObject, Level);
    tDataValue::SetHasValue(true);
    return;
  }
  SetHasValue(false);
}

std::unique_ptr<tDataValue> tErfbgListClassField::CreateDataValue() const {
  return MakeStreamable<tErfbgListDataValue>();
}
