#pragma once
// Fonts kept in settings files: the three font keys of a dialog's or printout's own section
// ("Schriftname", "Schriftgröße", "Schriftstiel"), and the conversions between the style
// bits and heights of the settings and QFont.
#include <QFont>
#include <QString>

#include "base/settings/breloxinifile.h"

// Reads face (default "Arial"), size in points (default 8) and style bits (default none);
// a face that is not installed gives Arial 8 without style.
void ReadFontFromIni(QFont& font, tBreloxCustomIniFile& iniFile, const QString& section);
// A font from a section of the application's settings file; a failure is shown as
// "Fehler beim Lesen der Einstellungen." + CR + the reason, and a font is returned anyway.
QFont CreateFontFromSettings(const QString& section);

tFontStyles FontStyles(const QFont& font);
void SetFontStyles(QFont& font, tFontStyles styles);
// The font height of the settings: negative for a character height in pixels.
int FontHeight(const QFont& font);
void SetFontHeight(QFont& font, int height);
// Whether a face is installed (or supplied by a metric-compatible substitute).
bool IsFontInstalled(const QString& face);
