#pragma once
// Object streams: byte streams with a sticky status code instead of exceptions on I/O
// errors, the stored forms of objects and texts, and the file, memory and size-counting
// variants. Status codes: 0 ok, -1 open/header, -3 read, -4 write, -5 unregistered class id,
// -10 checksum mismatch.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "base/text/datetimerecords.h"

class tStreamable;

namespace streamstatus {
inline constexpr int16_t Ok = 0;
inline constexpr int16_t OpenError = -1;
inline constexpr int16_t ReadError = -3;
inline constexpr int16_t WriteError = -4;
inline constexpr int16_t UnregisteredClass = -5;
inline constexpr int16_t ChecksumError = -10;
}  // namespace streamstatus

// ErrorInfo of a write error refused before any byte was written: a text that its field cannot
// hold.
namespace streaminfo {
inline constexpr uint16_t ShortStrTooLong = 1;   // a short string of more than 255 bytes
inline constexpr uint16_t TextNotStorable = 2;   // a character without a code in the field
// ErrorInfo of a read error: the data ended before what was to be read (a file cut short).
inline constexpr uint16_t EndOfData = 3;
// ErrorInfo of a read error: a short or long string held a zero byte while RefuseZeroBytesInText
// was set (zeros where a copy stopped inside a file already at its full size).
inline constexpr uint16_t ZeroBytesInText = 4;
}  // namespace streaminfo

// Why the text cannot be stored as a short string (one of streaminfo), or 0 when it comes back
// exactly: in the Windows code page in force and, with `convertOem`, in the DOS one.
uint16_t ShortStrProblem(const QString& text, bool convertOem = true);
inline bool ShortStrFits(const QString& text, bool convertOem = true) {
  return ShortStrProblem(text, convertOem) == 0;
}
// The German reason for a problem of ShortStrProblem (empty for 0).
QString ShortStrProblemText(uint16_t problem);
// The text with every character a short string cannot hold (in the code pages as above) as '?',
// the mark the code-page tables give a character they lack: for texts taken over from outside
// (a device's lines) that must be storable. The length is not changed.
QString StorableShortStrText(const QString& text, bool convertOem = true);

// Longest long string that can be read back; longer ones are refused on write (status -4).
inline constexpr int32_t kMaxLongStrLength = 999999;

class tTVStream {
 public:
  tTVStream();
  virtual ~tTVStream();
  tTVStream(const tTVStream&) = delete;
  tTVStream& operator=(const tTVStream&) = delete;

  // The platform byte-stream operations.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, int origin) = 0;  // 0 start, 1 current, 2 end
  virtual void SetSize(int64_t) {}
  int64_t GetPosition() { return Seek(0, 1); }
  void SetPosition(int64_t pos) { Seek(pos, 0); }
  int64_t GetSize();

  virtual int16_t GetStatus() const { return Status; }
  void SetError(int16_t status, uint16_t info);
  // A stored object of the wrong class: read error with its class id, unless the stream
  // already has an error.
  void SetWrongObject(const tStreamable& obj);

  int16_t Status = 0;
  bool ConvertOem = true;
  uint16_t ErrorInfo = 0;
  // Short and long strings of the file never hold a zero byte: one that does is a read error
  // (streaminfo::ZeroBytesInText). Set by the loader of whole files of the program folder.
  bool RefuseZeroBytesInText = false;

  // Objects: 16-bit class id then the object's own fields; nil is id 0.
  void Put(const tStreamable* obj);
  std::unique_ptr<tStreamable> Get();
  std::unique_ptr<tStreamable> GetObjectByID(uint16_t classId);
  template <class T>
  std::unique_ptr<T> GetAs() {
    auto o = Get();
    if (auto* t = dynamic_cast<T*>(o.get())) {
      o.release();
      return std::unique_ptr<T>(t);
    }
    return nullptr;
  }

  // Short string: length byte then at most 255 bytes (DOS code page while ConvertOem).
  // The empty text stands for nil. A text the field cannot hold exactly (too long, a character
  // without a code) is not written: the stream takes the write error with the streaminfo code.
  QString ReadStr();
  void WriteStr(const QString& s);
  // The same in raw bytes (no Unicode step; converted while ConvertOem).
  QByteArray ReadStrBytes();
  void WriteStrBytes(const QByteArray& s);

  // Long string: 32-bit length then the bytes, unconverted (Windows code page). A text with a
  // character the code page lacks is not written (write error, TextNotStorable).
  QString ReadLongStr();
  void WriteLongStr(const QString& s);
  QByteArray ReadLongStrBytes();
  void WriteLongStrBytes(const QByteArray& s);

  // Zero-terminated text: 32-bit length then the bytes without the zero. The empty text
  // stands for nil.
  QString ReadPChar();
  void WritePChar(const QString& s);
  QByteArray ReadPCharBytes();
  void WritePCharBytes(const QByteArray& s);

  // Sized word: size byte N then N bytes, the first two a 16-bit value.
  uint16_t ReadSizedWord();
  void WriteSizedWord(uint16_t value);

  // Little-endian fixed-width fields. Reads yield 0 where nothing could be read.
  uint8_t ReadU8();
  int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
  bool ReadBool() { return ReadU8() != 0; }
  uint16_t ReadU16();
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  uint64_t ReadU64();
  int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
  float ReadSingle();
  double ReadDouble();
  long double ReadExtended();
  void WriteU8(uint8_t v);
  void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
  void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
  void WriteU16(uint16_t v);
  void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
  void WriteU32(uint32_t v);
  void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
  void WriteU64(uint64_t v);
  void WriteI64(int64_t v) { WriteU64(static_cast<uint64_t>(v)); }
  void WriteSingle(float v);
  void WriteDouble(double v);
  void WriteExtended(long double v);
  QByteArray ReadBytes(int32_t count);  // shorter when the stream ends
  void WriteBytes(const QByteArray& bytes);
};

// The object as T, taking it over from `o`; nil (and `o` keeps the object) for another class.
template <class T>
std::unique_ptr<T> TakeAs(std::unique_ptr<tStreamable>& o) {
  if (auto* t = dynamic_cast<T*>(o.get())) {
    o.release();
    return std::unique_ptr<T>(t);
  }
  return nullptr;
}
template <class T>
std::unique_ptr<T> TakeAs(std::unique_ptr<tStreamable>&& o) {
  return TakeAs<T>(o);
}

// The next stored object as T: nil gives nil; an object of another class is a damaged stored
// form (read error, the object is dropped).
template <class T>
std::unique_ptr<T> GetTyped(tTVStream& s) {
  std::unique_ptr<tStreamable> o = s.Get();
  if (!o) return nullptr;
  if (std::unique_ptr<T> t = TakeAs<T>(o)) return t;
  s.SetWrongObject(*o);
  return nullptr;
}

class tTVFileStream : public tTVStream {
 public:
  static constexpr uint16_t ModeCreate = 0xFFFF;
  static constexpr uint16_t ModeRead = 0x0000;
  static constexpr uint16_t ModeWrite = 0x0001;
  static constexpr uint16_t ModeReadWrite = 0x0002;

  tTVFileStream(const QString& fileName, uint16_t mode);
  ~tTVFileStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  void SetSize(int64_t size) override;
  void CloseFile();
  // Last-write stamp of the file; both records all zero when there is none.
  void GetFileDateTime(tDatumRec& datum, tUhrzeitRec& uhrzeit) const;

  int Handle = -1;
  QString FileName;
};

class tTVMemoryStream : public tTVStream {
 public:
  static constexpr int32_t GrowthStep = 4096;
  explicit tTVMemoryStream(int32_t initialSize = 0);
  ~tTVMemoryStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  void SetSize(int64_t size) override;
  // Exactly n rounded up to GrowthStep; bytes never written read as zero.
  void SetCapacity(int32_t n);
  void Clear();

  int32_t Position = 0;
  int32_t Size = 0;
  int32_t Capacity = 0;
  const uint8_t* Memory() const { return memory_.get(); }
  uint8_t* Memory() { return memory_.get(); }
  QByteArray Data() const;  // the first Size bytes
  // Replaces the contents by `bytes`, position 0.
  void SetData(const QByteArray& bytes);

 private:
  struct tFree {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  using tBlock = std::unique_ptr<uint8_t, tFree>;
  // Makes room for `end` bytes when a write runs past the capacity.
  void Grow(int64_t end);
  tBlock memory_;
};

class tSizeStream : public tTVStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int32_t Position = 0;
  int32_t Size = 0;
};

// How Get reports the id of a class that is not registered: the message layer's error box,
// installed by InstallBaseHooks. Without a reporter the stream only sets its status (-5).
void SetStreamErrorReporter(std::function<void(const QString& message)> reporter);

// While an object of this class lives, that message goes to the trace log instead: for the
// readers of the program's own files (language, users, search paths), whose callers name the
// damaged file in a message of their own.
class tStreamErrorsToLog {
 public:
  tStreamErrorsToLog();
  ~tStreamErrorsToLog();
  tStreamErrorsToLog(const tStreamErrorsToLog&) = delete;
  tStreamErrorsToLog& operator=(const tStreamErrorsToLog&) = delete;
};

// Appends the path separator unless the text already ends with one ("" becomes "/").
void AddTrailingBackslash(QString& s);
