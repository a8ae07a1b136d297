#pragma once
// The readable source of the shipped language texts: text files with lines
//   <number><TAB><text>
// ('#' lines and empty lines are ignored; the text runs verbatim to the end of the line,
// with the escapes \r, \n, \t and \\; any other backslash stays as it is). Files are UTF-8.
// A number may appear only once over all files; every text must be representable in the
// language's Windows code page. A file ends at its first end-of-file byte (26, Ctrl-Z).
#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>

// A fault in the sources: message names the file and line.
class tLanguageTextSourceError : public std::runtime_error {
 public:
  explicit tLanguageTextSourceError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Highest text number a language file can hold (one text per collection entry).
inline constexpr int kMaxLanguageTextNumber = 16380;

// The texts of the given files by number. `displayName` of an entry is the file name shown
// in messages.
std::map<int, QString> ReadLanguageTextSources(const QStringList& files);
// Every "*.txt" of a folder, in name order.
QStringList LanguageTextSourceFiles(const QString& folder);
// Undoes the escapes of one text.
QString UnescapeLanguageText(const QString& text);
