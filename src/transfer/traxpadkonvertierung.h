#pragma once
// Turns the text lines a TRAXPAD device sent in its study mode into a time study.
//
// Line 1 is the header (flags, rating settings, names, values A and B); the lines up to the
// first one starting with STX are periods (start time, date, end time); then blocks: a block
// header (STX, section number, device time-kind code, divisor flag, factor) followed by lines
// of 18-character measuring-point groups ("*" fault mark, single time, cumulative time,
// rating). Positions below and in the code count from 1. Every field is read only where the
// line holds it: a line too short for a field, or a field that is no number or does not fit,
// is a format error and nothing is converted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class tZeitstudie;

// What the conversion found besides the study (for the caller and for tests).
struct tTraxpadKonvertierung {
  bool Formatfehler = false;   // the conversion was dropped (text 2688 was shown)
  bool AkkuMeldung = false;    // the battery message about the period lines was shown
  bool TextFlag = true;        // header position 1
  bool ZehntelFlag = false;    // header position 1: factors with a tenth place
  long double WertA = 0;
  long double WertB = 0;       // after the fault total was taken into account
  int32_t Stoerzeit = 0;       // sum of the single times of the points marked "*"
  int Fehlerzeile = 0;         // 1-based line of the format error that dropped the conversion
};

// The device time kind of a two-character code (first match in the table; 19 when none).
int TraxpadZeitart(const QByteArray& code);

// Converts the lines; nullptr after a format error (an information box with text 2688 has
// then been shown). `jahr` is the year of the period dates (0: the current year).
std::unique_ptr<tZeitstudie> KonvertiereTraxpad(const QList<QByteArray>& zeilen, tTraxpadKonvertierung* info = nullptr,
                                                int jahr = 0);

// The battery message shown once when period lines could not be read.
QString TraxpadAkkuMeldung();
