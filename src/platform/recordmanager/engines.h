#pragma once
// The two engines behind the record-manager call and what decides between them. A file opened
// or created below a folder that the settings point at a server is kept on that server
// (serverengine.cpp); every other file is a SQLite file (sqlitestore.cpp). The call itself
// (enginedispatch.cpp) sends each operation to the engine that holds the position block;
// transactions, reset and stop go to both.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::recordmanager {

// The embedded engine: every file a SQLite database at its name.
int16_t SqliteEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                         uint8_t keyLen, int8_t keyNum);
bool SqliteIsRecordManagerFile(const std::filesystem::path& path);

// The server engine: files kept in a PostgreSQL database.
int16_t ServerEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                         uint8_t keyLen, int8_t keyNum);
// Whether the position block holds a file of the server engine.
bool ServerEngineHolds(const void* posBlock);
// Whether a server holds a record-manager file at that (mapped) name.
bool ServerIsRecordManagerFile(const std::string& name);
// Writes the local marker of every file on the configured servers (see serverengine.cpp).
void WriteServerFileMarkers();

}  // namespace platform::recordmanager
