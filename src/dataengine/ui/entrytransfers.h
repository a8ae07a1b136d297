#pragma once
// Moving typed values between the screen-mask controls and their values (toEditor true: the
// value into the control; false: the control's content into the value; inList: the value is
// a list value and its current element is read or written), and the time-kind lists of the
// combo boxes.
#include <cstdint>

#include "base/fields/datavalue.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTextEdit;
class tBreloxBaseEntryField;
class TBreloxSimpleField;
class TBreloxDateField;
class TBreloxTimeField;
class TBreloxZeitField;
class TBreloxAdditionField;
class TMediaPanel;

// Every transfer raises "Ungültiger Editor." for a nil control and "Ungültiges
// Datenwert-Objekt." for a nil value; the typed ones "Ungültiger Datenfeldtyp." for a data
// type they do not serve. Content that does not validate leaves the value as it was.
void TransferStrData(TBreloxSimpleField* editor, tDataValue* value, bool inList,
                     tDataType dataType, bool toEditor);
void TransferNumData(TBreloxSimpleField* editor, tDataValue* value, bool inList,
                     tDataType dataType, bool toEditor);
void TransferDateData(TBreloxDateField* editor, tDataValue* value, bool inList, bool toEditor);
void TransferTimeData(TBreloxTimeField* editor, tDataValue* value, bool inList, bool toEditor);
void TransferZeitData(TBreloxZeitField* editor, tDataValue* value, bool inList,
                      tDataType dataType, bool toEditor);
void TransferAdditionData(TBreloxAdditionField* editor, tDataValue* value, bool inList,
                          bool toEditor);
void TransferDateTimeData(TBreloxSimpleField* editor, tDataValue* value, bool inList,
                          bool toEditor);
void TransferZAData(QComboBox* editor, tDataValue* value, bool inList, bool toEditor);
void TransferBooleanData(QCheckBox* editor, tDataValue* value, bool inList, bool toEditor);
void TransferFliesstextData(QPlainTextEdit* editor, tDataValue* value, bool inList,
                            bool toEditor);
// The same for a memo that aligns its text (the text is plain; trailing blanks are cut).
void TransferFliesstextData(QTextEdit* editor, tDataValue* value, bool inList, bool toEditor);
// The value's media list (a reference; nil before reading) is given to the panel to show; back,
// the list the panel shows (the panel edits the attached list in place).
void TransferMediaItemsData(TMediaPanel* editor, tDataValue* value, bool inList, bool toEditor);

// The time kinds of list zeitartTyp as items "code" or "code<TAB>name", the item data (user
// role) holding the 1-based number.
void FillZAStrings(QComboBox* strings, uint8_t zeitartTyp, bool withNames);
// The number of item index; 19 when there is no such item.
uint8_t GetZAItemObject(const QComboBox* strings, int index);
// The first item holding number; 0 when none or without a list.
int IndexOfZAItemObject(const QComboBox* strings, int number);

void SetEntryFieldReadOnly(tBreloxBaseEntryField* field, bool value);
void SetEntryFieldRightAlign(tBreloxBaseEntryField* field, bool value);
