#pragma once
// The stream through which the system reads and writes its own files: the whole file is read
// into memory when the stream is created, all reading and writing happens in memory, and in
// the write modes the memory is written back to the file when the stream is closed.
//
// Optionally the file carries an integrity frame: an 8-byte marker before the data and a
// 24-byte trailer after it {64-bit additive checksum of the data, two fixed check values}.
// A mismatch gives status -10. A file is written plain or with the checksum marker; the
// extended marker (followed by a 16-bit count of trailing data bytes that the checksum
// covers but that do not belong to the contents) is only read.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>

#include "base/stream/tvstream.h"

namespace platform {
class SafeFile;
}

// The constants of the integrity frame. They are part of the file format: never change them.
namespace cachedstreamframe {
inline constexpr std::array<uint8_t, 8> kChecksumMarker = {'T', 'V', 'C', 'S', 'U', 'M', 0x1A, 0x01};
inline constexpr std::array<uint8_t, 8> kExtChecksumMarker = {'T', 'V', 'C', 'S', 'U', 'M', 0x1A, 0x02};
inline constexpr uint64_t kCheckValue1 = 0x54414C5537314356ULL;  // "VC17ULAT" in the file
inline constexpr uint64_t kCheckValue2 = 0xC3A5D2E1F0B49687ULL;
inline constexpr int kTrailerSize = 24;
inline constexpr int kFrameSize = 8 + kTrailerSize;          // checksum marker
inline constexpr int kExtFrameSize = 8 + 2 + kTrailerSize;   // extended marker and count
inline constexpr int kMinFramedSize = 35;                    // shorter files are read plain
}  // namespace cachedstreamframe

class tCachedStream : public tTVMemoryStream {
 public:
  using tTrailer = std::array<int64_t, 3>;

  // Opens the file (mode as for tTVFileStream; $FFFF creates it) and, unless the mode is
  // create or write-only, reads it into memory. Position 0 afterwards. With write-back, a file
  // created under a new name appears only when the write-back succeeds.
  tCachedStream(const QString& fileName, uint16_t mode, bool checksum, bool writeBack);
  // Closes the stream as Close does; a failure there is lost: call Close to see it.
  ~tCachedStream() override;

  // Own status when not 0 (-10 checksum, -3 short read, -5 ...), else the file stream's.
  int16_t GetStatus() const override;
  // The system's error number of a failed opening or write-back (0: none, or none known).
  int SystemError() const { return systemError_; }
  // A read that gets fewer bytes than asked for sets status -3, as on a file.
  int32_t Read(void* buffer, int32_t count) override;

  // Writes the memory back to the file (through a temporary file in the same folder and a
  // rename). Writes nothing while the status is not 0, so that damaged or half-read
  // contents never replace the file; a failed write sets status -4 on the file stream.
  void Flush();
  // Writes back when WriteBack is set and the mode allows writing, then closes the file.
  // Answers the status: 0 when everything, write-back included, succeeded.
  int16_t Close();

  // Signed 64-bit sum of the little-endian 32-bit words (sign-extended) plus the remaining
  // bytes (unsigned); wraps around.
  static int64_t CalcChecksum(const uint8_t* data, int64_t size);
  int64_t CalcChecksum() const;
  static uint64_t CheckValue1() { return cachedstreamframe::kCheckValue1; }
  static uint64_t CheckValue2() { return cachedstreamframe::kCheckValue2; }
  tTrailer BuildTrailer() const;
  // 0 when the trailer matches the memory contents, else -10.
  int16_t CheckTrailer(const tTrailer& trailer) const;

  std::unique_ptr<tTVFileStream> FileStream;
  uint16_t Mode = 0;
  uint8_t Checksum = 0;
  uint8_t WriteBack = 0;

 protected:
  void LoadFile();

 private:
  bool ModeWrites() const;
  QString fileName_;
  int systemError_ = 0;
  bool closed_ = false;
};

// Writes a file as a tCachedStream in create mode with the checksum frame and write-back
// writes it (the same bytes, the same checks when it is opened and closed), but straight
// through a buffer of its own instead of with the whole contents in memory: for large files
// that are only written. The new contents go to a temporary file that replaces the old one on
// Close. Nothing can be read, and the position can be asked (Seek(0, 1) or Seek(0, 2)) but
// not moved (a move sets status -4).
class tFramedFileWriter : public tTVStream {
 public:
  explicit tFramedFileWriter(const QString& fileName);
  // Without Close (a store cut short by an exception) the old file stays as it was.
  ~tFramedFileWriter() override;
  tFramedFileWriter(const tFramedFileWriter&) = delete;
  tFramedFileWriter& operator=(const tFramedFileWriter&) = delete;

  // Own status when not 0, else the file stream's.
  int16_t GetStatus() const override;
  int32_t Read(void* buffer, int32_t count) override;  // reads nothing; status -3
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  // Writes the rest of the data and the trailer and replaces the file, unless the status is
  // not 0: the old file then stays as it was. Answers the status, 0 when all succeeded.
  int16_t Close();

 private:
  bool Spill();

  std::unique_ptr<tTVFileStream> FileStream;
  std::unique_ptr<platform::SafeFile> Out;
  std::unique_ptr<uint8_t[]> Buffer;
  int32_t Used = 0;
  int64_t Position = 0;
  uint64_t Sum = 0;  // checksum of the data written out so far
  bool closed_ = false;
};
