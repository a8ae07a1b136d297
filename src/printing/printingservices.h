#pragma once
// What the printing framework needs of the application object, which is built above it: the
// application's printer, its title and customer text, the printing right of the logged-in
// user, the progress dialog with its cancel button and the
// print dialog. The application object installs these hooks at start-up; while a hook is not
// installed the printing code uses the stated fallback.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class tExtendedPrinter;

// The application's printer. Without an installed one, a printer over the platform's
// printers (always with the PDF printer) is made on first use and kept for the program's run.
tExtendedPrinter& ApplicationPrinter();
// Installs the application object's printer (not owned); nullptr removes it.
void SetApplicationPrinter(tExtendedPrinter* printer);

// The application title and customer text (empty while no source is installed).
void SetPrintingTitleSource(std::function<QString()> source);
QString ApplicationTitle();
void SetCustomerTextSource(std::function<QString()> source);
QString ApplicationCustomerText();

// The rights test of the application object's user list (right id, sub-right id). While none
// is installed every right is granted.
void SetUserRightCheck(std::function<bool(uint32_t right, uint32_t subRight)> check);
bool CheckUserRight(uint32_t right, uint32_t subRight);
// The printing right: right 128, sub-right 1.
inline constexpr uint32_t kPrintRight = 128;
inline constexpr uint32_t kPrintSubRight = 1;
bool CanPrint();

// The progress of a print run. The dialog calls the cancel function given to the factory
// when the user presses its cancel button; Step lets pending window messages run.
class tPrintProgress {
 public:
  virtual ~tPrintProgress() = default;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void SetText(const QString& text) = 0;
  virtual void Step() = 0;
};
using tPrintProgressFactory =
    std::function<std::unique_ptr<tPrintProgress>(int max, const QString& text,
                                                  std::function<void()> onCancel)>;
// Without a factory a run shows no progress and cannot be cancelled from outside.
void SetPrintProgressFactory(tPrintProgressFactory factory);
std::unique_ptr<tPrintProgress> CreatePrintProgress(int max, const QString& text,
                                                    std::function<void()> onCancel);

// What the user chose in the print dialog.
struct tPrintDialogChoice {
  int Option = 0;      // 0 all pages, 1 current page, 2 page list
  QString RangeText;   // the page list, e.g. "1-5;10;6"
  int Copies = 1;
  bool Reverse = false;
};
// The print dialog: shown modally with the printer's name; true when confirmed.
using tPrintDialogHook = std::function<bool(const QString& printerName, tPrintDialogChoice& choice)>;
void SetPrintDialogHook(tPrintDialogHook hook);
// Without a hook the choice stays as it is (all pages, one copy, forward) and counts as confirmed.
bool RunPrintDialog(const QString& printerName, tPrintDialogChoice& choice);
