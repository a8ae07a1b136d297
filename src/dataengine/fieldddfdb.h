#pragma once
// The field-definition file FELDDEF.DDF of version-6.0 data: records of 60 bytes under one
// 4-byte key. A missing file ends the import instead of being created.
#include "dataengine/btrievedatei.h"

class tFieldDDFDb : public tBtrieveDatei {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override { return KeyNo == 0 ? 4 : 0; }
  uint16_t GetRecordLength() const override { return 60; }
  void CreateFile() override;
  // Reads the definition of field FieldNo into the record buffer; a failed read leaves the
  // buffer zero-filled.
  void ReadFieldDef(uint16_t FieldNo);

 protected:
  friend class tBtrieveDatei;
  tFieldDDFDb(const QString& fileName, int8_t openMode) : tBtrieveDatei(fileName, openMode) {}
};
