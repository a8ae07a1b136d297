#pragma once
// The maker's symbol: a 154 x 154 picture drawn proportionally into a 130 x 130 box of a page.
#include <QImage>

class tMetaFileRecorder;

inline constexpr int GetBRELOXSymbolWidth() { return 130; }
inline constexpr int GetBRELOXSymbolHeight() { return 130; }

// The symbol's picture (154 x 154 pixels, 24 bits per pixel), made once.
const QImage& BRELOXSymbolBitmap();
// A null recorder raises "Ungültiger Rekorder (DrawBRELOXSymbol).".
void DrawBRELOXSymbol(tMetaFileRecorder* recorder, int x, int y);
