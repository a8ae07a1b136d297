#pragma once
// Values in the fixed cells of the report's tables. The column widths and fonts of the list
// pages were laid out for numbers of ordinary size; a study with ten thousand points or over a
// hundred hours of recorded time has longer numbers. A number cut at its cell edge reads as a
// different number ("10000" as "0000"), so a value (a number, a date, a time, a name of the
// master data) that is wider than its cell is written in a smaller font instead; captions are
// chosen to fit and never pass through here.
#include <QString>
#include <cstdint>

class tMetaFileRecorder;

// While it lives, the recorder's font is made smaller, when `text` without its padding blanks is
// wider than `breite`, so that it fits, but not below half its height (a longer text is then
// cut as before). The destructor gives the font its height back.
class tZellenEinpassung {
 public:
  tZellenEinpassung(tMetaFileRecorder& r, const QString& text, int32_t breite);
  ~tZellenEinpassung();
  tZellenEinpassung(const tZellenEinpassung&) = delete;
  tZellenEinpassung& operator=(const tZellenEinpassung&) = delete;

 private:
  tMetaFileRecorder& r_;
  int hoehe_;
};
