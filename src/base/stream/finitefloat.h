#pragma once
// Floats read from a stored object whose NaN or infinity would flow into every value computed
// from them (times, quantities, surcharges): such a value fails the read as damaged contents.

#include <cstdint>

class tTVStream;

// ErrorInfo of the read error set when a stored float is not a finite number; the study loader
// answers it with the text readers' box for an invalid number.
inline constexpr uint16_t kStreamFehlerKeineZahl = 0xFFF1;
// The same for the parts a study keeps in the master-data layer, so that the box can say which
// part could not be read: the basic values and the surcharge ranges.
inline constexpr uint16_t kStreamFehlerKeineZahlGrundwerte = 0xFFF8;
inline constexpr uint16_t kStreamFehlerKeineZahlZuschlag = 0xFFF9;

// Reads a 4-byte float; one that is NaN or infinite sets the stream's read error with the
// ErrorInfo given (kStreamFehlerKeineZahl unless a part names its own) unless an error is set
// already, and reads as 0.
float ReadFiniteSingle(tTVStream& s, uint16_t errorInfo = kStreamFehlerKeineZahl);
// The same for a 10-byte extended value; the encodings the processor refuses as operands
// (a set exponent without the integer bit) count as no number too.
long double ReadFiniteExtended(tTVStream& s, uint16_t errorInfo = kStreamFehlerKeineZahl);
