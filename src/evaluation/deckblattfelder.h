#pragma once
// The result fields of the standard cover sheet, filled from the evaluation of the study's
// current work place.
#include <QString>
#include <cstdint>

class tDeckblatt;
class tZeitstudie;

// Evaluates the current work place (record and time-kind accumulators) and writes fields 6
// (only with the calculation setting "MengeInDeckblatt"), 16 to 41 and 48; the current
// position becomes the main window's `APlatzNrBeimLaden`. Durations in the te display unit.
void BelegeFelderDeckblatt(tDeckblatt& deckblatt, tZeitstudie& study);

// Field 48 from its current text: the user's text in front of text 2237, "ZE" or text 2238
// (each cut at its first occurrence), then "ZE=" with the cycle epsilon (not for recording
// type 1 or an epsilon of 0), then "FL=" with the pieces per hour 6000 / te and text 2240.
QString DeckblattFeld48(const QString& alt, float zyklusEpsilon, uint8_t erfassungstyp, float te);

// The reference quantity of the te factor index: 1, 10, 100, 1000 for 0..3, else 1.
int32_t TeBezugsmenge(int32_t tefaktor);
