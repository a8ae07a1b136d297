/*
 * Fills a list widget with the entries of one folder that match a ";"-separated mask and the
 * FileType bits. The folder, mask and read-switch setters each store their value and then call
 * ReadFileNames. ReadFileNames does nothing until ReadEnabled is on and the native window exists,
 * so an owner can set several properties and have only one read happen. Directories get bracketed
 * names and other files lower-case names, each optionally with a style icon.
 */
#include "frame/ui/breloxfilelistbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStyle>

TBreloxFileListBox::TBreloxFileListBox(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("FileListBox"));
}

void TBreloxFileListBox::SetReadEnabled(bool value) {
  readEnabled_ = value;
  ReadFileNames();
}

void TBreloxFileListBox::SetDirectory(const QString& directory) {
  directory_ = directory;
  ReadFileNames();
}

void TBreloxFileListBox::SetMask(const QString& mask) {
  mask_ = mask;
  ReadFileNames();
}

void TBreloxFileListBox::SetColumns(int columns) {
  columns_ = columns;
  // Several columns: the names flow top to bottom and wrap into the next column.
  setFlow(QListView::TopToBottom);
  setWrapping(columns > 0);
}

void TBreloxFileListBox::ReadFileNames() {
  // WA_WState_Created is set only once the native window exists; before that the setters just
  // store their values.
  if (!readEnabled_ || !testAttribute(Qt::WA_WState_Created)) return;
  clear();
  // An empty directory means the process's current folder.
  QDir dir(directory_.isEmpty() ? QDir::currentPath() : directory_);
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon programIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  int count = 0;
  bool waitCursor = false;
  // Each pattern is listed on its own and appended, so sorting holds only within one pattern and a
  // name matching two patterns appears twice.
  for (const QString& pattern : mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // "*.*" of the platform matches every name, also names without an extension.
    const QString p = pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed();
    const QFileInfoList entries =
        dir.entryInfoList({p}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries) {
      // ftNormal admits every entry; without it an entry must be a directory, hidden, or a
      // read-only file under the matching bit. ftSystem, ftVolumeID and ftArchive are not tested
      // here.
      bool match = (FileType & ftNormal) != 0;
      if (!match) {
        if ((FileType & ftDirectory) && fi.isDir()) match = true;
        if ((FileType & ftHidden) && fi.isHidden()) match = true;
        if ((FileType & ftReadOnly) && fi.isFile() && !fi.isWritable()) match = true;
      }
      if (!match) continue;
      // The wait cursor goes on at the 100th shown entry and is restored once, after all patterns.
      if (++count == 100 && !waitCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor = true;
      }
      auto* item = new QListWidgetItem(this);
      if (fi.isDir()) {
        item->setText(QStringLiteral("[%1]").arg(fi.fileName()));
        if (ShowGlyphs) item->setIcon(folderIcon);
      } else {
        item->setText(fi.fileName().toLower());
        const QString ext = fi.suffix().toLower();
        // These four extensions get the computer icon; every other file gets the plain file icon.
        const bool program = ext == QLatin1String("exe") || ext == QLatin1String("com") ||
                             ext == QLatin1String("bat") || ext == QLatin1String("pif");
        if (ShowGlyphs) item->setIcon(program ? programIcon : fileIcon);
      }
    }
  }
  if (waitCursor) QGuiApplication::restoreOverrideCursor();
}
