/*
 * Keeps the installed selection callback, the Ctrl-key callback and the rounding flag in
 * function-local statics, so each is created on first use. The setters replace them and tell the
 * platform layer whether a callback was installed.
 */
#include "masterdata/kalk/stdtextauswahl.h"

#include <QGuiApplication>

#include "platform/hooks.h"

namespace {

tStdTextAuswahlHook& AuswahlHook() {
  static tStdTextAuswahlHook h;
  return h;
}

std::function<bool()>& CtrlHook() {
  static std::function<bool()> h;
  return h;
}

bool& Rundung() {
  static bool on = false;
  return on;
}

}  // namespace

void SetStdTextAuswahlHook(tStdTextAuswahlHook Hook) {
  platform::noteHook("SetStdTextAuswahlHook", static_cast<bool>(Hook));
  AuswahlHook() = std::move(Hook);
}

std::optional<std::vector<tStdTextWahl>> WaehleStdTexte() {
  if (!AuswahlHook()) return std::nullopt;
  return AuswahlHook()();
}

void SetCtrlTasteHook(std::function<bool()> Hook) {
  platform::noteHook("SetCtrlTasteHook", static_cast<bool>(Hook));
  CtrlHook() = std::move(Hook);
}

bool IsCtrlGedrueckt() {
  if (CtrlHook()) return CtrlHook()();
  // Without a replacement, the live keyboard state is queried rather than the modifiers of the
  // current event.
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void SetArbeitsplanRundung(bool On) { Rundung() = On; }

bool GetArbeitsplanRundung() { return Rundung(); }
