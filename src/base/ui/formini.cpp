/*
 * Restores a form's stored bounds and window state when it is shown and writes them back when it
 * is hidden or closed, reacting through an event filter on the form. Width and height follow
 * onResize only while the window is in normal state, so a maximised form saves the bounds to
 * return to. Bounds are applied in restore, but the window state waits for the first activation
 * after each show. Every read and write opens the settings file afresh through openAppIni, and
 * failures are reported with ShowError.
 */
#include "base/ui/formini.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <memory>

#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "platform/inifile.h"
#include "platform/toldfailures.h"

namespace {

QSize screenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize();
}

// The application's settings file as a plain file (global sections); nullptr without an
// application object.
std::unique_ptr<platform::TIniFile> openAppIni() {
  std::unique_ptr<tBreloxIniFile> app = CreateAppIniFile();
  // Without an application settings object restore and save return without reading or writing.
  if (!app) return nullptr;
  return std::make_unique<platform::TIniFile>(app->FileName());
}

QString errorText(const std::exception& e) {
  // The library's own exception types supply their message; any other exception's what() is
  // decoded in the local 8-bit encoding.
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  if (const auto* ini = dynamic_cast<const platform::IniFileError*>(&e)) return ini->message();
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

TFormIni::TFormIni(QWidget* form) : QObject(form), form_(form) {
  const QSize s = screenSize();
  // The screen size is read only here, so the form keeps this section even if the resolution
  // changes later.
  section_ = QStringLiteral("FORMINI_%1_%2").arg(s.width()).arg(s.height());
  if (form) form->installEventFilter(this);
}

TFormIni::~TFormIni() {
  // form_ is a QPointer and becomes null once the form is destroyed, so the filter is only removed
  // from a live form.
  if (form_) form_->removeEventFilter(this);
}

QString TFormIni::FormName() const {
  return form_ ? QString::fromLatin1(form_->metaObject()->className()) : QString();
}

bool TFormIni::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_) {
    switch (event->type()) {
      case QEvent::Show:
        onShow();
        break;
      case QEvent::WindowActivate:
        onActivate();
        break;
      case QEvent::Hide:
        // Closed, set by Close, keeps the Hide that follows a close from saving a second time;
        // onShow clears it.
        if (!Closed) save();
        break;
      case QEvent::Close:
        Closed = true;
        save();
        break;
      case QEvent::Resize:
        onResize();
        break;
      default:
        break;
    }
  }
  // Events are never consumed, so the form still handles them itself.
  return QObject::eventFilter(watched, event);
}

void TFormIni::onShow() {
  Closed = false;
  FirstActivation = true;
  restore();
}

void TFormIni::restore() {
  QWidget* f = form_;
  // The current geometry is the default for every key that is missing or not selected in
  // WhatToSave.
  Left = f->x();
  Top = f->y();
  Height = f->height();
  Width = f->width();
  try {
    std::unique_ptr<platform::TIniFile> ini = openAppIni();
    if (!ini) return;
    const QString p = FormName();
    if (WhatToSave & Size) {
      Width = ini->ReadInteger(section_, p + QStringLiteral("_Width"), Width);
      Height = ini->ReadInteger(section_, p + QStringLiteral("_Height"), Height);
    }
    if (WhatToSave & Location) {
      Top = ini->ReadInteger(section_, p + QStringLiteral("_Top"), Top);
      Left = ini->ReadInteger(section_, p + QStringLiteral("_Left"), Left);
    }
    storedState_ = ini->ReadInteger(section_, p + QStringLiteral("_WindowState"), 0);
    // save writes only 1, 2, 3 or -1, so 0 means no entry. Example: on a 1920 by 1080 screen a
    // width of 800 gives Left 560.
    if (storedState_ == 0) {
      // Never saved: centred with the read size.
      const QSize s = screenSize();
      Left = (s.width() - Width) / 2;
      Top = (s.height() - Height) / 2;
    }
    f->move(Left, Top);
    f->resize(Width, Height);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen. Fensterposition konnte nicht restauriert werden.") +
              QStringLiteral("\n\r") + errorText(e));
  }
}

void TFormIni::onActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;
  // An activation that arrives after the form was closed or hidden must not show it again.
  if (!(WhatToSave & State) || !form_->isVisible()) return;
  // 1 is minimised and 3 maximised; 2, -1 and 0 all show the form normally.
  if (storedState_ == 1)
    form_->showMinimized();
  else if (storedState_ == 3)
    form_->showMaximized();
  else
    form_->showNormal();
}

void TFormIni::onResize() {
  const Qt::WindowStates st = form_->windowState();
  // Bounds are only taken in normal state, so they stay at what the form returns to.
  if (st & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  Height = form_->height();
  Width = form_->width();
  Left = form_->x();
  Top = form_->y();
}

void TFormIni::save() {
  QWidget* f = form_;
  const Qt::WindowStates st = f->windowState();
  // In any other state the last normal Top and Left from onResize are saved.
  const bool normal = !(st & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  if (normal) {
    Top = f->y();
    Left = f->x();
  }
  try {
    std::unique_ptr<platform::TIniFile> ini = openAppIni();
    if (!ini) return;
    const QString p = FormName();
    if (WhatToSave & Size) {
      ini->WriteInteger(section_, p + QStringLiteral("_Width"), Width);
      ini->WriteInteger(section_, p + QStringLiteral("_Height"), Height);
    }
    if (WhatToSave & Location) {
      ini->WriteInteger(section_, p + QStringLiteral("_Top"), Top);
      ini->WriteInteger(section_, p + QStringLiteral("_Left"), Left);
    }
    int32_t state = -1;
    // -1 marks an unselected state, and being non-zero it still keeps restore from centring the
    // form.
    if (WhatToSave & State) state = (st & Qt::WindowMinimized) ? 1 : (st & Qt::WindowMaximized) ? 3 : 2;
    ini->WriteInteger(section_, p + QStringLiteral("_WindowState"), state);
  } catch (const std::exception& e) {
    // Told once in a run for the file and the reason (every form saves its position).
    if (const auto* ini = dynamic_cast<const platform::IniFileError*>(&e); ini && !ini->fileName().isEmpty()) {
      if (platform::IniWriteFailureTold(ini->fileName(), ini->reason())) return;
      platform::NoteIniWriteFailureTold(ini->fileName(), ini->reason());
    }
    ShowError(QStringLiteral("Fehler beim Speichern der Einstellungen. Fensterposition konnte nicht gesichert werden.") +
              QStringLiteral("\n\r") + errorText(e));
  }
}
