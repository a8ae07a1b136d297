#pragma once
// The class registry: maps each stored 16-bit class id to the routine that creates an
// object of that class from a stream. Kept in ascending unsigned id order, searched with a
// one-entry cache. Filled by one registration function per folder at start-up.
#include <cstdint>
#include <memory>
#include <vector>

class tStreamable;
class tTVStream;

// Given a stream, returns a new object that has read its data; given none, a new empty object.
using tStreamLoadFn = std::unique_ptr<tStreamable> (*)(tTVStream*);

struct tStreamRegistration {
  uint16_t ClassID = 0;
  tStreamLoadFn Load = nullptr;
};

void RegisterStreamClass(const tStreamRegistration& rec);      // raises ERegisterClass on a double id
bool UnregisterStreamClass(uint16_t classId, tStreamRegistration* removed = nullptr);
void ReRegisterStreamClass(const tStreamRegistration& rec);
const tStreamRegistration* FindStreamClass(uint16_t classId, bool exact);

// For tests: the record the look-up cache points at (nullptr when clear), all records, and
// a way back to an empty registry.
const tStreamRegistration* StreamRegistryCache();
std::vector<tStreamRegistration> StreamRegistryEntries();
void ClearStreamRegistry();
