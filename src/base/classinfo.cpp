/*
 * Defines tClassInfo's destructor out of line as the default.
 */
#include "base/classinfo.h"

tClassInfo::~tClassInfo() = default;
