/*
 * Turns the text-file sources into one map from text number to text. Files are read in the given
 * order, and each is decoded, split into lines and parsed. Every failed check throws
 * tLanguageTextSourceError naming the file and line. A second map remembers where each number was
 * first seen, so a number used twice, even across files, is reported with both places.
 */
#include "base/lang/languagetextsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/inifile.h"

namespace {
struct Origin {
  QString file;
  int line = 0;
};
}  // namespace

QString UnescapeLanguageText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A backslash that ends the text, or that stands before any other character, is copied as it
    // is. So a backslash followed by n becomes a line feed, while a backslash followed by q stays
    // as both characters.
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar n = text[i + 1];
      if (n == u'r') { out += u'\r'; ++i; continue; }
      if (n == u'n') { out += u'\n'; ++i; continue; }
      if (n == u't') { out += u'\t'; ++i; continue; }
      if (n == u'\\') { out += u'\\'; ++i; continue; }
    }
    out += c;
  }
  return out;
}

QStringList LanguageTextSourceFiles(const QString& folder) {
  QStringList files;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

std::map<int, QString> ReadLanguageTextSources(const QStringList& files) {
  std::map<int, QString> texts;
  std::map<int, Origin> origins;
  for (const QString& path : files) {
    const QString shown = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      throw tLanguageTextSourceError(QStringLiteral("%1: cannot be read").arg(path));
    QByteArray bytes = f.readAll();
    // A text file ends at its first end-of-file byte (26, Ctrl-Z), as DOS text files did.
    if (const qsizetype eof = bytes.indexOf(char(26)); eof >= 0) bytes.truncate(eof);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString content = utf8(bytes);
    if (utf8.hasError()) throw tLanguageTextSourceError(QStringLiteral("%1: not UTF-8 text").arg(shown));
    // Splits on LF alone. A CR left at the end of a line is dropped, so CRLF and LF files both
    // parse.
    const QStringList lines = content.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
      QString line = lines[i];
      if (line.endsWith(u'\r')) line.chop(1);
      // A byte-order mark is removed only from the first line.
      if (i == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
      // Only a '#' in the first column marks a comment; an indented '#' line is parsed as a text
      // line.
      if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
      const QString where = QStringLiteral("%1:%2").arg(shown).arg(i + 1);
      const qsizetype tab = line.indexOf(u'\t');
      if (tab < 0)
        throw tLanguageTextSourceError(where + QStringLiteral(": expected <number><TAB><text>"));
      bool ok = false;
      const int nr = line.left(tab).trimmed().toInt(&ok);
      if (!ok || nr < 1 || nr > kMaxLanguageTextNumber)
        throw tLanguageTextSourceError(
            where + QStringLiteral(": \"%1\" is no text number (1..%2)").arg(line.left(tab)).arg(kMaxLanguageTextNumber));
      const QString text = UnescapeLanguageText(line.mid(tab + 1));
      // Round trip through Windows-1252: a character the encoding cannot hold comes back changed,
      // so the comparison fails.
      if (platform::DecodeWindows1252(platform::EncodeWindows1252(text)) != text)
        throw tLanguageTextSourceError(where + QStringLiteral(": text %1 has characters outside Windows-1252").arg(nr));
      if (const auto it = origins.find(nr); it != origins.end())
        throw tLanguageTextSourceError(where + QStringLiteral(": text number %1 is defined twice (first at %2:%3)")
                                                   .arg(nr)
                                                   .arg(it->second.file)
                                                   .arg(it->second.line));
      texts[nr] = text;
      origins[nr] = {shown, i + 1};
    }
  }
  return texts;
}
