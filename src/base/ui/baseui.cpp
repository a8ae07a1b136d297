/*
 * Start-up hook of the widget layer, forwarding to the language-project editors.
 */
#include "base/ui/baseui.h"

#include "base/ui/languageprojecteditor.h"

void InstallBaseUi() { InstallLanguageEditorUi(); }
