#pragma once
// Small shared routines without state: the packed date and time records, filling and
// trimming texts, German umlaut transliteration, a wildcard find and a simple mask match,
// path shortening for display, the end of significant text in a buffer, and the math
// routines of the formula language.
//
// A "short string" result (the SStr routines) holds at most 255 characters. A character set
// is given as the text of its characters.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "base/text/datetimerecords.h"

// Three-word date: year, month, day.
struct tDatumWords {
  uint16_t Jahr = 0;
  uint16_t Monat = 0;
  uint16_t Tag = 0;
};

inline constexpr int kMaxShortStr = 255;
// The program-wide trim set: the blank and the middle dot.
QString TrimCharSet();

// ---- Dates and times --------------------------------------------------------------------
void StrToDatumRec(const QString& text, tDatumRec& date);
void StrToUhrzeitRec(const QString& text, tUhrzeitRec& time);
// date-time: days since 1899-12-30, the time of day as the fraction.
void DateTimeToDatumRec(tDatumRec& date, double dateTime);
void DateTimeToUhrzeitRec(tUhrzeitRec& time, double dateTime);
void GetCurrentDatumRec(tDatumRec& date);
void GetCurrentUhrzeitRec(tUhrzeitRec& time);
// Date and time of one reading of the clock (they belong together at midnight too).
void GetCurrentDatumUhrzeitRec(tDatumRec& date, tUhrzeitRec& time);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
bool IsValidDatumRec(const tDatumRec& date);
bool IsValidDatumWords(const tDatumWords& date);
bool IsZeroDatumRec(const tDatumRec& date);
int GetCurrentYear();
// The two-digit-year century window of the run-time library: 50 at program start, the
// application object sets 49.
int TwoDigitYearCenturyWindow();
void SetTwoDigitYearCenturyWindow(int window);
uint16_t ExpandTwoDigitYear(uint16_t year);
uint16_t ExpandTwoDigitYear(uint16_t year, int currentYear, int window);
QString DatumRecToStr(const tDatumRec& date);
QString UhrzeitRecToStr(const tUhrzeitRec& time, bool withSeconds);

// ---- Short strings ----------------------------------------------------------------------
QString SpaceSStr(int n);
QString CharSStr(QChar ch, int n);
QString PadRightSStr(const QString& s, int width);
QString PadLeftSStr(const QString& s, int width);
QString AlignRightSStr(const QString& s, QChar fillChar, int width);
QString StripCharsSStr(const QString& s, const QString& charSet, int mode);
QString TrimSStr(const QString& s);
void TrimSStrInPlace(QString& s, int maxLen);

// ---- Texts ------------------------------------------------------------------------------
QString SpaceStr(int n);
QString CharStr(QChar ch, int n);
QString CenterStr(const QString& s, int width);
QString PadRightStr(const QString& s, int width);
QString PadStr(const QString& s, int32_t width, QChar fillChar, bool atEnd);
QString AlignRightStr(const QString& s, QChar fillChar, int width);
QString LeftStr(const QString& s, int n);
QString RightStr(const QString& s, int n);
QString IntToStrZero(uint16_t value, int width);
QString ReplaceUmlauts(const QString& s, bool upper);
// Modes: 0 leading, 1 trailing, 2 both, 3 every character of the set, 4 and 5 all but the
// last of the set between its first and last occurrence; above 5 unchanged.
QString StripChars(const QString& s, const QString& charSet, int mode);
QString TrimStr(const QString& s);
void TrimStrInPlace(QString& s);
QString LineBreaksToBlanks(const QString& s);
int32_t LastCharPos(QChar ch, const QString& s);
QString ReplaceDecimalSep(const QString& s, const QString& repl);
inline QString IIfStr(bool flag, const QString& a, const QString& b) { return flag ? a : b; }
inline int32_t IIfInt(bool flag, int32_t a, int32_t b) { return flag ? a : b; }
QString JoinStr(const QString& a, const QString& b, const QString& sep);
bool FindWildcardPos(const QString& s, const QString& pattern, int32_t& pos);
bool MatchMask(const QString& mask, const QString& s);
// Shortens a path for display; "/" and "\" both separate directories.
QString ShortenPath(const QString& path, int maxLen);
// 0-based index of the last character that counts in a text ending at the first NUL or
// Ctrl-Z; -1 for nullptr or a text with nothing that counts.
int32_t LastTextCharIndex(const char* buffer);

// ---- Math and memory --------------------------------------------------------------------
// Error 0 ok, 1 zero to a negative power, 4 out of range (Result unchanged), 5 negative base
// with a broken exponent.
void PowerChecked(long double& result, int32_t& error, long double base, long double exponent);
int SignOfExt(long double x);
int32_t RoundUp(long double x);
void ValSmallInt(const QString& s, int16_t& value, int32_t& code);
bool EqualBytes(const void* a, const void* b, uint16_t count);
bool IsZeroWords(const uint16_t* words, uint16_t count);
