#pragma once
// Installs the hooks this folder serves to the folders below it and to its own models: the
// login, path-check, path-settings and user-administration dialogs. The application object
// installs the hooks bound to it (title, debug setting, settings file, user list, colour
// depth, form adjuster, language-editor services) while it lives. Called once at start-up
// (InitializeUnits).
void InstallFrameHooks();
