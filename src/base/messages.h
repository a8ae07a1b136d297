#pragma once
// The message routines every part of the program uses to report and ask. They go through
// the presenter seam of the platform layer.
#include <QString>

void ShowError(const QString& text);
void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
