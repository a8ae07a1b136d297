/*
 * Adapts the frame's tDlgProgress to the progress interfaces of the file search and the language
 * compile. Each adapter owns its dialog by value, shows it on construction and forwards text and
 * steps to it, so the dialog lives exactly as long as the returned object.
 */
#include "frame/ui/progressadapters.h"

#include "frame/ui/dlgprogress.h"

namespace {

class GrepProgressDialog : public tGrepProgress {
 public:
  explicit GrepProgressDialog(const tGrepProgressParams& p)
      : dlg_(p.Min, p.Max, p.Caption, p.Text, p.Step, p.CancelVisible) {
    // The lambda copies the caller's cancel callback, so it stays callable after `p` is gone. An
    // empty callback makes cancelling do nothing.
    dlg_.OnCancel = [cancel = p.OnCancel](tDlgProgress*) {
      if (cancel) cancel();
    };
    dlg_.show();
  }
  void SetText(const QString& text) override { dlg_.SetText(text); }
  void StepIt() override { dlg_.StepIt(); }

 private:
  tDlgProgress dlg_;
};

class CompileProgressDialog : public tLanguageEditorProgress {
 public:
  // The dialog counts from 0 to `steps` in steps of 1, with no caption and no cancel button.
  CompileProgressDialog(int steps, const QString& text) : dlg_(0, steps, QString(), text, 1, false) { dlg_.show(); }
  void StepIt() override { dlg_.StepIt(); }

 private:
  tDlgProgress dlg_;
};

}  // namespace

std::unique_ptr<tGrepProgress> CreateGrepProgressDialog(const tGrepProgressParams& params) {
  return std::make_unique<GrepProgressDialog>(params);
}

std::unique_ptr<tLanguageEditorProgress> CreateCompileProgressDialog(int steps, const QString& text) {
  return std::make_unique<CompileProgressDialog>(steps, text);
}
