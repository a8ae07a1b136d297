#pragma once
// Floats read from a study file: AKs, BZMs, times and values. NaN or an infinity would flow into
// every time computed from it, so such a value fails the read as damaged contents.

#include <cstdint>

class tTVStream;

// ErrorInfo of the read error a study part sets when a stored float is not a finite number; the
// study loader answers it with the text readers' box for an invalid number.
inline constexpr uint16_t kStudieFehlerKeineZahl = 0xFFF1;

// Reads a float; one that is NaN or infinite sets the stream's read error (kStudieFehlerKeineZahl)
// unless an error is set already, and reads as 0.
float ReadStudyFloat(tTVStream& s);
