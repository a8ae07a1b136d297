#pragma once
// Whole numbers of a settings file that belong to a field of limited range: a stored value
// outside the range, or a text that is no number, gives the default, never a wrapped value.
#include <QString>
#include <cstdint>

#include "platform/inifile.h"

int32_t ReadIntegerInRange(platform::TCustomIniFile& ini, const QString& section, const QString& ident,
                           int32_t def, int64_t min, int64_t max);
