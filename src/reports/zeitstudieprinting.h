#pragma once
// The section filters of the time-study report: which sequence sections of a work place the
// report prints when outliers are hidden (sections without observations) and when only basic
// times are chosen (classes 4, 5, 9, 10 and 14 of the time kind). The report document asks
// them for every section it places.
#include <cstdint>

class tAPlatz;
class tAblaufabschnitt;

// True when outliers are not hidden, else when section i (1-based) holds an observation.
bool CheckDisabledAA(const tAPlatz* ap, int i, bool ausreisserAusblenden);
// True when the class of the section's time kind in the work place's time-kind group is
// 4, 5, 9, 10 or 14.
bool IsBasicTimeAA(const tAPlatz* ap, const tAblaufabschnitt* aa);
// True when not only basic times are chosen, else IsBasicTimeAA of section i.
bool CheckBasicTimeAA(const tAPlatz* ap, int i, bool basicTimesOnly);
// 1 when neither filter is on; else the position of the first section that passes both,
// 0 when none does.
int GetFirstAA(const tAPlatz* ap, bool ausreisserAusblenden, bool basicTimesOnly);
