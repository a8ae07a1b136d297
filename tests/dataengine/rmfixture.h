#pragma once
// Common set-up of the record-manager tests: a temporary folder, the registry key file in
// it, the scripted presenter and the engine's message emptied, and an engine entry that records
// the operations.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "common/testsupport.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"

class RecordManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::tRegistry::SetStorageFile(dir.filePath("registry.txt"));
    testsupport::presenter().clear();
    platform::recordmanager::SetLastServerMessage({});
    ops.clear();
    SetBtrvEngineEntry([this](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen,
                              int8_t keyNum) {
      ops.push_back(op);
      return CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
    });
    BtrvReset();
    ops.clear();
    BtrvErrorReports = true;
    BtrvLastStatus = 0;
    BufferLimit = kDefaultBufferLimit;
  }
  void TearDown() override {
    platform::recordmanager::SetCommitHook({});
    BtrvReset();
    SetBtrvEngineEntry({});
    SetBtrvTextSource({});
    SetBtrvFreeSpaceSource({});
    BtrvErrorReports = true;
    BufferLimit = kDefaultBufferLimit;
    testsupport::presenter().clear();
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QStringList Shown() const { return testsupport::presenter().texts(); }

  QTemporaryDir dir;
  std::vector<uint16_t> ops;
};
