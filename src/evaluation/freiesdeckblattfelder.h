#pragma once
// The named fields of the free cover sheet and its two flat lists (measuring points and
// sequence sections of the current work place), filled from the study and its evaluation
// before a form job.
#include <cstdint>

class tFreiesDeckblatt;
class tZeitstudie;

// The texts, the result values, the group sums and the four degrees. The first five texts
// are written always, everything else only when the study holds sections. Durations go
// through ConvertFormularZeit. A nil study raises "Ungültige Zeitstudieninstanz.", a nil
// free cover sheet "Ungültige Deckblattinstanz." (routine "BelegeFelderFreiesDeckblatt").
void BelegeFelderFreiesDeckblatt(tZeitstudie* study, tFreiesDeckblatt* deckblatt);

// Rebuilds the point records (every point with `mpMitUnterbrechungen`, else those with
// interruption mark 0 or 1; sorted by AA number with `mpSortAblaufNr`, else by cumulative
// time) and the section records of the time-kind classes in `classWord` (in AA-number order
// with `aaSortAblaufNr`), then the section shares. Nil arguments raise as above (routine
// "BelegeFreieListen").
void BelegeFreieListen(tZeitstudie* study, tFreiesDeckblatt* deckblatt, bool mpSortAblaufNr,
                       bool mpMitUnterbrechungen, bool aaSortAblaufNr, uint16_t classWord);
