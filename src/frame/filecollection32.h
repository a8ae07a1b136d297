#pragma once
// The entries of the open dialog's file list: one item per directory entry found and the
// collection that owns them, knows their total size and sorts them by a chosen column.
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"

// Attribute bits as the file list knows them.
inline constexpr uint32_t kFileAttrReadOnly = 0x01;
inline constexpr uint32_t kFileAttrHidden = 0x02;
inline constexpr uint32_t kFileAttrSystem = 0x04;
inline constexpr uint32_t kFileAttrDirectory = 0x10;
inline constexpr uint32_t kFileAttrArchive = 0x20;

// Sort columns.
inline constexpr uint8_t kSortByName = 0;
inline constexpr uint8_t kSortBySize = 1;
inline constexpr uint8_t kSortByType = 2;
inline constexpr uint8_t kSortByDate = 3;
inline constexpr uint8_t kSortByAttr = 4;

// The attribute bits of a directory entry: read-only when not writable, hidden for a name
// that begins with a dot, directory for folders, archive for every plain file.
uint32_t FileAttributes(const QFileInfo& info);
// The packed date and time of a file (date in the high word, time in the low word).
uint32_t PackFileDateTime(const QDateTime& dt);

class tFileItem32 : public tStreamable {
 public:
  tFileItem32() = default;
  // Name up to the last dot, extension after it (empty without a dot).
  explicit tFileItem32(const QFileInfo& info);

  QString GetSizeText() const;  // kilobytes rounded up from 0.0001, " KB"
  QString GetDateText() const;  // short date and long time
  QString GetTypeText() const;  // upper-cased extension and text 835
  QString GetAttrText() const;  // "R", "H", "S", "A"
  QString FullName() const { return Ext.isEmpty() ? Name : Name + QLatin1Char('.') + Ext; }

  QString Name;
  QString Ext;
  uint32_t Size = 0;
  uint32_t Time = 0;
  uint32_t Attr = 0;
  bool Selected = false;
  QDateTime Modified;  // the entry's date as found
};

class tFileCollection32 : public tCollection {
 public:
  tFileCollection32() : tCollection(50, 5) {}

  tFileItem32* Item(int index) const { return AtAs<tFileItem32>(index); }
  // Appends and adds the size to TotalSize.
  void AddFile(std::unique_ptr<tFileItem32> item);
  void Clear();
  void SortBy(uint8_t column);
  // TotalSize as size text, text 836, a blank, the free space of the drive of Path, ")".
  QString GetStatusText() const;
  // The folder of Path (up to and with the last separator) and the mask part after it.
  QString FolderPart() const;
  QString MaskPart() const;

  int compare(const Key& a, const Key& b) const override;

  uint8_t SortColumn = kSortByName;
  bool Ascending = true;
  uint32_t TotalSize = 0;
  QString Path;
};
