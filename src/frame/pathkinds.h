#pragma once
// The fourteen search-path kinds (single bits; a set of kinds is their sum), their default
// directories, descriptions and filters, and the kinds a product requires.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace pathkind {
inline constexpr int32_t Stammdaten = 1;        // master-data folder
inline constexpr int32_t Studien = 2;           // study files (NVO)
inline constexpr int32_t Rohdaten = 4;          // raw data from the device (KWS, SAV)
inline constexpr int32_t Parameter = 8;
inline constexpr int32_t Gesamt = 16;
inline constexpr int32_t Bdp = 32;
inline constexpr int32_t Mdd = 64;
inline constexpr int32_t Kalkulation = 128;     // calculation data (DAT)
inline constexpr int32_t Mms = 256;
inline constexpr int32_t ImportExport1 = 512;
inline constexpr int32_t ImportExport2 = 1024;
inline constexpr int32_t Medien = 2048;         // media base folder
inline constexpr int32_t Vorlagen = 4096;
inline constexpr int32_t Sprachprojekt = 8192;  // range-item files of the language project
inline constexpr int32_t All = 16383;
}  // namespace pathkind

inline constexpr int kPathKindCount = 14;
// The kinds 1, 2, 4 ... 8192 in rising order.
const std::array<int32_t, kPathKindCount>& AllPathKinds();
bool IsPathKind(int32_t kind);

// Path types of the path classes.
inline constexpr int kNormPathType = 1;
inline constexpr int kEx1PathType = 2;
inline constexpr int kEx2PathType = 3;

// What the default path of a kind looks like for a product.
struct tDefaultPathInfo {
  int PathType = kNormPathType;  // 1 plain path, 2 with filters
  QString Directory;             // ends with the path separator
  QString Description;
  QString DefaultExtension;      // path type 2 only
  QStringList Filters;           // path type 2 only; fixed filters (flag 0)
};

// The default path of `kind` for the base (program) directory and product; the description
// and folder names come from the language file. A value that is no kind gives PathType 0.
tDefaultPathInfo DefaultPathInfo(int32_t kind, const QString& baseDir, uint16_t productNo);

// The kinds whose directories must exist for the product (the viewer: 14391).
int32_t GetRequiredKinds(uint16_t productNo);

// The parent of the base directory, the root of the defaults: the last folder is removed;
// the result ends with the path separator. A drive root ("C:\") and the file-system root
// ("/") have no parent and stand for themselves; a base directory of fewer than two
// characters gives the root of the platform.
QString DefaultParentDir(const QString& baseDir);

// The separator the program writes into directories (the one AddTrailingBackslash appends).
QChar PathSeparator();
bool EndsWithPathSeparator(const QString& dir);
