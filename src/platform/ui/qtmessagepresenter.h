#pragma once
// The message presenter on Qt dialogs: the program's own message form, the "no longer show"
// form and the plain system box.

namespace platform {
// Makes the Qt presenter the default one (what messagePresenter() answers while no other
// presenter is installed).
void InstallQtMessagePresenter();

class tDlgInfoEx;
// The information window the Qt presenter shows; nullptr when none is shown.
tDlgInfoEx* qtInfoWindow();
}  // namespace platform
