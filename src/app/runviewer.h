#pragma once
// The main part of the program entry, after the units were initialised: creates the main
// window (which starts the application object), runs the message loop until the window
// closes and frees the window again. Without a language file or after a failed start it ends
// before the message loop with exit code 1. `exeDir`/`exeFile`/`parameters` as for tTaluApp.
#include <QString>
#include <QStringList>

int RunTaluViewer(const QString& exeDir = QString(), const QString& exeFile = QString(),
                  const QStringList* parameters = nullptr);
