#pragma once
// Installs the frame's dialogs behind the hooks of the application object and the models:
// the login, the search-path settings (also as the start-up check opens them) and the user
// administration.
void InstallFrameDialogs();
