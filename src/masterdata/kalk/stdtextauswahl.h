#pragma once
// What an operation asks the user when it inserts new sections: the standard texts chosen in
// the standard-text selection (with multiple choice), and whether the Ctrl key is held (then
// an empty section is inserted instead). The widget layer installs the selection; the Ctrl
// key is read from the keyboard unless a test replaces it. The rounding of work-plan times
// to whole minutes is an application setting kept here as well.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One standard text chosen: the stored two-character catalogue code, number and sub-number.
struct tStdTextWahl {
  QString Katalog;
  QString Nummer;
  QString Zusatz;
};

// Shows the selection; nullopt when it is cancelled. A failure raises an Exception.
using tStdTextAuswahlHook = std::function<std::optional<std::vector<tStdTextWahl>>()>;
void SetStdTextAuswahlHook(tStdTextAuswahlHook Hook);
// The selection; without installed selection nothing is chosen (nullopt).
std::optional<std::vector<tStdTextWahl>> WaehleStdTexte();

// True while the Ctrl key is held; QGuiApplication::queryKeyboardModifiers unless replaced
// (nil restores it).
void SetCtrlTasteHook(std::function<bool()> Hook);
bool IsCtrlGedrueckt();

// Work-plan te rounded to whole multiples of 60; off unless the application switches it on.
void SetArbeitsplanRundung(bool On);
bool GetArbeitsplanRundung();
