/*
 * Runs the file search over a file collection and keeps its optional protocol file. Search builds
 * a progress window from the installed factory, falling back to the default one, and recreates the
 * protocol in the searched folder. It then tests each file with MatchFile and removes every file
 * that fails or throws. Each step appends to the protocol by opening, writing and closing the
 * file. All writes go through writeRaw, which converts to an 8-bit code page and throws on a short
 * write; its callers catch that and close the file.
 */
#include "frame/grepbase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cerrno>

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/stringroutines.h"
#include "frame/breloxapp.h"
#include "frame/filecollection32.h"
#include "platform/hooks.h"
#include "platform/systemerror.h"

namespace {

// These are two separate function-local factories: Search prefers the one in progressFactory and
// uses this default only when that one is empty.
tGrepProgressFactory& defaultProgressFactory() {
  static tGrepProgressFactory factory;
  return factory;
}

tGrepProgressFactory& progressFactory() {
  static tGrepProgressFactory factory;
  return factory;
}

// t cut to n characters or filled with blanks on the right to n characters.
QString Pad(const QString& t, int n) { return t.left(n).leftJustified(n, QLatin1Char(' ')); }

// Same split as tFileCollection32::FolderPart: both separators count, and a path without one has
// an empty folder.
QString FolderOf(const QString& path) {
  const int sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return sep < 0 ? QString() : path.left(sep + 1);
}

QString NameOf(const QString& path) {
  const int sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(sep + 1);
}

const char kLineEnd[] = "\r\n";

}  // namespace

void SetGrepProgressFactory(tGrepProgressFactory factory) {
  // The hook name and whether a callable factory is being installed are passed to
  // platform::noteHook; an empty factory clears the setting.
  platform::noteHook("SetGrepProgressFactory", static_cast<bool>(factory));
  progressFactory() = std::move(factory);
}
std::unique_ptr<tGrepProgress> MakeDefaultGrepProgress(const tGrepProgressParams& params) {
  return defaultProgressFactory() ? defaultProgressFactory()(params) : nullptr;
}

void SetDefaultGrepProgressFactory(tGrepProgressFactory factory) {
  platform::noteHook("SetDefaultGrepProgressFactory", static_cast<bool>(factory));
  defaultProgressFactory() = std::move(factory);
}

QString GrepProgramDirectory() {
  // The application object's ExePath and AppName win when set; otherwise the executable location
  // reported by Qt is used.
  if (BreloxApp() && !BreloxApp()->ExePath.isEmpty()) return AddBackslash(BreloxApp()->ExePath);
  return AddBackslash(QCoreApplication::applicationDirPath());
}

QString GrepProgramName() {
  if (BreloxApp() && !BreloxApp()->AppName.isEmpty()) return BreloxApp()->AppName;
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// The protocol file name starts in the program folder; Search replaces it with one in the searched
// folder.
tGrepBaseClass32::tGrepBaseClass32(const QString& searchText1, const QString& searchText2,
                                   const QString& searchText3, uint16_t combination, bool matchCase,
                                   bool active)
    : SearchText1(searchText1),
      SearchText2(searchText2),
      SearchText3(searchText3),
      Combination(combination),
      MatchCase(matchCase),
      Active(active),
      ProtocolFileName(GrepProgramDirectory() + GrepProgramName() + QStringLiteral("_GREP.PRO")) {}

tGrepBaseClass32::~tGrepBaseClass32() { CloseProtocol(); }

bool tGrepBaseClass32::HasSearchCriteria() const {
  return !SearchText1.isEmpty() || !SearchText2.isEmpty() || !SearchText3.isEmpty();
}

bool tGrepBaseClass32::MatchFile(const QString& fileName) { return FileExistsEx(fileName); }

void tGrepBaseClass32::writeRaw(const QString& text) {
  const QByteArray bytes = UnicodeToAnsi(text);
  // errno is cleared first so the error text describes this write, not an earlier call.
  errno = 0;
  if (protocol_.write(bytes) != bytes.size()) {
    const int error = errno;
    throw Exception(QStringLiteral("Das Protokoll \"%1\" kann nicht geschrieben werden: %2")
                        .arg(protocol_.fileName(), platform::FileErrorText(error, protocol_.error())));
  }
}

void tGrepBaseClass32::WriteProtocol(const QString& text, bool newLine, bool openAndClose) {
  // With openAndClose off, text is written only when the protocol is already open.
  if (!ProtocolOn) return;
  try {
    if (openAndClose && !OpenProtocol(true)) return;
    if (!ProtocolOpen) return;
    writeRaw(text);
    if (newLine) writeRaw(QString::fromLatin1(kLineEnd));
    if (openAndClose) CloseProtocol();
  } catch (...) {
    CloseProtocol();
  }
}

bool tGrepBaseClass32::CreateProtocol(bool silent, bool withHeader) {
  bool result = false;
  // Refuses when the protocol is off or when either the folder or the file name of
  // ProtocolFileName is blank.
  if (!ProtocolOn || TrimStr(FolderOf(ProtocolFileName)).isEmpty() ||
      TrimStr(NameOf(ProtocolFileName)).isEmpty())
    return false;
  try {
    CloseProtocol();
    protocol_.setFileName(ProtocolFileName);
    // Truncate starts each run with an empty protocol.
    if (!protocol_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      if (!silent)
        ShowError(GetLanguageText(841) + QLatin1Char('\n') + ProtocolFileName + QLatin1Char('\n') +
                  GetLanguageText(842));
      return false;
    }
    ProtocolOpen = true;
    // result is set as soon as the file opens, so a header write that throws still yields true.
    result = true;
    if (withHeader) {
      const QDateTime now = QDateTime::currentDateTime();
      const QString eol = QString::fromLatin1(kLineEnd);
      writeRaw(GetLanguageText(837) + QLatin1Char(' ') + now.toString(QStringLiteral("dd.MM.yyyy")) +
               GetLanguageText(838) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss")) + eol);
      writeRaw(QStringLiteral(" ") + eol);
      writeRaw(Pad(GetLanguageText(839), 40) + QLatin1Char('\t') + Pad(GetLanguageText(754), 16) +
               QLatin1Char('\t') + GetLanguageText(840) + eol);
    }
    // The file is left closed; later writes reopen it for appending.
    CloseProtocol();
  } catch (...) {
    CloseProtocol();
  }
  return result;
}

bool tGrepBaseClass32::OpenProtocol(bool append) {
  // A missing file is first created without a header or message. CreateProtocol fails while
  // ProtocolOn is off, so nothing opens then.
  if (!ProtocolOn || !QFileInfo::exists(ProtocolFileName)) {
    if (!CreateProtocol(true, false)) return false;
  }
  try {
    CloseProtocol();
    protocol_.setFileName(ProtocolFileName);
    // With append false the file opens read-only, which writeRaw cannot write to.
    ProtocolOpen = protocol_.open(append ? (QIODevice::WriteOnly | QIODevice::Append) : QIODevice::ReadOnly);
    return ProtocolOpen;
  } catch (...) {
    CloseProtocol();
    return false;
  }
}

void tGrepBaseClass32::CloseProtocol() {
  if (protocol_.isOpen()) protocol_.close();
  // The error state is cleared so the next open or write does not inherit it.
  protocol_.unsetError();
  ProtocolOpen = false;
}

void tGrepBaseClass32::Search(tFileCollection32& files, bool force) {
  // Cancelled is reset here, so a cancel from an earlier run does not carry over.
  Cancelled = !(force || Active);
  if (Cancelled || !HasSearchCriteria()) return;
  const QString folder = TrimStr(files.FolderPart());
  if (folder.isEmpty() || files.Count() == 0) return;

  std::unique_ptr<tGrepProgress> progress;
  // Runs on every exit from Search, including exceptions from CreateProtocol or the progress
  // window: it closes the protocol and destroys the progress window.
  struct Cleanup {
    tGrepBaseClass32* self;
    std::unique_ptr<tGrepProgress>& progress;
    ~Cleanup() {
      self->CloseProtocol();
      progress.reset();
    }
  } cleanup{this, progress};

  {
    tGrepProgressParams params;
    params.Min = 0;
    params.Max = files.Count();
    params.Caption = GetLanguageText(418);
    params.Step = 1;
    params.CancelVisible = true;
    // The cancel button only sets Cancelled; the loop sees it before the next file.
    params.OnCancel = [this] { Cancelled = true; };
    if (progressFactory()) progress = progressFactory()(params);
    else if (defaultProgressFactory()) progress = defaultProgressFactory()(params);
  }

  ProtocolFileName = folder + GrepProgramName() + QStringLiteral("_GREP.PRO");
  CreateProtocol(false, true);

  int i = 0;
  while (!Cancelled && i < files.Count()) {
    const tFileItem32* item = files.Item(i);
    const QString fileName = folder + item->FullName();
    if (progress) {
      progress->SetText(NameOf(fileName));
      progress->StepIt();
    }
    // First half of a protocol line: the padded name and text 843, with no line end. The result
    // text written below completes the same line.
    WriteProtocol(Pad(ShortenPath(fileName, 40), 40) + QLatin1Char('\t') + Pad(GetLanguageText(843), 20), false,
                  true);
    try {
      if (MatchFile(fileName)) {
        // i advances only on a match. AtFree removes item i, so the next file moves into that
        // index.
        ++i;
        WriteProtocol(QLatin1Char('\t') + GetLanguageText(412), true, true);
      } else {
        files.AtFree(i);
        WriteProtocol(QLatin1Char('\t') + GetLanguageText(413), true, true);
      }
    } catch (const Exception& e) {
      const QString question = GetLanguageText(844) + QLatin1Char(' ') +
                               DelphiFormat(GetLanguageText(845), {fileName}) + QStringLiteral("\n\n") +
                               e.Message() + QStringLiteral("\n\n") + GetLanguageText(846);
      // Answering no stops the loop. Either way the failing file is removed, and the line ends
      // with text 43 or 391.
      if (!AskYesNo(question)) Cancelled = true;
      files.AtFree(i);
      WriteProtocol(QLatin1Char('\t') + GetLanguageText(Cancelled ? 43 : 391), true, true);
    }
  }
}
