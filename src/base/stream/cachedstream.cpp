/*
 * Implements a stream that holds a whole file in memory, and a write-only writer that produces the
 * same framed file format through a fixed buffer. tCachedStream opens the file in its constructor
 * and loads it through LoadFile, which strips and verifies a recognised frame. Reads and writes
 * then go to memory, and Close writes the memory back through a SafeFile, framed when Checksum is
 * set. tFramedFileWriter writes the marker, data and trailer in sequence, adding each spilled
 * buffer's checksum to Sum. In both, the old file is replaced only by a final Commit; on failure
 * the temporary file is discarded.
 */
#include "base/stream/cachedstream.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/safefile.h"

namespace frame = cachedstreamframe;

namespace {

// `writtenWhole`: the file's contents reach it only as one whole write (through a SafeFile).
std::unique_ptr<tTVFileStream> OpenFile(const QString& fileName, uint16_t mode, bool writtenWhole) {
  // Taken before opening, because opening in create mode would make the file exist.
  const QFileInfo info(fileName);
  // The old contents stay whole until the write-back replaces the file in one step.
  if (mode == tTVFileStream::ModeCreate && info.exists() && !info.isDir())
    return std::make_unique<tTVFileStream>(fileName, tTVFileStream::ModeReadWrite);
  // A dangling symbolic link is not a new name (exists() is false but isSymLink() is true), so it
  // is never unlinked below.
  const bool newName = mode == tTVFileStream::ModeCreate && !info.exists() && !info.isSymLink();
  auto stream = std::make_unique<tTVFileStream>(fileName, mode);
  // A new name: the opening only shows that the file can be made there. The file itself
  // appears when its contents are written whole, so a failed write leaves no empty file.
  if (writtenWhole && newName && stream->GetStatus() == 0) ::unlink(QFile::encodeName(fileName).constData());
  return stream;
}

}  // namespace

tCachedStream::tCachedStream(const QString& fileName, uint16_t mode, bool checksum,
                             bool writeBack)
    : Mode(mode), Checksum(checksum ? 1 : 0), WriteBack(writeBack ? 1 : 0), fileName_(fileName) {
  // Cleared so that systemError_ holds only the error of this opening; an opening that fails
  // without setting errno leaves 0, meaning none known.
  errno = 0;
  FileStream = OpenFile(fileName, mode, writeBack);
  const bool opened = FileStream->GetStatus() == 0;
  if (!opened) systemError_ = errno;
  const int64_t fileSize = opened ? FileStream->GetSize() : 0;
  // A new, unopened or oversized file starts with 64 KiB. Otherwise the capacity is the file size,
  // e.g. 1000 for a 1000-byte file, so loading needs no growth.
  if (mode == tTVFileStream::ModeCreate || !opened || fileSize > INT32_MAX - GrowthStep)
    SetCapacity(65536);
  else
    SetCapacity(static_cast<int32_t>(fileSize));
  // Contents are loaded only for an opened file whose mode is neither create nor has bit 0 set;
  // otherwise memory starts empty.
  if (opened && mode != tTVFileStream::ModeCreate && (mode & 1) == 0) LoadFile();
  // Reading always starts at the beginning, whatever loading did to the position.
  Position = 0;
}

tCachedStream::~tCachedStream() { Close(); }

int16_t tCachedStream::GetStatus() const {
  // Own status comes first, so a checksum error -10 shows even while the file stream reports 0.
  if (Status != 0) return Status;
  return FileStream ? FileStream->GetStatus() : 0;
}

int32_t tCachedStream::Read(void* buffer, int32_t count) {
  const int32_t got = tTVMemoryStream::Read(buffer, count);
  // A zero-length read never sets an error, and an existing error is not overwritten.
  if (count > 0 && got < count && Status == 0) SetError(streamstatus::ReadError, streaminfo::EndOfData);
  return got;
}

bool tCachedStream::ModeWrites() const {
  // Any writing mode is one with either of the two low mode bits set.
  return Mode == tTVFileStream::ModeCreate || (Mode & 3) != 0;
}

namespace {

void PutLE64(uint8_t* out, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  // Least significant byte first: 0x0102 becomes 02 01 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

int64_t GetLE64(const uint8_t* in) {
  uint64_t u = 0;
  // Walks from byte 7 down so that byte 0 lands lowest, the mirror of PutLE64.
  for (int i = 7; i >= 0; --i) u = (u << 8) | in[i];
  return static_cast<int64_t>(u);
}

}  // namespace

void tCachedStream::LoadFile() {
  if (!FileStream || FileStream->GetStatus() != 0) return;
  const int64_t fileSize = FileStream->GetSize();
  // An empty file leaves memory empty and the status 0.
  if (fileSize == 0) return;
  if (fileSize > INT32_MAX - GrowthStep) {
    // More than a memory stream can hold: not one of our files.
    Status = streamstatus::ReadError;
    return;
  }
  int frameSize = 0;
  uint16_t ignore = 0;
  // Shorter files are never checked for a marker, so they are loaded plain, with any marker bytes
  // included in the contents.
  if (fileSize >= frame::kMinFramedSize) {
    uint8_t head[8] = {};
    FileStream->Seek(0, 0);
    FileStream->Read(head, 8);
    if (std::memcmp(head, frame::kExtChecksumMarker.data(), 8) == 0) {
      ignore = FileStream->ReadU16();
      frameSize = frame::kExtFrameSize;
    } else if (std::memcmp(head, frame::kChecksumMarker.data(), 8) == 0) {
      frameSize = frame::kFrameSize;
    }
  }
  // Without a recognised marker the first 8 bytes belong to the contents, hence the seek back to
  // 0.
  if (frameSize == 0) {
    FileStream->Seek(0, 0);
    SetCapacity(static_cast<int32_t>(fileSize));
    Size = FileStream->Read(Memory(), static_cast<int32_t>(fileSize));
    return;
  }
  // The contents lie between the frame parts: a 1000-byte file with the plain marker holds 1000 -
  // 32 = 968 data bytes.
  const auto dataSize = static_cast<int32_t>(fileSize - frameSize);
  SetCapacity(dataSize);
  Size = FileStream->Read(Memory(), dataSize);
  uint8_t raw[frame::kTrailerSize] = {};
  FileStream->Read(raw, frame::kTrailerSize);
  // Only the file stream carries this error; the own Status stays 0, and GetStatus still reports
  // it.
  if (FileStream->GetStatus() != 0) return;  // a short read: status -3 of the file stream
  const tTrailer trailer = {GetLE64(raw), GetLE64(raw + 8), GetLE64(raw + 16)};
  // The checksum is computed over Size before the ignored count is taken off, so the ignored tail
  // is covered by the checksum.
  Status = CheckTrailer(trailer);
  if (ignore > Size) {
    // The count reaches before the data: the frame is damaged.
    Status = streamstatus::ChecksumError;
    return;
  }
  // The ignored bytes drop off the end of the contents; a later write-back writes only the plain
  // marker and the remaining Size bytes, without them or the count.
  Size -= ignore;
}

int64_t tCachedStream::CalcChecksum(const uint8_t* data, int64_t size) {
  uint64_t sum = 0;  // unsigned arithmetic wraps like the 64-bit signed sum
  int64_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const uint32_t w = static_cast<uint32_t>(data[i]) | (static_cast<uint32_t>(data[i + 1]) << 8) |
                       (static_cast<uint32_t>(data[i + 2]) << 16) |
                       (static_cast<uint32_t>(data[i + 3]) << 24);
    // Each word is sign-extended: bytes FF FF FF FF add -1, bytes 01 00 00 00 add 1.
    sum += static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(w)));
  }
  // Tail bytes are added unsigned: with 5 bytes 01 00 00 00 FF the sum is 1 + 255 = 256.
  for (; i < size; ++i) sum += data[i];
  return static_cast<int64_t>(sum);
}

int64_t tCachedStream::CalcChecksum() const { return CalcChecksum(Memory(), Size); }

tCachedStream::tTrailer tCachedStream::BuildTrailer() const {
  return {CalcChecksum(), static_cast<int64_t>(CheckValue1()), static_cast<int64_t>(CheckValue2())};
}

int16_t tCachedStream::CheckTrailer(const tTrailer& trailer) const {
  // The whole trailer is compared, so wrong check values give -10 just as a wrong sum does.
  return trailer == BuildTrailer() ? streamstatus::Ok : streamstatus::ChecksumError;
}

namespace {

bool WriteTrailer(platform::SafeFile& out, const tCachedStream::tTrailer& t) {
  uint8_t raw[frame::kTrailerSize];
  for (int i = 0; i < 3; ++i) PutLE64(raw + 8 * i, t[i]);
  return out.Write(raw, frame::kTrailerSize);
}

}  // namespace

void tCachedStream::Flush() {
  if (!FileStream || GetStatus() != 0) return;
  // The whole file is replaced in one step: a failed write or flush leaves the old one whole.
  platform::SafeFile out(fileName_);
  bool ok = out.Open();
  // Only the plain marker is written, even for contents that were loaded from an extended frame.
  if (ok && Checksum) ok = out.Write(frame::kChecksumMarker.data(), 8);
  if (ok && Size > 0) ok = out.Write(Memory(), Size);
  if (ok && Checksum) ok = WriteTrailer(out, BuildTrailer());
  if (ok) ok = out.Commit();
  if (!ok) {
    // The SafeFile's error is taken before Discard.
    systemError_ = out.Error();
    out.Discard();
    // Set on the file stream, so GetStatus reports -4 while the own Status stays 0.
    FileStream->Status = streamstatus::WriteError;
  }
}

int16_t tCachedStream::Close() {
  // The closed_ flag makes a second call (e.g. the destructor after an explicit Close) only report
  // the status.
  if (closed_) return GetStatus();
  closed_ = true;
  // The write-back goes through its own SafeFile before the file stream is closed; the file stream
  // only supplies the status.
  if (WriteBack && ModeWrites()) Flush();
  const int16_t status = GetStatus();
  if (FileStream) FileStream->CloseFile();
  return status;
}

// ------------------------------------------------------------------ tFramedFileWriter

namespace {
// The buffer's size, a whole number of the checksum's 4-byte words: each full buffer is summed
// on its own and the sums add up to the sum of the whole data.
constexpr int32_t kWriterBuffer = 1 << 18;
}  // namespace

tFramedFileWriter::tFramedFileWriter(const QString& fileName)
    : FileStream(OpenFile(fileName, tTVFileStream::ModeCreate, true)) {
  // Without an opened file there is no Out and no Buffer: Write returns 0, and Close commits
  // nothing.
  if (FileStream->GetStatus() != 0) return;
  Out = std::make_unique<platform::SafeFile>(fileName);
  // If the temporary file fails, Buffer stays null, so later writes are dropped and Close discards
  // the temporary file.
  if (!Out->Open() || !Out->Write(frame::kChecksumMarker.data(), 8)) {
    FileStream->Status = streamstatus::WriteError;
    return;
  }
  Buffer = std::make_unique<uint8_t[]>(kWriterBuffer);
}

tFramedFileWriter::~tFramedFileWriter() {
  if (!closed_ && Out) Out->Discard();
}

int16_t tFramedFileWriter::GetStatus() const {
  if (Status != 0) return Status;
  return FileStream->GetStatus();
}

int32_t tFramedFileWriter::Read(void*, int32_t count) {
  // Only the first error is kept.
  if (count > 0 && Status == 0) Status = streamstatus::ReadError;
  return 0;
}

bool tFramedFileWriter::Spill() {
  if (Used == 0) return true;
  // The buffer's sum is added before it is written. Since kWriterBuffer is a whole number of
  // 4-byte words, only the final partial spill can end with loose bytes, matching CalcChecksum
  // over all data.
  Sum += static_cast<uint64_t>(tCachedStream::CalcChecksum(Buffer.get(), Used));
  const bool ok = Out->Write(Buffer.get(), Used);
  // Reset even after a failed write; the -4 status then keeps Close from committing.
  Used = 0;
  if (!ok) FileStream->Status = streamstatus::WriteError;
  return ok;
}

int32_t tFramedFileWriter::Write(const void* buffer, int32_t count) {
  if (count <= 0 || closed_ || !Buffer) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    // Copies only what fits: with Used 262000 and count 1000, 144 bytes fill the buffer, it
    // spills, and the other 856 follow.
    const int32_t n = std::min(count - done, kWriterBuffer - Used);
    std::memcpy(Buffer.get() + Used, p + done, static_cast<size_t>(n));
    Used += n;
    done += n;
    // A failed spill is recorded in the status; copying continues but the result is never
    // committed.
    if (Used == kWriterBuffer) Spill();
  }
  // Counts accepted bytes, including those still buffered.
  Position += done;
  return done;
}

int64_t tFramedFileWriter::Seek(int64_t offset, int origin) {
  // All data lies before Position, so only a relative or end move by 0, or an absolute move to
  // Position itself, leaves the position where it is.
  const bool stays = (origin == 1 || origin == 2) ? offset == 0 : offset == Position;
  if (!stays && Status == 0) Status = streamstatus::WriteError;
  return Position;
}

int16_t tFramedFileWriter::Close() {
  if (closed_) return GetStatus();
  closed_ = true;
  if (Out) {
    // An earlier error skips the last spill through short-circuiting.
    bool ok = GetStatus() == 0 && Spill();
    if (ok)
      ok = WriteTrailer(*Out, {static_cast<int64_t>(Sum), static_cast<int64_t>(frame::kCheckValue1),
                               static_cast<int64_t>(frame::kCheckValue2)});
    if (ok) ok = Out->Commit();
    if (!ok) {
      Out->Discard();
      // An earlier error is kept as the status rather than replaced by -4.
      if (GetStatus() == 0) FileStream->Status = streamstatus::WriteError;
    }
  }
  // Together with closed_, makes later Write calls return 0.
  Buffer.reset();
  const int16_t status = GetStatus();
  FileStream->CloseFile();
  return status;
}
