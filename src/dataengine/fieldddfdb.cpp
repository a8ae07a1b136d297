/*
 * Field definitions come from the definition file. A missing file raises an import-ending error
 * and is not created. A field's definition is read using its number as the key.
 */
#include "dataengine/fieldddfdb.h"

#include <cstring>

void tFieldDDFDb::CreateFile() {
  // The name without surrounding blanks and control characters.
  throw Exception(QStringLiteral("Die Datei ") + FileName.trimmed() + QStringLiteral(" wurde nicht gefunden.") +
                  QStringLiteral("Datenimport wird abgebrochen."));
}

void tFieldDDFDb::ReadFieldDef(uint16_t FieldNo) {
  // The whole key buffer is cleared so that only the first two bytes carry the field number and
  // the rest of the 4-byte key stays zero.
  std::memset(KeyBuffer.data(), 0, KeyBuffer.size());
  std::memcpy(KeyBuffer.data(), &FieldNo, 2);
  uint16_t len = RecordLength;
  Execute(5, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  // Status 0 and 22 keep what was read. Any other status zeroes the buffer, limited to the smaller
  // of the returned length and the buffer size.
  if (Status != 0 && Status != 22) std::memset(RecordBuffer.data(), 0, std::min<size_t>(len, RecordBuffer.size()));
}
