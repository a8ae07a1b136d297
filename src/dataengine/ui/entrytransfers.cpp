/*
 * Copies typed values between the screen-mask edit controls and their data values in either
 * direction, and fills and reads the time-kind combo boxes. Each Transfer function first checks
 * its control and value with Check, then branches on toEditor: true reads the value through
 * GetDataValue and shows it, false reads the control and stores it through SetDataValue. Numeric
 * transfers go through a long double, so the value's data type and the field's own type can
 * differ. When a field reports a failing read, the value is left as it was. The time-kind helpers
 * keep the 1-based number of each item as its item data, and TransferZAData relies on that.
 */
#include "dataengine/ui/entrytransfers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "dataengine/ui/datetimefields.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/ui/unitfields.h"
#include "media/ui/mediapanel.h"

namespace {

// Throws EDevException with the routine name for a null control first, then for a null value, so a
// call with both null reports only the control.
void Check(const void* editor, const void* value, const char* routine) {
  if (!editor)
    throw EDevException(QStringLiteral("Ungültiger Editor."), QString::fromLatin1(routine));
  if (!value)
    throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."),
                        QString::fromLatin1(routine));
}

// Marked noreturn so that callers can use it as a switch default without a break or a value.
[[noreturn]] void BadType(const char* routine) {
  throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), QString::fromLatin1(routine));
}

// Cuts only trailing U+0020 blanks; tabs and line breaks stay. For example, "ab  " gives "ab" and
// "   " gives an empty string.
QString TrimRight(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1) == u' ') --n;
  return s.left(n);
}

// The field's number in and out by the field's own data type, so a field of another numeric
// type than the value still gets a buffer of the size it expects.
void FieldSetNumber(TBreloxSimpleField* f, long double v) {
  // Each case converts v to the field's C type, so the conversion truncates. For example, 3.7 into
  // an sftByte field stores 3. sftExtended passes the long double itself.
  switch (f->DataType()) {
    case sftLongInt: { const int32_t x = int32_t(v); f->SetValue(&x); break; }
    case sftWord: { const uint16_t x = uint16_t(v); f->SetValue(&x); break; }
    case sftInteger: { const int16_t x = int16_t(v); f->SetValue(&x); break; }
    case sftByte: { const uint8_t x = uint8_t(v); f->SetValue(&x); break; }
    case sftShortInt: { const int8_t x = int8_t(v); f->SetValue(&x); break; }
    case sftComp: { const int64_t x = int64_t(v); f->SetValue(&x); break; }
    case sftReal: case sftDouble: { const double x = double(v); f->SetValue(&x); break; }
    case sftSingle: { const float x = float(v); f->SetValue(&x); break; }
    case sftExtended: f->SetValue(&v); break;
    // The error names TransferNumData whichever routine called in, since only TransferNumData uses
    // these helpers.
    default: BadType("TransferNumData");
  }
}

// Returns the field's GetValue code, where a non-zero code means the content did not validate. v
// is assigned even then, so callers must check the code before using v.
int FieldGetNumber(TBreloxSimpleField* f, long double& v) {
  int code = 0;
  switch (f->DataType()) {
    case sftLongInt: { int32_t x = 0; code = f->GetValue(&x); v = x; break; }
    case sftWord: { uint16_t x = 0; code = f->GetValue(&x); v = x; break; }
    case sftInteger: { int16_t x = 0; code = f->GetValue(&x); v = x; break; }
    case sftByte: { uint8_t x = 0; code = f->GetValue(&x); v = x; break; }
    case sftShortInt: { int8_t x = 0; code = f->GetValue(&x); v = x; break; }
    case sftComp: { int64_t x = 0; code = f->GetValue(&x); v = x; break; }
    case sftReal: case sftDouble: { double x = 0; code = f->GetValue(&x); v = x; break; }
    case sftSingle: { float x = 0; code = f->GetValue(&x); v = x; break; }
    case sftExtended: code = f->GetValue(&v); break;
    default: BadType("TransferNumData");
  }
  return code;
}

}  // namespace

void TransferStrData(TBreloxSimpleField* editor, tDataValue* value, bool inList,
                     tDataType dataType, bool toEditor) {
  Check(editor, value, "TransferStrData");
  if (dataType != dtShortString && dataType != dtPShortString && dataType != dtPChar &&
      dataType != dtFliesstext && dataType != dtChar)
    BadType("TransferStrData");
  if (toEditor) {
    QString s;
    // dtChar holds one byte. A zero byte shows as an empty field, and any other byte is converted
    // from the ANSI code page.
    if (dataType == dtChar) {
      uint8_t c = 0;
      GetDataValue(value, inList, &c);
      s = c ? AnsiToUnicode(QByteArray(1, char(c))) : QString();
    } else {
      GetDataValue(value, inList, &s);
      // PChar and Fliesstext values can be longer than 255 characters, so only the first 255 are
      // shown. Short strings already fit.
      if (dataType == dtPChar || dataType == dtFliesstext) s = s.left(255);
    }
    editor->setText(s);
    // Clears the modified flag so that loading the value does not count as a user edit.
    editor->setModified(false);
    return;
  }
  // Trailing blanks are dropped before storing, for every string type.
  const QString t = TrimRight(editor->text());
  if (dataType == dtChar) {
    // Only the first character is kept, converted to ANSI, and its first byte is stored. An empty
    // field stores 0.
    const uint8_t c = t.isEmpty() ? 0 : uint8_t(UnicodeToAnsi(t.left(1)).at(0));
    SetDataValue(value, inList, &c);
  } else {
    // Short strings are cut to 255 characters on the way back. PChar and Fliesstext keep the whole
    // text.
    const QString s = (dataType == dtShortString || dataType == dtPShortString) ? t.left(255) : t;
    SetDataValue(value, inList, &s);
  }
}

void TransferNumData(TBreloxSimpleField* editor, tDataValue* value, bool inList,
                     tDataType dataType, bool toEditor) {
  Check(editor, value, "TransferNumData");
  long double v = 0;
  if (toEditor) {
    // Reads the value in its own width and widens it to long double. An unsupported type throws
    // here, inside the switch default.
    switch (dataType) {
      case dtByte: { uint8_t x = 0; GetDataValue(value, inList, &x); v = x; break; }
      case dtWord: { uint16_t x = 0; GetDataValue(value, inList, &x); v = x; break; }
      case dtInt16: { int16_t x = 0; GetDataValue(value, inList, &x); v = x; break; }
      case dtInt32: { int32_t x = 0; GetDataValue(value, inList, &x); v = x; break; }
      case dtSingle: { float x = 0; GetDataValue(value, inList, &x); v = x; break; }
      case dtDouble: { double x = 0; GetDataValue(value, inList, &x); v = x; break; }
      case dtExtended: GetDataValue(value, inList, &v); break;
      default: BadType("TransferNumData");
    }
    // FieldSetNumber narrows again to the field's type. For example, a dtDouble 2.9 shown in an
    // sftInteger field becomes 2.
    FieldSetNumber(editor, v);
    return;
  }
  // In this direction the type check comes before the field is read, so a bad type throws without
  // touching the field.
  if (dataType != dtByte && dataType != dtWord && dataType != dtInt16 && dataType != dtInt32 &&
      dataType != dtSingle && dataType != dtDouble && dataType != dtExtended)
    BadType("TransferNumData");
  // A field whose content does not validate leaves the value unchanged.
  if (FieldGetNumber(editor, v) != 0) return;
  switch (dataType) {
    case dtByte: { const uint8_t x = uint8_t(v); SetDataValue(value, inList, &x); break; }
    case dtWord: { const uint16_t x = uint16_t(v); SetDataValue(value, inList, &x); break; }
    case dtInt16: { const int16_t x = int16_t(v); SetDataValue(value, inList, &x); break; }
    case dtInt32: { const int32_t x = int32_t(v); SetDataValue(value, inList, &x); break; }
    case dtSingle: { const float x = float(v); SetDataValue(value, inList, &x); break; }
    case dtDouble: { const double x = double(v); SetDataValue(value, inList, &x); break; }
    // Only dtExtended can reach this default, because the check above excludes every other type.
    default: SetDataValue(value, inList, &v); break;
  }
}

void TransferDateData(TBreloxDateField* editor, tDataValue* value, bool inList, bool toEditor) {
  Check(editor, value, "TransferDateData");
  if (toEditor) {
    tDatumRec d;
    GetDataValue(value, inList, &d);
    editor->SetAsDatum(d);
  } else {
    const tDatumRec d = editor->GetAsDatum();
    SetDataValue(value, inList, &d);
  }
}

void TransferTimeData(TBreloxTimeField* editor, tDataValue* value, bool inList, bool toEditor) {
  Check(editor, value, "TransferTimeData");
  if (toEditor) {
    tUhrzeitRec t;
    GetDataValue(value, inList, &t);
    editor->SetAsUhrzeit(t);
  } else {
    const tUhrzeitRec t = editor->GetAsUhrzeit();
    SetDataValue(value, inList, &t);
  }
}

void TransferZeitData(TBreloxZeitField* editor, tDataValue* value, bool inList,
                      tDataType dataType, bool toEditor) {
  Check(editor, value, "TransferZeitData");
  // dtZeit8 is stored as a double and dtZeit10 as a long double. The editor works in long double
  // for both.
  if (dataType != dtZeit8 && dataType != dtZeit10) BadType("TransferZeitData");
  long double v = 0;
  if (toEditor) {
    if (dataType == dtZeit8) {
      double d = 0;
      GetDataValue(value, inList, &d);
      v = d;
    } else {
      GetDataValue(value, inList, &v);
    }
    editor->SetAsZeit(v);
    return;
  }
  v = editor->GetAsZeit();
  // The field reports a failed parse through LastError. In that case the value keeps its old
  // contents.
  if (editor->LastError() != 0) return;
  if (dataType == dtZeit8) {
    const double d = double(v);
    SetDataValue(value, inList, &d);
  } else {
    SetDataValue(value, inList, &v);
  }
}

void TransferAdditionData(TBreloxAdditionField* editor, tDataValue* value, bool inList,
                          bool toEditor) {
  Check(editor, value, "TransferAdditionData");
  long double v = 0;
  if (toEditor) {
    GetDataValue(value, inList, &v);
    editor->SetValue(&v);
    return;
  }
  // The addition value is always a long double, and it is stored only when GetValue returns 0.
  if (editor->GetValue(&v) == 0) SetDataValue(value, inList, &v);
}

void TransferDateTimeData(TBreloxSimpleField* editor, tDataValue* value, bool inList,
                          bool toEditor) {
  Check(editor, value, "TransferDateTimeData");
  tDataValue* target = value;
  // For a list value the date-time sub-value is used directly. target is then no longer treated as
  // a list, so inList is not passed on below.
  if (inList) {
    auto* list = dynamic_cast<tListDataValue*>(value);
    if (!list) throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."),
                                   QStringLiteral("TransferDateTimeData"));
    target = list->GetSubValue(dtDateTime);
  }
  tDataValueConvertOptions o;
  // Default conversion options are used in both directions, so text written back is parsed with
  // the same settings used to display it.
  InitDataValueConvertOptions(o);
  if (toEditor) {
    QString s;
    GetDataValueAsStr(target, o, s);
    s = s.left(255);
    // The text passes the set-value operation of a text field; a field of another type
    // (whose value is no text) takes it as its plain text.
    if (editor->DataType() == sftString) {
      editor->SetValue(&s);
    } else {
      editor->setText(s);
      editor->setModified(false);
    }
    return;
  }
  QString s;
  if (editor->DataType() == sftString) {
    // A text field's GetValue may reject its content, and then the value is left alone. Other
    // field types hand over their raw text unchecked.
    if (editor->GetValue(&s) != 0) return;
  } else {
    s = editor->text();
  }
  SetDataValueAsStr(target, s, o);
}

void TransferZAData(QComboBox* editor, tDataValue* value, bool inList, bool toEditor) {
  Check(editor, value, "TransferZAData");
  if (toEditor) {
    uint8_t n = 0;
    GetDataValue(value, inList, &n);
    // An empty combo box gets index -1, meaning no selection. If no item holds the number,
    // IndexOfZAItemObject gives 0, so the first item is selected.
    editor->setCurrentIndex(editor->count() > 0 ? IndexOfZAItemObject(editor, n) : -1);
  } else {
    // With no selection the index is -1, and GetZAItemObject then returns 19.
    const uint8_t n = GetZAItemObject(editor, editor->currentIndex());
    SetDataValue(value, inList, &n);
  }
}

void TransferBooleanData(QCheckBox* editor, tDataValue* value, bool inList, bool toEditor) {
  Check(editor, value, "TransferBooleanData");
  if (toEditor) {
    uint8_t b = 0;
    GetDataValue(value, inList, &b);
    // Any non-zero byte checks the box. Reading back stores exactly 1 or 0.
    editor->setChecked(b != 0);
  } else {
    const uint8_t b = editor->isChecked() ? 1 : 0;
    SetDataValue(value, inList, &b);
  }
}

void TransferFliesstextData(QPlainTextEdit* editor, tDataValue* value, bool inList,
                            bool toEditor) {
  Check(editor, value, "TransferFliesstextData");
  if (toEditor) {
    QString s;
    GetDataValue(value, inList, &s);
    // Unlike TransferStrData, the memo shows and stores the whole text without a 255-character
    // limit. Only trailing blanks are cut on return.
    editor->setPlainText(s);
  } else {
    const QString s = TrimRight(editor->toPlainText());
    SetDataValue(value, inList, &s);
  }
}

void TransferFliesstextData(QTextEdit* editor, tDataValue* value, bool inList, bool toEditor) {
  Check(editor, value, "TransferFliesstextData");
  if (toEditor) {
    QString s;
    GetDataValue(value, inList, &s);
    editor->setPlainText(s);
  } else {
    const QString s = TrimRight(editor->toPlainText());
    SetDataValue(value, inList, &s);
  }
}

void TransferMediaItemsData(TMediaPanel* editor, tDataValue* value, bool inList, bool toEditor) {
  Check(editor, value, "TransferMediaItemsData");
  if (toEditor) {
    tMediaItems* list = nullptr;
    // Only the list pointer moves, in both directions. list starts as nullptr, so a value holding
    // no list hands a null list to the panel.
    GetDataValue(value, inList, &list);
    editor->SetMediaItems(list);
  } else {
    tMediaItems* list = editor->GetMediaItems();
    SetDataValue(value, inList, &list);
  }
}

void FillZAStrings(QComboBox* strings, uint8_t zeitartTyp, bool withNames) {
  if (!strings) return;
  // The box is cleared before ZeitartAccess is checked, so it is left empty when there is no
  // access object.
  strings->clear();
  const tZeitartAccess* za = ZeitartAccess();
  if (!za) return;
  const int count = za->GetCount(zeitartTyp);
  // Numbers run from 1 to count. A count of 0 or less adds no items.
  for (int n = 1; n <= count; ++n) {
    QString s = za->GetCode(zeitartTyp, n);
    if (withNames) s += u'\t' + za->GetName(zeitartTyp, n);
    strings->addItem(s, n);
  }
}

uint8_t GetZAItemObject(const QComboBox* strings, int index) {
  // A null box, a negative index or an index at or past count all return 19.
  if (!strings || index < 0 || index >= strings->count()) return 19;
  return uint8_t(strings->itemData(index).toInt());
}

int IndexOfZAItemObject(const QComboBox* strings, int number) {
  if (!strings) return 0;
  // A linear search returning the first match. A null box and an unmatched number both give 0.
  for (int i = 0; i < strings->count(); ++i)
    if (strings->itemData(i).toInt() == number) return i;
  return 0;
}

void SetEntryFieldReadOnly(tBreloxBaseEntryField* field, bool value) {
  if (field) field->setReadOnly(value);
}

void SetEntryFieldRightAlign(tBreloxBaseEntryField* field, bool value) {
  if (!field) return;
  // Keeps the vertical alignment bits and replaces only the horizontal part with right or left.
  const Qt::Alignment v = field->alignment() & Qt::AlignVertical_Mask;
  field->setAlignment(v | (value ? Qt::AlignRight : Qt::AlignLeft));
}
