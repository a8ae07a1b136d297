#pragma once
// Access to the record manager: the one call every record-manager operation of the program
// goes through, the engine-wide operations (reset, stop, version), the check and repair of
// the engine's settings in the registry at start, and the usable record-buffer size that the
// object database uses to cut large records into pieces.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>

// The record-manager call. DataLen is widened to 32 bits for the engine and the low 16 bits
// of the returned length are written back. KeyLen is the size of the key buffer the caller
// holds (0 without one): the engine reads and writes a key only within it and answers 21 for a
// key longer than that. Never raises; the caller tests the status.
int16_t BtrvCall(uint16_t Op, void* PosBlock, void* DataBuf, uint16_t& DataLen, void* KeyBuf, uint8_t KeyLen,
                 int8_t KeyNum);
// The key length of an open or create, whose key buffer holds the zero-terminated file name (the
// engine reads the whole name).
inline uint8_t NameKeyLength(const QByteArray& Name) {
  return static_cast<uint8_t>(std::min<qsizetype>(Name.size() + 1, 255));
}

// Operation 28 with no file: releases every file and lock of this program. Status ignored.
void BtrvReset();
// BtrvReset, then operation 25. Statuses ignored.
void BtrvStop();
// The engine's version as text, "BTRIEVE /S  Version 1.00" or "BTRIEVE  Version X.XX".
void BtrvVersion(QString& Text);
// Makes the engine write its settings key (an open of a file that does not exist).
void CreateBtrvKey();
// Checks and repairs the engine settings in the registry, sets the usable buffer size and
// asks the engine for its version.
void StartBtrieve();

// Unit shutdown: BtrvReset and BtrvStop, whether or not the engine was started.
void DoneRecordManagerAccess();

// The usable buffer size: the largest record part the object database writes or reads in
// one operation. 16000 until StartBtrieve sets it.
extern int32_t BufferLimit;
inline constexpr int32_t kDefaultBufferLimit = 16000;

// The settings key and the values StartBtrieve checks.
extern const QString kBtrvSettingsKey;

// The engine entry behind BtrvCall; tests wrap it to see the calls. An empty function
// restores the program's own engine.
using tBtrvEngineEntry = std::function<int16_t(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen,
                                               void* keyBuf, uint8_t keyLen, int8_t keyNum)>;
void SetBtrvEngineEntry(tBtrvEngineEntry entry);
// Calls the program's own engine directly (for wrappers installed by tests).
int16_t CallOwnEngine(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                      uint8_t keyLen, int8_t keyNum);
