#pragma once
// Registration of the stored classes of the time-formula kinds: the general formula with its
// code, the TOMBEL regression formula with its terms and pre-transformations.
void RegisterZeitformelArtenClasses();
