#pragma once
// Code-page conversion of short strings between the Windows code page of the user-interface
// language (in memory) and a DOS code page (in files), and the German upper case.
//
// Texts in memory are QString. The byte forms used on disk are:
//  - "ANSI" bytes: the Windows code page in force (1252, or 1251 for variant 3);
//  - "OEM" bytes: the DOS code page in force (437, 860 for variant 2, the own Cyrillic set
//    for variant 3).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

// Selects the table pair: 2 Portuguese, 3 Russian, anything else variant 0.
void SetOemCodePage(int variant);
int OemCodePageVariant();

// In-place conversion of bytes >= 128: Direction 0 DOS to Windows, 1 Windows to DOS,
// any other direction changes nothing.
void ConvertOemAnsi(QByteArray& s, int direction);
QByteArray ConvertOemAnsiCopy(const QByteArray& src, int direction);
inline QByteArray AnsiToOemCopy(const QByteArray& src) { return ConvertOemAnsiCopy(src, 1); }
inline QByteArray OemToAnsiCopy(const QByteArray& src) { return ConvertOemAnsiCopy(src, 0); }
inline void OemToAnsiStr(QByteArray& s) { ConvertOemAnsi(s, 0); }

// The table entries themselves (index: the byte, 128..255).
uint8_t AnsiToOemByte(uint8_t b);
uint8_t OemToAnsiByte(uint8_t b);

// Windows code page in force <-> Unicode. Characters the code page lacks become '?'.
QString AnsiToUnicode(const QByteArray& ansi);
QByteArray UnicodeToAnsi(const QString& text);
// Windows-1252 <-> Unicode regardless of the variant (profile files and the like).
QString Latin1252ToUnicode(const QByteArray& bytes);
QByteArray UnicodeToLatin1252(const QString& text);

// Short-string forms: text <-> DOS bytes through the Windows code page in force.
QByteArray UnicodeToOem(const QString& text);
QString OemToUnicode(const QByteArray& oem);

// German upper case: a..z and the three small umlauts become capitals; everything else
// (sharp s, accented letters) stays.
QChar UpCaseGerman(QChar ch);
QString UpperCaseGerman(const QString& s);
