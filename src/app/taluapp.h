#pragma once
// The viewer's main window. Its creation makes the master-data application object, which
// runs the frame's start-up order (settings, language, login, search paths); its
// destruction frees the application object, which writes everything back. The window's
// menus, actions and study handling are built on this.
#include <QAction>
#include <QMainWindow>
#include <memory>

#include "masterdata/stammapp.h"

inline constexpr const char* kViewerAppName = "TALUViewer";
inline constexpr const char* kViewerVersion = "7.1";
inline constexpr uint16_t kViewerModuleFlags = 15;
inline constexpr uint16_t kViewerVariantCode = 1;

class tTaluApp : public QMainWindow {
  Q_OBJECT
 public:
  // `exeDir`/`exeFile` place the application object elsewhere than beside the executable
  // (tests); empty means the running program.
  explicit tTaluApp(const QString& exeDir = QString(), const QString& exeFile = QString());
  ~tTaluApp() override;

  tStammApp* App() const { return app_.get(); }
  // The menu commands of the frame: the user administration and the search-path settings.
  QAction* ActUserList = nullptr;
  QAction* ActSuchpfade = nullptr;
  // True when the program must end before its message loop: no language file or a failed
  // start of the application object.
  bool StartFailed() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate(const QString& exeDir, const QString& exeFile);
  void FormShow();
  void LanguageChanged();
  void StammdatenLoaded();

  std::unique_ptr<tStammApp> app_;
  bool shownOnce_ = false;
};

// The main window (nullptr outside its life).
tTaluApp* TaluApp();
