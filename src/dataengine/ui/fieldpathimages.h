#pragma once
// The sixteen 16 x 16 images of the field-path views: 0-7 the field kinds (4 value field +
// 2 user field + 1 list), 8-15 the selected forms of 0-7 (folders opened, braces again).
#include <QPixmap>

inline constexpr int kFieldPathImageCount = 16;
QPixmap FieldPathImage(int index);
