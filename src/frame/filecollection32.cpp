/*
 * Builds the entries of a file list from QFileInfo records and keeps them in an owning, sortable
 * collection. Each tFileItem32 splits the file name, caps the size at 32 bits and derives a packed
 * timestamp and attribute bits through PackFileDateTime and FileAttributes. Its text getters
 * format those fields for display. The collection adds up sizes as files arrive and splits Path
 * into folder and mask. Items are ordered through compare, which reads SortColumn and Ascending,
 * so both must be set before Sort runs.
 */
#include "frame/filecollection32.h"

#include <QDir>
#include <QStorageInfo>
#include <cmath>

#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"

// Only the bits set here can appear, and kFileAttrSystem never does. A directory never gets the
// archive bit, so a directory's value (at most 0x13) stays below any plain file's (at least 0x20)
// when sorted by attributes.
uint32_t FileAttributes(const QFileInfo& info) {
  uint32_t attr = 0;
  if (!info.isWritable()) attr |= kFileAttrReadOnly;
  if (info.fileName().startsWith(QLatin1Char('.'))) attr |= kFileAttrHidden;
  if (info.isDir())
    attr |= kFileAttrDirectory;
  else
    attr |= kFileAttrArchive;
  return attr;
}

uint32_t PackFileDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return 0;
  const QDate d = dt.date();
  const QTime t = dt.time();
  // Years outside 1980..2107 are clamped to fit the 7-bit year field. Example 2024-03-15 14:30:46:
  // year 44, date 44<<9|3<<5|15 = 22639, time 14<<11|30<<5|23 = 29655; the seconds lose their
  // lowest bit.
  const int year = std::clamp(d.year(), 1980, 2107) - 1980;
  const uint32_t date = static_cast<uint32_t>((year << 9) | (d.month() << 5) | d.day());
  const uint32_t time = static_cast<uint32_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
  return (date << 16) | time;
}

tFileItem32::tFileItem32(const QFileInfo& info) {
  const QString name = info.fileName();
  // The last dot splits the name: "a.tar.gz" gives Name "a.tar" and Ext "gz"; ".profile" gives an
  // empty Name and Ext "profile".
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) {
    Name = name;
  } else {
    Name = name.left(dot);
    Ext = name.mid(dot + 1);
  }
  // Sizes above 0xFFFFFFFF are stored as 0xFFFFFFFF.
  Size = static_cast<uint32_t>(std::min<qint64>(info.size(), 0xFFFFFFFF));
  Modified = info.lastModified();
  Time = PackFileDateTime(Modified);
  Attr = FileAttributes(info);
}

QString tFileItem32::GetSizeText() const { return FileSizeKBText(Size); }

QString tFileItem32::GetDateText() const {
  return Modified.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString tFileItem32::GetTypeText() const { return UpperCaseGerman(Ext) + GetLanguageText(835); }

QString tFileItem32::GetAttrText() const {
  QString s;
  if (Attr & kFileAttrReadOnly) s += QLatin1Char('R');
  if (Attr & kFileAttrHidden) s += QLatin1Char('H');
  if (Attr & kFileAttrSystem) s += QLatin1Char('S');
  if (Attr & kFileAttrArchive) s += QLatin1Char('A');
  return s;
}

void tFileCollection32::AddFile(std::unique_ptr<tFileItem32> item) {
  // TotalSize is counted only here, so items inserted by another route are not in it.
  TotalSize += item->Size;
  Insert(std::unique_ptr<tStreamable>(std::move(item)));
}

void tFileCollection32::Clear() {
  // FreeAll releases the items, and TotalSize is reset with them so GetStatusText matches the
  // empty list.
  FreeAll();
  TotalSize = 0;
}

void tFileCollection32::SortBy(uint8_t column) {
  // compare reads SortColumn, so it is set before Sort; Ascending keeps its value.
  SortColumn = column;
  Sort();
}

QString tFileCollection32::FolderPart() const {
  // Both separators count. "C:\data\*.txt" gives folder "C:\data\" and mask "*.txt". With no
  // separator the folder is empty and MaskPart returns the whole path.
  const int sep = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  return sep < 0 ? QString() : Path.left(sep + 1);
}

QString tFileCollection32::MaskPart() const {
  const int sep = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  return Path.mid(sep + 1);
}

QString tFileCollection32::GetStatusText() const {
  QString total;
  FileSizeToStr(true, total, TotalSize);
  QString dir = FolderPart();
  // Without a folder, the free space is that of the current directory's drive; an invalid storage
  // reports 0.
  if (dir.isEmpty()) dir = QDir::currentPath();
  const QStorageInfo storage(dir);
  QString free;
  FileSizeToStr(true, free, storage.isValid() ? storage.bytesAvailable() : 0);
  return total + GetLanguageText(836) + QLatin1Char(' ') + free + QLatin1Char(')');
}

int tFileCollection32::compare(const Key& a, const Key& b) const {
  const auto* x = static_cast<const tFileItem32*>(static_cast<const tStreamable*>(a));
  const auto* y = static_cast<const tFileItem32*>(static_cast<const tStreamable*>(b));
  int r = 0;
  // The default branch covers kSortByName and any unknown column value.
  switch (SortColumn) {
    case kSortBySize:
      r = x->Size < y->Size ? -1 : (x->Size > y->Size ? 1 : 0);
      break;
    case kSortByType:
      r = UpperCaseGerman(x->Ext).compare(UpperCaseGerman(y->Ext));
      break;
    case kSortByDate:
      r = x->Time < y->Time ? -1 : (x->Time > y->Time ? 1 : 0);
      // Time has only two-second resolution, so equal packed times fall back to the full Modified
      // value.
      if (r == 0) r = x->Modified < y->Modified ? -1 : (y->Modified < x->Modified ? 1 : 0);
      break;
    case kSortByAttr:
      r = x->Attr < y->Attr ? -1 : (x->Attr > y->Attr ? 1 : 0);
      break;
    default:
      r = UpperCaseGerman(x->Name).compare(UpperCaseGerman(y->Name));
      break;
  }
  // Results are folded to -1, 0 or 1 so QString::compare's magnitude does not matter and negation
  // for descending order is exact.
  r = r < 0 ? -1 : (r > 0 ? 1 : 0);
  return Ascending ? r : -r;
}
