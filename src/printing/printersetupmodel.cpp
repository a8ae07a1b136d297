/*
 * Holds the four working margins of the printer-setup dialog apart from the printer and tests each
 * candidate against it. CheckOffset sets the working value on the printer, reads it back and puts
 * the saved value back, so a test leaves no change behind. Typed text goes through ReadNewOffset
 * to ConvertOffsetString, and spinner clicks go through Spin to IncOffset or DecOffset; both paths
 * drop values the printer refuses. Apply is the only method that writes the margins to the printer
 * for good.
 */
#include "printing/printersetupmodel.h"

#include <cmath>

#include "base/text/decimalseparator.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "printing/extendedprinter.h"

tPrinterSetupModel::tPrinterSetupModel(tExtendedPrinter* printer) : Printer(printer) {
  if (!printer) throw Exception(QStringLiteral("Ungültiger Drucker (tDlgPrinterSetup.Create)."));
  // Margins start as the printer's current offsets, indexed in the order of the kLeft to kBottom
  // constants.
  for (int i = 0; i < 4; ++i) Margins[static_cast<size_t>(i)] = printer->GetOffset(i);
}

void tPrinterSetupModel::CheckIndex(int i, const char* routine) const {
  // Only indexes 0 to 3 are valid; the routine name goes into the exception text.
  if (i < 0 || i > 3)
    throw Exception(DelphiFormat(QStringLiteral("Rand %D ist ungültig (tDlgPrinterSetup.%S)"),
                                 {i, QString::fromLatin1(routine)}));
}

QString tPrinterSetupModel::MarginName(int i) {
  static const int texts[4] = {54, 53, 55, 56};
  return i >= 0 && i < 4 ? GetLanguageText(texts[i]) : QString();
}

bool tPrinterSetupModel::CheckOffset(int i) {
  CheckIndex(i, "CheckOffset");
  // A printer that clamps or rounds the wanted value reads back something else, and the check
  // fails.
  const int32_t saved = Printer->GetOffset(i);
  const int32_t wanted = Margins[static_cast<size_t>(i)];
  Printer->SetOffset(i, wanted);
  const int32_t readBack = Printer->GetOffset(i);
  Printer->SetOffset(i, saved);
  return readBack == wanted;
}

QString tPrinterSetupModel::FillOffsetEdit(int i) const {
  CheckIndex(i, "FillOffsetEdit");
  // Margins are held in hundredths of the edited value, so a margin of 125 shows as 1.25.
  return DelphiFormat(QStringLiteral("%2.2f"), {Margins[static_cast<size_t>(i)] / 100.0});
}

int tPrinterSetupModel::ConvertOffsetString(int i, const QString& text, int32_t& margin) {
  CheckIndex(i, "ConvertOffsetString");
  // Margin may be the working margin itself: keep both values before anything changes.
  const int32_t old = margin;
  // The working margin is kept because the candidate is placed in Margins[i] for CheckOffset and
  // must be put back afterwards.
  const int32_t working = Margins[static_cast<size_t>(i)];
  QString t = text.trimmed();
  const QChar sep = DecimalSeparator();
  // Empty text is refused, and so is a dot when the decimal separator is something else: with a
  // comma separator, "1.5" counts as no number.
  bool ok = !t.isEmpty() && (sep == u'.' || !t.contains(u'.'));
  double v = 0;
  if (ok) {
    t.replace(sep, u'.');
    v = t.toDouble(&ok);
  }
  // Values above 1e6 are refused before scaling, so v * 100 stays well inside the int32 range.
  if (!ok || !std::isfinite(v) || std::abs(v) > 1e6) {
    margin = old;
    return 1;
  }
  // Rounds to the nearest hundredth: "1,234" with a comma separator becomes 1.234, then 123.4,
  // stored as 123.
  const int32_t value = static_cast<int32_t>(std::nearbyint(v * 100.0));
  Margins[static_cast<size_t>(i)] = value;
  const bool valid = CheckOffset(i);
  // When margin is Margins[i] itself, as in ReadNewOffset, the next line sets the accepted value
  // or the old one again.
  Margins[static_cast<size_t>(i)] = working;
  margin = valid ? value : old;
  return valid ? 0 : 2;
}

int tPrinterSetupModel::ReadNewOffset(int i, const QString& text) {
  CheckIndex(i, "ReadNewOffset");
  int32_t& margin = Margins[static_cast<size_t>(i)];
  const int result = ConvertOffsetString(i, text, margin);
  if (result == 1)
    ShowError(GetLanguageText(47) + text + QStringLiteral("\"\r\n") + GetLanguageText(48) + u' ' + MarginName(i) +
              GetLanguageText(46));
  else if (result == 2)
    ShowError(GetLanguageText(45) + u' ' + MarginName(i) + GetLanguageText(46));
  return result;
}

void tPrinterSetupModel::IncOffset(int i) {
  CheckIndex(i, "IncOffset");
  int32_t& m = Margins[static_cast<size_t>(i)];
  // Steps to the next multiple of ten above the value truncated to tens: 123 gives 130, and 130
  // gives 140.
  m = m / 10 * 10 + 10;
}

void tPrinterSetupModel::DecOffset(int i) {
  CheckIndex(i, "DecOffset");
  int32_t& m = Margins[static_cast<size_t>(i)];
  // Steps to the multiple of ten below the truncated value, but never below the printer's physical
  // offset: 123 gives 110, and 130 gives 120.
  m = std::max(m / 10 * 10 - 10, Printer->GetPhysicalOffset(i));
}

void tPrinterSetupModel::Spin(int i, bool up) {
  const int32_t before = Margins[static_cast<size_t>(i)];
  if (up) IncOffset(i);
  else DecOffset(i);
  // On refusal, the side's own message is shown and the margin goes back to its value before the
  // click.
  if (!CheckOffset(i)) {
    static const int texts[4] = {52, 49, 50, 51};  // left, top, right, bottom
    ShowError(GetLanguageText(texts[i]));
    Margins[static_cast<size_t>(i)] = before;
  }
}

void tPrinterSetupModel::AdoptPrinterChange() {
  for (int i = 0; i < 4; ++i)
    if (!CheckOffset(i)) Margins[static_cast<size_t>(i)] = Printer->GetOffset(i);
}

void tPrinterSetupModel::Apply() {
  Printer->SetOffsetLeft(Margins[kLeft]);
  Printer->SetOffsetTop(Margins[kTop]);
  Printer->SetOffsetRight(Margins[kRight]);
  Printer->SetOffsetBottom(Margins[kBottom]);
}
