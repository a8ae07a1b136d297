#pragma once
// A file list box that reads its folder only when allowed: the owner sets mask and folder
// and then switches ReadEnabled on. Directories appear as "[name]", files in lower case.
#include <QListWidget>
#include <QString>
#include <cstdint>

// The entry kinds a file list shows.
enum tFileTypeBit : uint8_t {
  ftReadOnly = 1,
  ftHidden = 2,
  ftSystem = 4,
  ftVolumeID = 8,
  ftDirectory = 16,
  ftArchive = 32,
  ftNormal = 128
};

class TBreloxFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TBreloxFileListBox(QWidget* parent = nullptr);

  bool ReadEnabled() const { return readEnabled_; }
  // Switching it on reads the folder.
  void SetReadEnabled(bool value);
  QString Directory() const { return directory_; }
  void SetDirectory(const QString& directory);
  // Patterns separated by ";" (default "*.*").
  QString Mask() const { return mask_; }
  void SetMask(const QString& mask);
  uint8_t FileType = ftNormal;
  bool ShowGlyphs = false;
  int Columns() const { return columns_; }
  void SetColumns(int columns);

  // Reads the folder (only with a window and ReadEnabled on).
  void ReadFileNames();

 private:
  bool readEnabled_ = false;
  QString directory_;
  QString mask_ = QStringLiteral("*.*");
  int columns_ = 0;
};
