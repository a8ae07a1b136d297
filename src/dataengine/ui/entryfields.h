#pragma once
// The system's data-entry fields on a QLineEdit: the entry-field machinery the fields rely on
// (value transfer with validation, modified state, range, zero display, error display) and the
// typed simple field. The date, time, duration and surcharge fields build on these classes.
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>

// Error codes an entry field reports for invalid input.
inline constexpr int kEntryErrorRange = 256;     // value outside RangeLo..RangeHi
inline constexpr int kEntryErrorInvalidNum = 257;  // text that is not a number

enum tZeroDisplay : uint8_t { zdShow = 0, zdHide = 1, zdHideUntilModified = 2 };

// The entry field: a line edit whose value is moved in and out by GetValue / SetValue through
// the field's transfer operation, after the field's validation.
class tBreloxBaseEntryField : public QLineEdit {
 public:
  explicit tBreloxBaseEntryField(QWidget* parent = nullptr);

  bool ShowError() const { return showError_; }
  void SetShowError(bool value);
  const QString& Error() const { return error_; }
  void SetError(const QString& value);

  // Validates the field; the value is produced only when the result is 0.
  int GetValue(void* data);
  void SetValue(const void* data);
  // The validation as the field runs it when the focus leaves (OnError gets a non-zero code).
  int ValidateField();

  // The text shown while the field does not edit (blanks for a hidden zero value).
  virtual QString GetDisplayText() const;

  bool EverModified() const { return everModified_; }
  bool InSetValue() const { return inSetValue_; }
  bool InGetValue() const { return inGetValue_; }
  bool InUserValidation() const { return inUserValidation_; }
  // Whether the field edits (focus); tests may force it offscreen.
  bool HasEditFocus() const { return forceFocus_ || hasFocus(); }
  void SetForceFocus(bool value) { forceFocus_ = value; }

  long double RangeLo = 0;
  long double RangeHi = 0;
  tZeroDisplay ZeroDisplay = zdShow;
  long double ZeroDisplayValue = 0;
  bool Uninitialized = false;
  bool ErrorState = false;
  int TextMargin = 2;
  std::function<void(int& code)> OnUserValidation;
  std::function<void(int code)> OnError;
  std::function<void(Qt::KeyboardModifiers, int delta, QPoint pos)> OnMouseWheel;
  // After the field took the focus, and after it lost it (its validation has run by then).
  std::function<void()> AfterEnter;
  std::function<void()> AfterExit;

  // Builds the field's text anew, as re-creating the control does.
  virtual void RecreateWnd();

 protected:
  // Get (true) fills data from the text, set writes data as text; no data gives 0.
  virtual int efTransfer(void* data, bool get) = 0;
  virtual int efValidateField() = 0;
  // Runs OnUserValidation unless one is running already.
  int RunUserValidation(int code);
  // The characters the field lets into its text (picture check and the like).
  virtual bool AcceptsChar(QChar ch) const;
  // The character a typed or pasted one becomes (the upper-case picture); itself by default.
  virtual QChar ConvertChar(QChar ch) const { return ch; }

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void insertFromPaste();

 private:
  bool showError_ = false;
  QString error_;
  bool everModified_ = false;
  bool inSetValue_ = false;
  bool inGetValue_ = false;
  bool inUserValidation_ = false;
  bool forceFocus_ = false;
};

// Draws the error text of a field over its background (used by the fields' painting).
void PaintErrorEF(const QString& text, tBreloxBaseEntryField* field, int top);

// A field whose value lives in its text, converted by the subclass.
class tBreloxExtEntryField : public tBreloxBaseEntryField {
 public:
  explicit tBreloxExtEntryField(QWidget* parent = nullptr);
  // Creates the window: the first time with the initial value, later keeping the value.
  void CreateWnd();
  void RecreateWnd() override { CreateWnd(); }
  QString GetDisplayText() const override;

 protected:
  virtual void InitValue() = 0;
  virtual bool IsCharAllowed(QChar ch) const = 0;
  virtual bool IsZeroValue(const QString& text) const = 0;
  virtual void TransferValue(void* data, bool get) = 0;
  virtual int ValidateValue() = 0;

  int efTransfer(void* data, bool get) override;
  int efValidateField() override { return RunUserValidation(ValidateValue()); }
  bool AcceptsChar(QChar ch) const override;

 private:
  bool created_ = false;
};

// The simple data types of the entry field.
enum tSimpleDataType : uint8_t {
  sftString = 0, sftChar, sftBoolean, sftYesNo, sftLongInt, sftWord, sftInteger, sftByte,
  sftShortInt, sftReal, sftExtended, sftDouble, sftSingle, sftComp
};

// A typed field. Data passed to GetValue / SetValue by type: QString (sftString), QChar
// (sftChar), bool (sftBoolean, sftYesNo), int32_t, uint16_t, int16_t, uint8_t, int8_t,
// double (sftReal, sftDouble), long double (sftExtended), float (sftSingle), int64_t (sftComp).
class tBreloxCustomSimpleField : public tBreloxBaseEntryField {
 public:
  explicit tBreloxCustomSimpleField(QWidget* parent = nullptr);

  tSimpleDataType DataType() const { return dataType_; }
  void SetDataType(tSimpleDataType value);
  QChar PictureChar() const { return picture_; }
  // "!" lets any character in and makes letters upper case; "X" any character as typed.
  void SetPictureChar(QChar value) { picture_ = value; }
  uint8_t DecimalPlacesEx() const { return decimalPlacesEx_; }
  int DecimalsLimit() const { return decimalsLimit_; }
  QString GetDisplayText() const override;

  QChar PadChar = u' ';
  QChar PasswordChar = u'*';
  bool PasswordMode = false;

 protected:
  void ApplyTypeDefaults();
  void ClearExactValue();
  bool IsFloatType() const;
  bool IsNumericType() const;
  int efTransfer(void* data, bool get) override;
  int efValidateField() override;
  bool AcceptsChar(QChar ch) const override;
  QChar ConvertChar(QChar ch) const override;

  tSimpleDataType dataType_ = sftString;
  QChar picture_ = u'X';
  uint8_t lastDecimals_ = 0;
  long double exact_ = 0;
  uint8_t decimalPlacesEx_ = 0;
  int decimalsLimit_ = 0;

 private:
  int PlatformTransfer(void* data, bool get);
  int PlatformValidate();
  void DefaultRange();
};

class TBreloxSimpleField : public tBreloxCustomSimpleField {
 public:
  explicit TBreloxSimpleField(QWidget* parent = nullptr) : tBreloxCustomSimpleField(parent) {}
  int MaxLengthEx() const { return maxLength(); }
  void SetMaxLengthEx(int value);
  void SetDecimalPlacesEx(int value);
};

// ---- helpers shared by the numeric fields -------------------------------------------------
// Trimmed, not empty, and made only of "-" and decimal separators.
bool IsBlankNumberText(const QString& text);
// The text as a number: the decimal separator read as ".", an empty text as 0; false when
// it is no number.
bool EntryTextToFloat(const QString& text, long double& value);
// FloatToStrAuto trimmed of blanks and middle dots.
QString EntryFloatText(int width, int decimals, long double value);
