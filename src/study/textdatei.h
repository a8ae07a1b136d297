#pragma once
// Reading the old text formats of studies the way a Pascal text file reads them: lines that
// end in CR LF (a lone CR or LF also ends a line), short strings of at most 255 characters,
// fixed-width fields that stop at the line end, and decimal numbers separated by blanks or
// line ends. The text ends at the first end-of-file byte (26, Ctrl-Z) or at the end of the
// file, whichever comes first. An input error (a missing file, reading past the end, a number
// that cannot be read) is kept until it is cleared, and every read after it reads nothing.
//
// The file is read through a small buffer: an endless line or a huge file costs time in
// proportion to its size but no memory beyond the buffer and the 255 characters kept.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

// A real of a text study: a decimal number in the range of the study's floats (the old files'
// reals never go beyond it; one that did would become an infinity in the study).
bool StudyReal(const QByteArray& text, long double& value);

class tTextDatei {
 public:
  // Opens the file for reading; a file that cannot be opened is an input error.
  explicit tTextDatei(const QString& fileName);
  tTextDatei(const tTextDatei&) = delete;
  tTextDatei& operator=(const tTextDatei&) = delete;

  QString Name() const { return File_.fileName(); }
  bool Fehler() const { return Fehler_; }
  void SetFehler() { Fehler_ = true; }
  // No byte left.
  bool Eof();

  // The rest of the line (at most max bytes kept), then past its end. At the end of the file
  // nothing is left to read: an input error.
  QByteArray ReadLine(int max = 255);
  // Up to n bytes of the current line; stops before the line end.
  QByteArray Read(int n);
  // A decimal number after blanks, tabs and line ends; a missing or malformed number is an
  // input error (the value is then 0).
  bool ReadInt(int64_t& value);
  // As StudyReal.
  bool ReadReal(long double& value);
  // Skips the rest of the line and its end.
  void ReadLn();
  // The next byte (-1 at the end), consumed or not.
  int Get();
  int Peek();

 private:
  bool Fill();
  QByteArray ReadToken();

  QFile File_;
  QByteArray Buffer_;
  int Pos_ = 0;
  bool Fehler_ = false;
  // The end-of-file byte was met: nothing after it is read.
  bool Dateiende_ = false;
};

// The bytes of a line without trailing blanks and without the blanks and middle dots (183) at
// both ends; the trimmed text of a raw line.
QByteArray TrimZeile(const QByteArray& zeile);
