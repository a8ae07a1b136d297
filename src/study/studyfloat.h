#pragma once
// Floats read from a study file: AKs, BZMs, times and values. NaN or an infinity would flow into
// every time computed from it, so such a value fails the read as damaged contents.

#include <QString>
#include <cstdint>

#include "base/stream/finitefloat.h"

class tTVStream;

// ErrorInfo of the read error a study part sets when a stored float is not a finite number, one
// for each part, so that the study loader's box for an invalid number says what could not be
// read: the points, the sections, ... The parts of a study kept in the master-data layer (basic
// values, surcharge ranges) set theirs through the same reader.
inline constexpr uint16_t kStudieFehlerKeineZahl = kStreamFehlerKeineZahl;  // a point
inline constexpr uint16_t kStudieFehlerKeineZahlAbschnitt = 0xFFF2;
inline constexpr uint16_t kStudieFehlerKeineZahlAktDaten = 0xFFF3;
inline constexpr uint16_t kStudieFehlerKeineZahlProtokoll = 0xFFF4;
inline constexpr uint16_t kStudieFehlerKeineZahlZusatzzeit = 0xFFF5;
inline constexpr uint16_t kStudieFehlerKeineZahlAblauftext = 0xFFF6;
inline constexpr uint16_t kStudieFehlerKeineZahlArbeitsplatz = 0xFFF7;
inline constexpr uint16_t kStudieFehlerKeineZahlGrundwerte = kStreamFehlerKeineZahlGrundwerte;
inline constexpr uint16_t kStudieFehlerKeineZahlZuschlag = kStreamFehlerKeineZahlZuschlag;

// Reads a float; one that is NaN or infinite sets the stream's read error with the part's
// ErrorInfo (one of the above) unless an error is set already, and reads as 0.
float ReadStudyFloat(tTVStream& s, uint16_t part = kStudieFehlerKeineZahl);

// What could not be read, for the ErrorInfo of a float that is no number ("Die Meßpunkte können
// nicht gelesen werden." ...); empty for any other ErrorInfo.
QString KeineZahlTeilText(uint16_t errorInfo);
