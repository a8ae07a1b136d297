#pragma once
// Reception of a device system file: the device answers the version request with a message
// code instead of its version, then sends a file that the user should keep.

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;
class TBreloxComPort;

inline constexpr uint16_t kSystemFileCodeA = 0x8200;
inline constexpr uint16_t kSystemFileCodeB = 0x8400;
// The file name proposed for a device system file.
inline constexpr const char* kSystemFileName = "SaveArea.DSD";

// Receives and saves a device system file when messageCode is one of the two system-file
// codes; otherwise returns 0 without receiving. With an owner the user chooses where to
// save (and is asked to retry when cancelling); without one the file is saved as
// "SaveArea.DSD" in the current directory. A failed save is reported ("Die Datei ... konnte
// nicht gespeichert werden.") and the received data kept: with an owner the save dialog
// comes again, without one the retry question decides whether to save again.
int ReceiveSystemFile(TBreloxComPort* port, uint16_t answerCode, uint16_t messageCode, QWidget* owner);

// The save dialog asked for the file name (the proposed name preselected); an empty name means
// cancelled. The widget layer installs the file dialog (transfer/ui/transferui.h).
using tSystemFileSaveDialog = std::function<QString(QWidget* owner, const QString& proposedName)>;
void SetSystemFileSaveDialog(tSystemFileSaveDialog dialog);
