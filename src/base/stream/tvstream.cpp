/*
 * Reads and writes stored values over three kinds of stream: a file on a POSIX descriptor, a
 * growable memory block, and a size stream that only counts bytes written. Numbers are
 * little-endian, built byte by byte. Texts become Windows code-page bytes, short strings also DOS
 * bytes under ConvertOem, and a text whose bytes would not read back the same raises a write
 * error. Once Status is set, Put, Get, the short- and long-string routines and the file stream's
 * Read and Write return at once, so a caller can handle a whole object and check Status once.
 */
#include "base/stream/tvstream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/settings/tracelog.h"
#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"
#include "base/stream/streamregistry.h"
#include "platform/hooks.h"

// Extended values are the first 10 bytes of a long double, which is the stored format only when
// long double is the 80-bit extended type.
static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended type");

// ---------------------------------------------------------------- tTVStream

tTVStream::tTVStream() = default;
tTVStream::~tTVStream() = default;

namespace {
// Reads up to this size allocate their buffer at once; larger ones are checked against the
// bytes the stream still holds.
constexpr int32_t kLargeRead = 65536;
}  // namespace

int64_t tTVStream::GetSize() {
  // Seek origins are 0 from the start, 1 from the current position and 2 from the end; the
  // position is restored after reading the end.
  const int64_t pos = Seek(0, 1);
  const int64_t size = Seek(0, 2);
  Seek(pos, 0);
  return size;
}

namespace {
std::function<void(const QString&)>& errorReporter() {
  static std::function<void(const QString&)> reporter;
  return reporter;
}
// Counts nested scopes; while any is open, errors go to the log instead of the reporter.
int gErrorsToLog = 0;  // open tStreamErrorsToLog scopes (main thread only)

void reportStreamError(const QString& message) {
  if (gErrorsToLog > 0)
    WriteLog(message, tracelog::kPlain, true);
  else if (errorReporter())
    errorReporter()(message);
}
}  // namespace

tStreamErrorsToLog::tStreamErrorsToLog() { ++gErrorsToLog; }
tStreamErrorsToLog::~tStreamErrorsToLog() { --gErrorsToLog; }

void SetStreamErrorReporter(std::function<void(const QString&)> reporter) {
  platform::noteHook("SetStreamErrorReporter", static_cast<bool>(reporter));
  errorReporter() = std::move(reporter);
}

void tTVStream::SetError(int16_t status, uint16_t info) {
  Status = status;
  ErrorInfo = info;
}

void tTVStream::SetWrongObject(const tStreamable& obj) {
  // Only when no error is pending; ErrorInfo then carries the class id of the object that did not
  // fit.
  if (GetStatus() == 0) SetError(streamstatus::ReadError, obj.GetClassID());
}

void tTVStream::Put(const tStreamable* obj) {
  if (GetStatus() != 0) return;
  // A nil object is written as class id 0, which Get reads back as nullptr.
  WriteU16(obj ? obj->GetClassID() : 0);
  if (obj) obj->Store(*this);
}

std::unique_ptr<tStreamable> tTVStream::Get() {
  if (GetStatus() != 0) return nullptr;
  const uint16_t id = ReadU16();
  // A stream that could not deliver the id (a cached file cut short) keeps its read error.
  if (id == 0 || GetStatus() != 0) return nullptr;
  // Sets UnregisteredClass and reports the id; GetObjectByID repeats the check for callers that
  // reach it directly.
  if (FindStreamClass(id, true) == nullptr) {
    Status = streamstatus::UnregisteredClass;
    reportStreamError(QStringLiteral("Get mit nicht registriertem Object (ID:%1)!").arg(id));
    return nullptr;
  }
  return GetObjectByID(id);
}

std::unique_ptr<tStreamable> tTVStream::GetObjectByID(uint16_t classId) {
  const tStreamRegistration* reg = FindStreamClass(classId, true);
  if (!reg) {
    Status = streamstatus::UnregisteredClass;
    return nullptr;
  }
  // The load routine reads the object's fields from this stream; any failure stays in Status for
  // the caller.
  return reg->Load(this);
}

QByteArray tTVStream::ReadStrBytes() {
  if (GetStatus() != 0) return {};
  // One length byte, so a short string holds at most 255 bytes.
  const uint8_t len = ReadU8();
  if (len == 0) return {};
  QByteArray s = ReadBytes(len);
  // Checked only while no error is pending, so an earlier end-of-data error is not replaced.
  if (RefuseZeroBytesInText && s.contains('\0') && GetStatus() == 0) {
    SetError(streamstatus::ReadError, streaminfo::ZeroBytesInText);
    return {};
  }
  // Under ConvertOem the stored bytes are DOS bytes and are turned into Windows bytes here.
  if (ConvertOem) ConvertOemAnsi(s, 0);
  return s;
}

namespace {
// The DOS bytes of Windows bytes that come back exactly, or false. A byte whose table entry
// reads back as another character takes the DOS byte that reads back as it, where there is one
// (a text read from a DOS byte can always be written again).
bool ansiToOemExact(const QByteArray& ansi, QByteArray& oem) {
  oem = AnsiToOemCopy(ansi);
  for (qsizetype i = 0; i < ansi.size(); ++i) {
    const auto a = static_cast<uint8_t>(ansi[i]);
    // Bytes below 128 are kept as they are. A converted byte that reads back as the original
    // Windows byte is also kept.
    if (a < 128 || OemToAnsiByte(static_cast<uint8_t>(oem[i])) == a) continue;
    int found = 0;
    // Otherwise the first DOS byte from 128 up that reads back as the Windows byte is taken; none
    // means the text cannot be stored.
    for (int b = 128; b < 256 && found == 0; ++b)
      if (OemToAnsiByte(static_cast<uint8_t>(b)) == a) found = b;
    if (found == 0) return false;
    oem[i] = static_cast<char>(found);
  }
  return true;
}

uint16_t shortStrBytesProblem(const QByteArray& ansi, bool convertOem, QByteArray* stored) {
  // The length is checked on Windows bytes before conversion; conversion is byte for byte, so 256
  // bytes fail either way.
  if (ansi.size() > 255) return streaminfo::ShortStrTooLong;
  QByteArray oem = ansi;
  if (convertOem && !ansiToOemExact(ansi, oem)) return streaminfo::TextNotStorable;
  if (stored) *stored = oem;
  return 0;
}

// The Windows bytes of a text that come back exactly, or false.
bool unicodeToAnsiExact(const QString& text, QByteArray& ansi) {
  ansi = UnicodeToAnsi(text);
  // A character outside the code page does not survive the round trip, so the texts differ.
  return AnsiToUnicode(ansi) == text;
}

// The Windows bytes of a text to be written; false (the stream takes the write error unless it
// has an error already) when the code page cannot hold the text.
bool storableAnsi(tTVStream& s, const QString& text, QByteArray& ansi) {
  // A pending error makes it fail without touching Status.
  if (s.GetStatus() != 0) return false;
  if (unicodeToAnsiExact(text, ansi)) return true;
  s.SetError(streamstatus::WriteError, streaminfo::TextNotStorable);
  return false;
}
}  // namespace

uint16_t ShortStrProblem(const QString& text, bool convertOem) {
  QByteArray ansi;
  if (!unicodeToAnsiExact(text, ansi)) return streaminfo::TextNotStorable;
  return shortStrBytesProblem(ansi, convertOem, nullptr);
}

QString StorableShortStrText(const QString& text, bool convertOem) {
  QString out = text;
  for (QChar& c : out)
    if (ShortStrProblem(QString(c), convertOem) != 0) c = u'?';
  return out;
}

QString ShortStrProblemText(uint16_t problem) {
  switch (problem) {
    case streaminfo::ShortStrTooLong: return QStringLiteral("Der Text ist länger als 255 Zeichen.");
    case streaminfo::TextNotStorable:
      return QStringLiteral("Der Text enthält Zeichen, die in der Datei nicht gespeichert werden können.");
    default: return {};
  }
}

void tTVStream::WriteStrBytes(const QByteArray& text) {
  if (GetStatus() != 0) return;
  QByteArray s;
  // The problem goes into ErrorInfo, and nothing is written, not even the length byte.
  if (const uint16_t problem = shortStrBytesProblem(text, ConvertOem, &s)) {
    SetError(streamstatus::WriteError, problem);
    return;
  }
  WriteU8(static_cast<uint8_t>(s.size()));
  if (!s.isEmpty()) Write(s.constData(), static_cast<int32_t>(s.size()));
}

QString tTVStream::ReadStr() { return AnsiToUnicode(ReadStrBytes()); }
void tTVStream::WriteStr(const QString& s) {
  QByteArray ansi;
  if (storableAnsi(*this, s, ansi)) WriteStrBytes(ansi);
}

QByteArray tTVStream::ReadLongStrBytes() {
  if (GetStatus() != 0) return {};
  // Long strings are never converted from or to DOS bytes, whatever ConvertOem says.
  const int32_t len = ReadI32();
  if (len == 0) return {};
  // With a bad length nothing further is read, so the position stays right after the four length
  // bytes.
  if (len < 0 || len > kMaxLongStrLength) {
    // A length that cannot have been written by us: the data behind it is not a text.
    if (GetStatus() == 0) Status = streamstatus::ReadError;
    return {};
  }
  QByteArray bytes = ReadBytes(len);
  if (RefuseZeroBytesInText && bytes.contains('\0') && GetStatus() == 0) {
    SetError(streamstatus::ReadError, streaminfo::ZeroBytesInText);
    return {};
  }
  return bytes;
}

void tTVStream::WriteLongStrBytes(const QByteArray& s) {
  if (GetStatus() != 0) return;
  // Uses the same limit as ReadLongStrBytes, so every long string written can be read back.
  if (s.size() > kMaxLongStrLength) {
    // Such a text could not be read back: refuse it instead of writing a broken file.
    Status = streamstatus::WriteError;
    return;
  }
  WriteI32(static_cast<int32_t>(s.size()));
  if (!s.isEmpty()) Write(s.constData(), static_cast<int32_t>(s.size()));
}

QString tTVStream::ReadLongStr() { return AnsiToUnicode(ReadLongStrBytes()); }
void tTVStream::WriteLongStr(const QString& s) {
  QByteArray ansi;
  if (storableAnsi(*this, s, ansi)) WriteLongStrBytes(ansi);
}

QByteArray tTVStream::ReadPCharBytes() {
  const int32_t len = ReadI32();
  // No status check and no upper limit here; a length of zero or below reads nothing, and
  // ReadBytes bounds a large one by the bytes left.
  if (len <= 0) return {};
  return ReadBytes(len);
}

void tTVStream::WritePCharBytes(const QByteArray& s) {
  WriteI32(static_cast<int32_t>(s.size()));
  if (!s.isEmpty()) Write(s.constData(), static_cast<int32_t>(s.size()));
}

QString tTVStream::ReadPChar() { return AnsiToUnicode(ReadPCharBytes()); }
void tTVStream::WritePChar(const QString& s) {
  QByteArray ansi;
  if (storableAnsi(*this, s, ansi)) WritePCharBytes(ansi);
}

uint16_t tTVStream::ReadSizedWord() {
  const uint8_t n = ReadU8();
  uint8_t buf[255] = {};
  if (n > 0) Read(buf, n);
  // Only the first two bytes count. Bytes 02 34 12 give 0x1234; a length of 1 gives the low byte
  // alone, 0 gives 0, and extra bytes are skipped.
  return static_cast<uint16_t>(buf[0] | (buf[1] << 8));
}

void tTVStream::WriteSizedWord(uint16_t value) {
  WriteU8(2);
  WriteU16(value);
}

uint8_t tTVStream::ReadU8() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

uint16_t tTVStream::ReadU16() {
  uint8_t b[2] = {};
  Read(b, 2);
  // The first byte is the low one.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t tTVStream::ReadU32() {
  uint8_t b[4] = {};
  Read(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t tTVStream::ReadU64() {
  const uint64_t lo = ReadU32();
  const uint64_t hi = ReadU32();
  // Written as two 32-bit halves, low half first.
  return lo | (hi << 32);
}

float tTVStream::ReadSingle() {
  const uint32_t bits = ReadU32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

double tTVStream::ReadDouble() {
  const uint64_t bits = ReadU64();
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

long double tTVStream::ReadExtended() {
  uint8_t b[sizeof(long double)] = {};
  // Only 10 bytes come from the stream; the rest of the long double buffer stays zero.
  Read(b, 10);
  long double v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

void tTVStream::WriteU8(uint8_t v) { Write(&v, 1); }

void tTVStream::WriteU16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Write(b, 2);
}

void tTVStream::WriteU32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Write(b, 4);
}

void tTVStream::WriteU64(uint64_t v) {
  WriteU32(static_cast<uint32_t>(v));
  WriteU32(static_cast<uint32_t>(v >> 32));
}

void tTVStream::WriteSingle(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteU32(bits);
}

void tTVStream::WriteDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  WriteU64(bits);
}

void tTVStream::WriteExtended(long double v) {
  uint8_t b[sizeof(long double)];
  std::memcpy(b, &v, sizeof v);
  // Only the 10 value bytes are written, never the padding of the long double.
  Write(b, 10);
}

QByteArray tTVStream::ReadBytes(int32_t count) {
  if (count <= 0) return {};
  // A length read from damaged data may claim far more than the stream holds: a large read is
  // sized by what is left, and claiming more is a read error (no allocation of the claim).
  int32_t want = count;
  if (count > kLargeRead) {
    const int64_t pos = GetPosition();
    const int64_t size = GetSize();
    // A claim of 100000 bytes with 1000 left reads those 1000, returns them, and sets end-of-data
    // below.
    if (pos >= 0 && size >= pos && size - pos < count) want = static_cast<int32_t>(size - pos);
  }
  QByteArray buf(want, '\0');
  const int32_t got = want > 0 ? Read(buf.data(), want) : 0;
  // A short read leaves only the bytes that were read.
  buf.truncate(got > 0 ? got : 0);
  // Only a large claim cut to what is left gets this error here; a short smaller read relies on
  // the stream's own Read to report it.
  if (want < count && GetStatus() == 0) SetError(streamstatus::ReadError, streaminfo::EndOfData);
  return buf;
}

void tTVStream::WriteBytes(const QByteArray& bytes) {
  if (!bytes.isEmpty()) Write(bytes.constData(), static_cast<int32_t>(bytes.size()));
}

// ---------------------------------------------------------------- tTVFileStream

tTVFileStream::tTVFileStream(const QString& fileName, uint16_t mode) : FileName(fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  if (mode == ModeCreate) {
    // Creates the file or empties an existing one, open for reading and writing.
    Handle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } else {
    int flags = O_RDONLY;
    // The low two bits of mode choose the access: 0 read, 1 write, 2 both.
    switch (mode & 0x3) {
      case 1: flags = O_WRONLY; break;
      case 2: flags = O_RDWR; break;
      default: flags = O_RDONLY; break;
    }
    Handle = ::open(path.constData(), flags | O_CLOEXEC);
    if (Handle >= 0) {
      struct stat st {};
      // On POSIX a directory can be opened read-only; it is refused here like a missing file.
      if (::fstat(Handle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(Handle);
        Handle = -1;
      }
    }
  }
  if (Handle < 0) SetError(streamstatus::OpenError, 1);
}

tTVFileStream::~tTVFileStream() { CloseFile(); }

void tTVFileStream::CloseFile() {
  if (Handle >= 0) ::close(Handle);
  Handle = -1;
}

int32_t tTVFileStream::Read(void* buffer, int32_t count) {
  // After an error, a closed handle or an empty request, nothing is read.
  if (Status != 0 || count <= 0 || Handle < 0) return 0;
  int32_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  bool ended = false;
  while (done < count) {
    // read may deliver fewer bytes than asked, so it loops until the count is reached, the file
    // ends (0) or it fails.
    const ssize_t r = ::read(Handle, p + done, static_cast<size_t>(count - done));
    if (r <= 0) {
      ended = r == 0;
      break;
    }
    done += static_cast<int32_t>(r);
  }
  // End of file gives EndOfData in ErrorInfo; a failing read leaves ErrorInfo 0.
  if (done < count) SetError(streamstatus::ReadError, ended ? streaminfo::EndOfData : 0);
  return done;
}

int32_t tTVFileStream::Write(const void* buffer, int32_t count) {
  if (Status != 0 || count <= 0 || Handle < 0) return 0;
  int32_t done = 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t r = ::write(Handle, p + done, static_cast<size_t>(count - done));
    // Stops at the first failing or empty write; the shortfall becomes a write error.
    if (r <= 0) break;
    done += static_cast<int32_t>(r);
  }
  if (done < count) Status = streamstatus::WriteError;
  return done;
}

int64_t tTVFileStream::Seek(int64_t offset, int origin) {
  if (Handle < 0) return 0;
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t r = ::lseek(Handle, static_cast<off_t>(offset), whence);
  // A failing seek answers 0, which GetSize and ReadBytes take as a position or size.
  return r < 0 ? 0 : static_cast<int64_t>(r);
}

void tTVFileStream::SetSize(int64_t size) {
  // Keeps an earlier error instead of replacing it.
  if (Handle >= 0 && ::ftruncate(Handle, static_cast<off_t>(size)) != 0 && Status == 0)
    Status = streamstatus::WriteError;
}

void tTVFileStream::GetFileDateTime(tDatumRec& datum, tUhrzeitRec& uhrzeit) const {
  struct stat st {};
  if (Handle < 0 || ::fstat(Handle, &st) != 0) {
    const uint8_t keep = uhrzeit.Hundertstel;
    datum = {};
    uhrzeit = {};
    // An open handle whose stat fails keeps its hundredths; without a handle they are cleared as
    // well.
    uhrzeit.Hundertstel = keep;
    if (Handle < 0) uhrzeit.Hundertstel = 0;
    return;
  }
  // Local time of the last change, to the second; Hundertstel is left as the caller gave it.
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(st.st_mtime);
  const QDate d = dt.date();
  const QTime t = dt.time();
  datum.Tag = static_cast<uint8_t>(d.day());
  datum.Monat = static_cast<uint8_t>(d.month());
  datum.Jahr = static_cast<uint16_t>(d.year());
  uhrzeit.Stunde = static_cast<uint8_t>(t.hour());
  uhrzeit.Minute = static_cast<uint8_t>(t.minute());
  uhrzeit.Sekunde = static_cast<uint8_t>(t.second());
}

// ---------------------------------------------------------------- tTVMemoryStream

tTVMemoryStream::tTVMemoryStream(int32_t initialSize) { SetCapacity(initialSize); }
tTVMemoryStream::~tTVMemoryStream() { Clear(); }

namespace {
// From this size a block is asked for huge pages: a study file of some megabytes is then filled
// in by the system a few 2 MB pages at a time instead of a page fault per 4 KB. Where huge
// pages are off, or the block reuses memory of the heap, the request changes nothing.
constexpr int64_t kHugePageBlock = int64_t{4} << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// A zeroed block: calloc takes a large one as fresh pages from the system that are zero
// already, so nothing is filled in twice, and the pages are first touched when the stream
// writes them.
uint8_t* NewBlock(int64_t size) {
  auto* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
#ifdef MADV_HUGEPAGE
  if (p && size >= kHugePageBlock) {
    const auto begin = reinterpret_cast<uintptr_t>(p);
    // Only whole 2 MB pages inside the block get the advice. A 6 MB block at 0x1000010 gives
    // 0x1200000 to 0x1600000, that is 4 MB.
    const uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (begin + static_cast<uintptr_t>(size)) & ~(kHugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
#endif
  return p;
}
}  // namespace

void tTVMemoryStream::SetCapacity(int32_t n) {
  if (n < 0) n = 0;
  // Rounded up to a multiple of GrowthStep: with a step of g, 1 becomes g and g stays g.
  const int64_t rounded = (static_cast<int64_t>(n) + GrowthStep - 1) / GrowthStep * GrowthStep;
  // An unchanged capacity means no new block and no copy.
  if (rounded == Capacity) return;
  if (rounded == 0) {
    memory_.reset();
    Capacity = 0;
    return;
  }
  if (rounded > INT32_MAX) {
    throw EStreamError(
        QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich"));
  }
  tBlock block(NewBlock(rounded));
  if (!block) {
    throw EStreamError(
        QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich"));
  }
  // Copies the smaller of old and new capacity, so shrinking keeps the front; Size is cut to the
  // new capacity below.
  if (memory_) std::memcpy(block.get(), memory_.get(), static_cast<size_t>(std::min<int64_t>(Capacity, rounded)));
  memory_ = std::move(block);
  Capacity = static_cast<int32_t>(rounded);
  if (Size > Capacity) Size = Capacity;
}

void tTVMemoryStream::Grow(int64_t end) {
  // At least doubled, so that a stream written piece by piece is copied a bounded number of
  // times per byte.
  constexpr int64_t kLargest = int64_t{INT32_MAX} / GrowthStep * GrowthStep;
  // With a capacity of 8192, a write ending at 8200 asks for 16384; an end beyond the doubled size
  // wins. kLargest stops doubling from passing 32 bits.
  const int64_t wanted = std::max<int64_t>(end, std::min<int64_t>(int64_t{Capacity} * 2, kLargest));
  SetCapacity(static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX)));
}

void tTVMemoryStream::Clear() {
  memory_.reset();
  Capacity = 0;
  Size = 0;
  Position = 0;
}

int32_t tTVMemoryStream::Read(void* buffer, int32_t count) {
  if (Position < 0 || count < 0) return 0;
  const int64_t left = static_cast<int64_t>(Size) - Position;
  // Reading at or past the end returns 0 and sets no status; a partial read returns fewer bytes.
  if (left <= 0) return 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
  std::memcpy(buffer, memory_.get() + Position, static_cast<size_t>(n));
  Position += n;
  return n;
}

int32_t tTVMemoryStream::Write(const void* buffer, int32_t count) {
  if (Position < 0 || count < 0) return 0;
  const int64_t end = static_cast<int64_t>(Position) + count;
  if (end <= 0) return 0;
  // The end is checked in 64 bits, so a write that would pass 32 bits throws instead of wrapping.
  if (end > INT32_MAX)
    throw EStreamError(
        QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich"));
  if (end > Capacity) Grow(end);
  std::memcpy(memory_.get() + Position, buffer, static_cast<size_t>(count));
  Position = static_cast<int32_t>(end);
  // Writing inside the data keeps Size; writing past it extends Size.
  if (Position > Size) Size = Position;
  return count;
}

int64_t tTVMemoryStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    // The position is set without checks; Read past Size returns nothing, and Write grows the
    // block.
    case 0: Position = static_cast<int32_t>(offset); break;
    case 1: Position = static_cast<int32_t>(Position + offset); break;
    case 2: Position = static_cast<int32_t>(Size + offset); break;
    default: break;
  }
  return Position;
}

void tTVMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  if (size > Capacity) SetCapacity(static_cast<int32_t>(size));
  Size = static_cast<int32_t>(size);
  // Shrinking keeps the capacity, and a position beyond the new end is pulled back to it.
  if (Position > Size) Position = Size;
}

QByteArray tTVMemoryStream::Data() const {
  if (!memory_ || Size <= 0) return {};
  // Returns a copy of the first Size bytes.
  return QByteArray(reinterpret_cast<const char*>(memory_.get()), Size);
}

void tTVMemoryStream::SetData(const QByteArray& bytes) {
  Clear();
  SetCapacity(static_cast<int32_t>(bytes.size()));
  // The block comes rounded up to the growth step; only the given bytes count as data.
  if (!bytes.isEmpty()) std::memcpy(memory_.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
  Size = static_cast<int32_t>(bytes.size());
  Position = 0;
}

// ---------------------------------------------------------------- tSizeStream

int32_t tSizeStream::Read(void*, int32_t) { return 0; }

int32_t tSizeStream::Write(const void*, int32_t count) {
  if (count <= 0) return 0;
  // Nothing is stored: Size is the furthest position written, so seeking back and writing again
  // does not add to it.
  Position += count;
  if (Position > Size) Size = Position;
  return count;
}

int64_t tSizeStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case 0: Position = static_cast<int32_t>(offset); break;
    case 1: Position = static_cast<int32_t>(Position + offset); break;
    case 2: Position = static_cast<int32_t>(Size + offset); break;
    default: break;
  }
  return Position;
}

void AddTrailingBackslash(QString& s) {
  // Appends "/" when neither separator ends the path, so an empty path becomes "/".
  if (!s.endsWith(u'/') && !s.endsWith(u'\\')) s += u'/';
}
