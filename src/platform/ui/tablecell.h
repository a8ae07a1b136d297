#pragma once
// What a table offers the in-place editors of its cells: how a key is treated, whether the
// table wants Tab keys, and the messages an editor sends it (a key to handle, a focus notice).
#include <QWidget>

namespace platform {

class tTableCell {
 public:
  virtual ~tTableCell() = default;
  // 0: the editor keeps the key; 1: a table key (the editor may keep left and right arrows);
  // 2: always a table key.
  virtual int FilterKey(int key, Qt::KeyboardModifiers modifiers) const = 0;
  virtual bool TableWantsTab() const = 0;
  // The key handed to the table window (a key-down message posted to it).
  virtual void PostTableKey(int key, Qt::KeyboardModifiers modifiers) = 0;
  // The editor got the focus; lost is the widget that had it.
  virtual void PostFocusNotice(QWidget* lost) = 0;
};

}  // namespace platform
