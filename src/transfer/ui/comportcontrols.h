#pragma once
// The port list in a combo box or on four radio buttons. Missing controls or enumerators
// raise EDevException with the routine's name.

#include <array>

class QComboBox;
class QRadioButton;
class tComPortEnumerator;

using tComPortButtons = std::array<QRadioButton*, 4>;

// Adds every entry's name with its port number as item data.
void FillCBoxComPort(QComboBox* box, tComPortEnumerator* enumerator);
// The selected entry's port number; 0 when nothing valid is selected.
int GetCBoxComPort(QComboBox* box);
// Selects the first entry with that number, else the first entry.
void SetCBoxComPort(QComboBox* box, int number);

// The first four entries on the buttons ("COMn", enabled, tag n); buttons without an entry
// read "COMx", are disabled and get tag 0. The tag is the button's "tag" property.
void InitRBtnsComPort(const tComPortButtons& buttons, tComPortEnumerator* enumerator);
// The tag of the first checked button; 0 when none is checked.
int GetRBtnsComPort(const tComPortButtons& buttons);
// Checks the buttons carrying the number; when none does, the first enabled button with a
// non-zero tag.
void SetRBtnsComPort(const tComPortButtons& buttons, int number);
