#pragma once
// Record-manager operations for the master data: open, close, get, key-only get, insert and
// update on top of BtrvCall. Each keeps the status of its call for BtrvOk and, while the
// report switch is on, shows a failed status at once in an error box with texts by number.

#include <QString>
#include <cstdint>
#include <functional>

// Status of the most recent wrapper call (the engine status, sign-extended).
extern int32_t BtrvLastStatus;
// While true, a non-zero status is shown by ReportBtrvStatus. The master-data readers switch
// it off before look-ups whose failure is expected; nothing here switches it on again.
extern bool BtrvErrorReports;

bool BtrvOk();
// The file name is passed whole and zero-terminated (in the file system's encoding).
void BtrvOpen(void* PosBlock, const QString& FileName, int8_t OpenMode, uint8_t Op);
void BtrvClose(void* PosBlock);
// GetKind 0..8: get equal, next, previous, greater, greater or equal, less, less or equal,
// first, last (operation 5 + GetKind). KeyLen is the size of the key buffer: the engine reads
// and writes the key only within it (status 21 for a key longer than that).
void BtrvGet(void* PosBlock, void* DataBuf, uint16_t& DataLen, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum,
             uint16_t GetKind);
void BtrvGetKeyEqual(void* PosBlock, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum);
void BtrvInsert(void* PosBlock, void* DataBuf, uint16_t DataLen, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum);
void BtrvUpdate(void* PosBlock, void* DataBuf, uint16_t DataLen, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum);

// For a box about a record-manager file that could not be made or used: the file's folder and
// the reason, as far as it is known: the folder does not exist, it is read-only (a create or a
// refused access), the file is not in it (status 12), and the engine's own message of that call
// (a server on which only the owner makes files, a server that cannot be reached, two folders on
// one database, a damaged file). Empty for status 0.
QString BtrvFileReason(const QString& FileName, int32_t Status);

// Builds and shows the error message of a status and the operation that gave it.
void ReportBtrvStatus(int32_t Status, int32_t Op);
// The message ReportBtrvStatus shows.
QString BuildBtrvStatusMessage(int32_t Status, int32_t Op);

// Where the texts by number come from (GetLanguageText unless replaced; an empty function
// restores it), and where the free space of the current drive comes from.
void SetBtrvTextSource(std::function<QString(int)> source);
void SetBtrvFreeSpaceSource(std::function<int64_t()> source);
