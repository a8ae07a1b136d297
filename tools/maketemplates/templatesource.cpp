/*
 * Parses the text form of page templates into a TCommandList and stores that list as a template
 * file. Parse reads one line at a time, skips blank and comment lines, and dispatches on the first
 * token to build a box, label, data or draw-object command. Zahl and Rechteck read the numeric
 * fields and turn any problem into a runtime_error that carries the 1-based line number. Write
 * reads the source as UTF-8 and turns such exceptions and store failures into an error text and a
 * false result.
 */
#include "templatesource.h"

#include <QFile>
#include <QStringList>
#include <stdexcept>

#include "base/stream/objectfile.h"
#include "base/stream/tvstream.h"
#include "printing/commandlist.h"

namespace templatesource {

namespace {
int16_t Zahl(const QStringList& t, int i, int zeile) {
  bool ok = false;
  const int v = i < t.size() ? t[i].toInt(&ok) : 0;
  if (!ok || v < -32768 || v > 32767)
    throw std::runtime_error(QStringLiteral("line %1: number %2 expected").arg(zeile).arg(i).toStdString());
  return static_cast<int16_t>(v);
}
void Rechteck(TCommand& c, const QStringList& t, int zeile) {
  c.Left = Zahl(t, 1, zeile);
  c.Top = Zahl(t, 2, zeile);
  c.Width = Zahl(t, 3, zeile);
  c.Height = Zahl(t, 4, zeile);
}
}  // namespace

std::unique_ptr<TCommandList> Parse(const QString& text) {
  auto liste = std::make_unique<TCommandList>();
  const QStringList zeilen = text.split(u'\n');
  for (int i = 0; i < zeilen.size(); ++i) {
    const QString z = zeilen[i].trimmed();
    const int nr = i + 1;
    if (z.isEmpty() || z.startsWith(u'#')) continue;
    // A later T line replaces the header text set by an earlier one.
    if (z.startsWith(QLatin1String("T "))) {
      liste->HeaderText1 = z.mid(2).trimmed();
      continue;
    }
    // Runs of spaces count as one separator, so the caption joined from token 10 on has its double
    // spaces reduced to single ones.
    const QStringList t = z.split(u' ', Qt::SkipEmptyParts);
    const QString art = t.value(0);
    if (art == u"B") {
      auto c = std::make_unique<TBoxCommand>();
      Rechteck(*c, t, nr);
      liste->Add(std::move(c));
    } else if (art == u"L") {
      auto c = std::make_unique<TLabelCommand>();
      Rechteck(*c, t, nr);
      c->Tag = Zahl(t, 5, nr);
      c->FontName = t.value(6);
      c->FontHeight = Zahl(t, 7, nr);
      c->FontStyle = static_cast<uint8_t>(Zahl(t, 8, nr));
      c->Alignment = static_cast<uint8_t>(Zahl(t, 9, nr));
      c->Caption = t.mid(10).join(u' ');
      liste->Add(std::move(c));
    } else if (art == u"D") {
      auto c = std::make_unique<TDataCommand>();
      Rechteck(*c, t, nr);
      c->DataId = Zahl(t, 5, nr);
      // The name follows the field number: field 12 becomes "Feld12".
      c->Name = QStringLiteral("Feld%1").arg(c->DataId);
      c->FontName = t.value(6);
      c->FontHeight = Zahl(t, 7, nr);
      c->FontStyle = static_cast<uint8_t>(Zahl(t, 8, nr));
      c->Alignment = static_cast<uint8_t>(Zahl(t, 9, nr));
      liste->Add(std::move(c));
    } else if (art == u"O") {
      auto c = std::make_unique<TDrawObjectCommand>();
      Rechteck(*c, t, nr);
      c->Name = t.value(5);
      liste->Add(std::move(c));
    } else {
      throw std::runtime_error(QStringLiteral("line %1: unknown command").arg(nr).toStdString());
    }
  }
  return liste;
}

bool Write(const QString& sourceFile, const QString& targetFile, QString& error) {
  QFile f(sourceFile);
  if (!f.open(QIODevice::ReadOnly)) {
    error = sourceFile + QStringLiteral(": ") + f.errorString();
    return false;
  }
  std::unique_ptr<TCommandList> liste;
  try {
    liste = Parse(QString::fromUtf8(f.readAll()));
  } catch (const std::exception& e) {
    error = sourceFile + QStringLiteral(", ") + QString::fromStdString(e.what());
    return false;
  }
  // Any nonzero status from storing the parsed list is reported with the target file's name.
  const int16_t status = SaveStreamFile(targetFile, [&](tTVStream& s) { liste->Store(s); });
  if (status != 0) {
    error = targetFile + QStringLiteral(": status %1").arg(status);
    return false;
  }
  return true;
}

}  // namespace templatesource
