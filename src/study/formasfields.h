#pragma once
// Small helpers shared by the form-view classes (free cover sheet and its rows): adding a
// field description and moving a held value through a typed value.
#include <QString>
#include <cstdint>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"

namespace formasfields {

// A value field of the class, read-only unless said otherwise.
inline void Add(tClassInfo& ci, uint16_t classID, uint16_t nr, const char* name, tDataType type, uint16_t length,
                bool readOnly = true) {
  ci.AddField(MakeStreamable<tClassField>(classID, nr, QString::fromUtf8(name), type, length, readOnly));
}

// Moves a held number or flag in the given direction; true when the object's value changed.
template <class T>
bool Move(tDataValue* value, T& field, bool toObject) {
  return value->TransferData(&field, toObject);
}

// A held short string; what is written is cut to 255 characters.
inline bool Move(tDataValue* value, QString& field, bool toObject) {
  if (!toObject) return value->TransferData(&field, false);
  QString text = field;
  value->TransferData(&text, true);
  text = text.left(255);
  if (text == field) return false;
  field = text;
  return true;
}

// A long text that forms only read: the value receives it; writing changes nothing.
inline bool ReadOnlyText(tDataValue* value, const QString& field, bool toObject) {
  if (toObject) return false;
  QString text = field;
  value->TransferData(&text, false);
  return false;
}

}  // namespace formasfields
