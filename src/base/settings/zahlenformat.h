#pragma once
// The named number formats of the application (section Zahlenformat of its settings file):
// a name and an integer each, with the two built-in formats for the total number of digits
// and of decimals.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "base/collections/collection.h"

class tZahlenFormat : public tStreamable {
 public:
  explicit tZahlenFormat(const QString& name = QString(), int32_t value = 6) : Name(name), Value(value) {}
  QString Name;
  int32_t Value = 6;
};

class tZahlenFormatCollection : public tCollection {
 public:
  // Holds "Globale_Anzahl_Stellen" 12 and "Globale_Anzahl_Nk" 3, in this order.
  tZahlenFormatCollection();
  void AddDefaults();
  // Linear search; names compared after German upper-casing. Index -1 when not found.
  bool Search(const QString& name, int& index) const;
  // The found entry gets the value; an unknown name gets a new entry.
  void SetFormat(const QString& name, int32_t value);
  tZahlenFormat* GetFormat(int index) const;
  // The lines name=value of a section in order; a line whose value is no integer is
  // ignored (the format keeps its value). A nil list does nothing.
  void LoadFromList(const QStringList* lines);
};

// The platform's integer conversion of settings values: decimal, or hexadecimal after "$"
// or "0x"; blanks around it allowed. False when the text is none.
bool IniStrToInt(const QString& text, int32_t& value);
