#pragma once
// The stored multi-line free text: a byte buffer (Windows code page) with CR LF line breaks
// and a terminating 0, grown in steps of 50 bytes, with line access and a text search.
// tBeschrMitSysFeldern adds placeholders [name,x,y] that system fields can fill in.
//
// Stored form (class ids 21001 and 1013): Length (16-bit), Capacity (16-bit), Length bytes.
// The older form 1005 (read only): length L (16-bit), L bytes in the DOS code page with a
// lone CR as line end and no terminating 0; it loads as a tBeschreibung.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "base/stream/streamable.h"
#include "base/fields/sysfeld.h"

class tBeschreibung : public tStreamable {
 public:
  static constexpr uint16_t kClassID = 21001;
  static constexpr uint16_t kOldClassID = 1005;
  static constexpr int kCapacityStep = 50;

  tBeschreibung() = default;
  explicit tBeschreibung(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);
  int16_t SearchText(const QString& pattern, bool ignoreCase) override;
  std::unique_ptr<tStreamable> Clone() const override;

  static std::unique_ptr<tStreamable> CreateFromStream(tTVStream* s);

  void SetLength(uint16_t n);
  void AddChar(uint8_t ch);
  void Clear() { SetLength(0); }
  bool HasText() const { return Length != 0; }
  int32_t GetStoreSize() const { return Length + 4; }
  int GetLineCount() const;
  // The lineNo-th line (1-based) without its line end; lineNo moves on to the next line.
  // Outside 1..GetLineCount the empty text, and lineNo stays.
  void GetLine(int& lineNo, QString& line) const;

  uint16_t GetLength() const { return Length; }
  int32_t GetCapacity() const { return Capacity; }
  // The used bytes (nil buffer: empty).
  QByteArray Bytes() const;

 protected:
  std::unique_ptr<uint8_t[]> Text;  // nil when Capacity is 0
  uint16_t Length = 0;
  // A multiple of 50; kept wider than 16 bits because 65535 rounds up to 65550.
  int32_t Capacity = 0;
};

class tBeschrMitSysFeldern : public tBeschreibung {
 public:
  static constexpr uint16_t kClassID = 1013;
  tBeschrMitSysFeldern() = default;
  explicit tBeschrMitSysFeldern(LoadingTag t) : tBeschreibung(t) {}

  uint16_t GetClassID() const override { return kClassID; }
  void Load(tTVStream& s) override;
  // The text for a placeholder given without its brackets (for example "Seite,2,5"); with no
  // field that accepts its name, the placeholder in brackets.
  virtual void GetSysFeldText(const QString& placeholder, uint16_t& len, QByteArray& buffer);

  // The system fields, owned; not stored, emptied on every load.
  std::vector<std::unique_ptr<tSysFeld>> SysFelder;
};

void RegisterBeschreibungClasses();
