#pragma once
// The working state of the printer-setup dialog without its widgets: the four margins (0.1 mm
// from the paper edge, shown in centimetres), their checks against the printer, the spinner
// steps and the messages for refused entries. The dialog shows and edits what this model holds.

#include <QString>
#include <array>
#include <cstdint>

class tExtendedPrinter;

class tPrinterSetupModel {
 public:
  // Margin indexes as everywhere in the printing code.
  enum : int { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

  explicit tPrinterSetupModel(tExtendedPrinter* printer);

  tExtendedPrinter* Printer;
  std::array<int32_t, 4> Margins{};  // MarginLeft, MarginTop, MarginRight, MarginBottom

  // True when the printer takes the working margin of side i as it is.
  bool CheckOffset(int i);
  // The edit text of side i: the margin in centimetres with two decimals.
  QString FillOffsetEdit(int i) const;
  // Converts an edit text into the margin of side i: 0 taken, 1 no number, 2 out of range (the
  // margin keeps its old value in both failure cases).
  int ConvertOffsetString(int i, const QString& text, int32_t& margin);
  // ConvertOffsetString for the working margin with the error messages of a refused entry.
  int ReadNewOffset(int i, const QString& text);
  void IncOffset(int i);
  void DecOffset(int i);
  // A spinner click (up or down); a step the printer refuses is reported and undone.
  void Spin(int i, bool up);
  // After another printer was chosen: margins the new printer refuses take its current ones.
  void AdoptPrinterChange();
  // Sets the four working margins on the printer (the OK button).
  void Apply();

  // The margin's name (texts 54, 53, 55, 56).
  static QString MarginName(int i);

 private:
  void CheckIndex(int i, const char* routine) const;
};
