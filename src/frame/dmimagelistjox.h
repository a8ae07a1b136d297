#pragma once
// The shared image lists of the main window's menus, actions and tool bars: 72 pictures of
// 24 x 24 pixels and 15 of 16 x 16. The pictures are the program's own simple glyphs.
#include <QIcon>
#include <QList>
#include <QObject>

class TDMImageListJOX : public QObject {
  Q_OBJECT
 public:
  explicit TDMImageListJOX(QObject* parent = nullptr);
  ~TDMImageListJOX() override;
  QList<QIcon> ImageList24x24;
  QList<QIcon> ImageList16x16;
};

// The module the program entry made (nullptr before and after).
TDMImageListJOX* DMImageListJOX();
