#pragma once
// The messages and short names of the formula language's error codes (formel.h). The
// messages are texts of the language file; the short names fit narrow columns.
#include <QString>

// The message of code: empty for 0, the language text of a known code, otherwise language
// text 669 followed by the code in decimal.
void GetFormelFehlerText(int code, QString& text);
// The short name of code: empty for 0, "FEHLER<code>" for an unknown one.
void GetFormelFehlerKurz(int code, QString& text);
