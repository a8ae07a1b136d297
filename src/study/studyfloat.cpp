#include "study/studyfloat.h"

float ReadStudyFloat(tTVStream& s) { return ReadFiniteSingle(s); }
