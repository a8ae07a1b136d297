#pragma once
// Floats read from a study file: AKs, BZMs, times and values. NaN or an infinity would flow into
// every time computed from it, so such a value fails the read as damaged contents.

#include <cstdint>

#include "base/stream/finitefloat.h"

class tTVStream;

// ErrorInfo of the read error a study part sets when a stored float is not a finite number; the
// study loader answers it with the text readers' box for an invalid number. The parts of a
// study kept in the master-data layer (basic values, surcharge ranges) set the same one.
inline constexpr uint16_t kStudieFehlerKeineZahl = kStreamFehlerKeineZahl;

// Reads a float; one that is NaN or infinite sets the stream's read error (kStudieFehlerKeineZahl)
// unless an error is set already, and reads as 0.
float ReadStudyFloat(tTVStream& s);
