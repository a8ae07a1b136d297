#pragma once
// What the language-project editor (base/ui/languageprojecteditor.h) needs of the application
// frame, and the switches the frame sets for it, kept apart from the editor's widgets so that
// the application object can set them.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// What the editor needs of the application frame. Unset entries fall back to: the program
// directory of the executable, the program directory as language directory, language
// editing allowed (no application object), white backgrounds, no main window, no progress.
class tLanguageEditorProgress {
 public:
  virtual ~tLanguageEditorProgress() = default;
  virtual void StepIt() = 0;
};
struct tLanguageEditorServices {
  std::function<QString()> ProgramDirectory;  // with trailing separator
  std::function<QString()> LanguagePath;      // directory of the range-item files
  std::function<bool()> LanguageEditingOn;    // the application object's switch
  std::function<uint32_t(int)> IndexColor;    // 0x00BBGGRR of an indexed colour
  std::function<QWidget*()> MainWindow;
  std::function<std::unique_ptr<tLanguageEditorProgress>(int steps, const QString& caption)> Progress;
};
void SetLanguageEditorServices(tLanguageEditorServices services);
const tLanguageEditorServices& LanguageEditorServices();
QString LanguageEditorProgramDirectory();

// The keyboard-redirection setting: read once from <program directory>BRELOX.ini, section
// "Einstellungen", key "Tastaturumleitung" (default true; read errors leave it true).
bool KeyboardRedirection();
void SetKeyboardRedirection(bool on);

// Every language-project editor of every top-level form gives its owner's keys back (done by
// the editor's widget layer once installed; nothing without it).
void DeactivateAllLanguageEditors();
void SetLanguageEditorDeactivator(std::function<void()> deactivator);
