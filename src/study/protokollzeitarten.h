#pragma once
// The codes of time kinds as the protocol prints them, from the program's time-kind list.
#include <QString>
#include <cstdint>

class tZAListe;

// The code of kind `nr` in group `gruppe`: trimmed, or padded to 4 characters with code4;
// empty without a time-kind list or for an invalid number.
QString ProtokollZeitartCode(uint8_t gruppe, int nr, bool code4);

// The time-kind list the protocol reads (not owned); nullptr: none.
void SetProtokollZAListe(const tZAListe* liste);
