#pragma once
// The compiled language file: all user-visible texts of one language as a numbered list
// (text n is entry n - 1), stored as an object stream:
//   u32 19, "BRELOX Languagefile", u16 51508, u8 1, u16 50, the collection of texts
//   (u16 count, limit, delta, then per text u16 51506 and the text as a long string).
// Written without the checksum frame; a framed file is read too.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

inline constexpr uint16_t kLanguageFileItemClassID = 51506;
inline constexpr uint16_t kLanguageFileClassID = 51508;
inline constexpr char kLanguageFileHeader[] = "BRELOX Languagefile";
// The first four bytes of a file of the older format, "FBPR", read as a 32-bit number.
inline constexpr uint32_t kOldLanguageFileSignature = 0x52504246;

class tLanguageFileItem : public tStreamable {
 public:
  explicit tLanguageFileItem(const QString& text = QString()) : Text(text) {}
  explicit tLanguageFileItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kLanguageFileItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString Text;
};

class tLanguageFile : public tStreamable {
 public:
  tLanguageFile();
  explicit tLanguageFile(LoadingTag t);
  uint16_t GetClassID() const override { return kLanguageFileClassID; }
  void Store(tTVStream& s) const override;
  // A content byte of 0 (or a list that is not one) gives a file without texts.
  void Load(tTVStream& s) override;

  // Entry nr - 1 for 1 <= nr <= count, else the empty text.
  void GetText(int nr, QString& text) const;
  QString GetText(int nr) const;
  uint16_t GetCount() const;
  void AddText(const QString& text);

  std::unique_ptr<tCollection> Texts;
};

// Reads a language file; failures raise Exception with the messages of the format. The
// caller owns the result.
std::unique_ptr<tLanguageFile> LoadLanguageFile(const QString& fileName, bool showProgress = false);
// Writes a language file, replacing an existing one (through a temporary file: a failed
// write leaves the old file whole).
void SaveLanguageFile(const QString& fileName, const tLanguageFile* languageFile,
                      bool showProgress = false);

void RegisterLanguageFileClasses();
