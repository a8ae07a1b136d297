#pragma once
// Texts by number from the loaded language file (texts numbered from 1). With no file
// loaded, or a number of 0, below 0 or beyond the last text, the text is empty. One language
// file is loaded at a time; it lives until CloseLanguageFile or the next OpenLanguageFile.
#include <QString>
#include <memory>

class tLanguageFile;

QString GetLanguageText(int nr);
// Replaces the loaded file. The previous file is gone even when the new one fails; a
// failure raises "Fehler beim Öffnen der Sprachdatei "<name>"." + CR + the reason.
void OpenLanguageFile(const QString& fileName);
void CloseLanguageFile();
bool IsLanguageFileOpen();
// OpenLanguageFile with the name of the last OpenLanguageFile.
void ReopenLanguageFile();
QString LanguageFileName();
// The loaded file (nullptr when none).
const tLanguageFile* LoadedLanguageFile();
// Installs a file that was read or built elsewhere (tools and tests).
void SetLoadedLanguageFile(std::unique_ptr<tLanguageFile> file);
// Unit shutdown: closes the file and forgets the name.
void DoneLanguageTexts();
