#pragma once
// The formatted remark of a master-data or calculation record: a zero-terminated text and
// its font.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/streamable.h"

inline constexpr uint16_t kBemFontClassID = 30202;
inline constexpr uint16_t kBemerkungClassID = 30203;

// Stored form: Name (short string), Groesse (4 bytes), Stil (1 byte).
class tBemFont : public tStreamable {
 public:
  tBemFont();
  explicit tBemFont(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kBemFontClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  const QString& GetName() const { return Name; }
  void SetName(const QString& S) { Name = S.left(255); }
  bool IsEqual(const tBemFont* Other) const;

  QString Name;
  int32_t Groesse = 0;
  uint8_t Stil = 0;
};

// Stored form: the text as a 32-bit length and its characters (0 for the empty text), then
// the font's fields without a class id.
class tBemerkung : public tStreamable {
 public:
  tBemerkung();
  explicit tBemerkung(LoadingTag t);
  ~tBemerkung() override;

  uint16_t GetClassID() const override { return kBemerkungClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;

  const QString& GetText() const { return Text; }
  // An empty text gives the empty remark text.
  void SetText(const QString& T);
  // Takes the text from a record image: when R is given and the 16-bit length at byte 130
  // is positive, that many characters from byte 132 (Windows code page). RecordSize bounds
  // what is read.
  void SetFromRecord(const uint8_t* R, int RecordSize);
  bool IsEqual(const tBemerkung* Other) const;

  std::unique_ptr<tBemFont> Font;
  QString Text;
};

void RegisterBemerkungClasses();
