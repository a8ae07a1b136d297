#pragma once
// Whole-file writes of object-stream files: the content is written to a memory stream first,
// then to a temporary file in the same folder that is renamed over the old file. A failed
// write leaves the old file whole.
#include <QString>
#include <cstdint>
#include <functional>

class tTVStream;

// Runs `write` on a stream and, when the stream's status is 0 afterwards, replaces the file
// by what was written. Returns the stream's status, or -4 (write error) when the file could
// not be written or renamed.
int16_t SaveStreamFile(const QString& fileName, const std::function<void(tTVStream&)>& write);
