#pragma once
// The base of the system fields: objects that turn a placeholder [name,x,y] of a
// description text into text when it is printed. The program registers none, so every
// placeholder stays as written; the base is here for the description texts that ask.
#include <QByteArray>
#include <QString>
#include <cstdint>

class tSysFeld {
 public:
  virtual ~tSysFeld() = default;
  // The field's text as a new buffer and its length.
  virtual void GetFieldText(uint16_t& len, QByteArray& buffer) = 0;
  // Whether the field answers to the placeholder name (trimmed, German upper case).
  virtual bool AcceptsName(const QString& name) = 0;

  void SetX(int32_t x) { X = x; }
  void SetY(int32_t y) { Y = y; }
  void SetMode(uint8_t mode) { Mode = mode; }
  void ResetMode() { Mode = DefaultMode; }

  int32_t X = -1;  // -1: the placeholder has no arguments
  int32_t Y = 0;
  uint8_t Mode = 0;
  uint8_t DefaultMode = 0;
};

// Copies text (a single blank when it is empty) into a new buffer of exactly its length, in
// the Windows code page, and returns that length.
void SetSysFeldText(uint16_t& len, QByteArray& buffer, const QString& text);
