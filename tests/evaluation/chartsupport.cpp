/*
 * Builds test charts and captures one printed page as canvas calls for inspection. MakeRows fills
 * four table columns and one bar value per row, and can also set sum-row columns. Record clears
 * the chart's recorder, runs WritePage while a log scope captures the canvas calls, then flips
 * their y arguments so y runs downward. Page's helpers filter the calls by operation, collect the
 * drawn texts, and pair MoveTo/LineTo calls into line segments.
 */
#include "chartsupport.h"

namespace chartsupport {

std::unique_ptr<TestChart> MakeRows(int n, bool sumRow) {
  Spalte nr{QStringLiteral("Nr."), 2, 100, {}};
  Spalte name{QStringLiteral("Name"), 0, 400, {}};
  Spalte wert{QStringLiteral("Wert"), 2, 200, {}};
  Spalte proz{QStringLiteral("%"), 2, 150, {}};
  std::vector<std::tuple<int, QString, double>> werte;
  for (int i = 1; i <= n; ++i) {
    nr.texts << QString::number(i);
    name.texts << QStringLiteral("Zeile %1").arg(i);
    // Row i shows its value as text "i.00", for example "3.00" for row 3. The percent cell is
    // always "1.00".
    wert.texts << QStringLiteral("%1.00").arg(i);
    proz.texts << QStringLiteral("1.00");
    // Each bar's value equals its row number, so the values are 1..n.
    werte.emplace_back(i, QString::number(i), i);
  }
  // With a sum row, the label goes in column 1, the value in column 2, the percent in column 3,
  // and the sum value is 12.5. Without one, TestChart's defaults of -1 and 0 apply.
  auto c = sumRow ? MakeAWGrafPrinting<TestChart>(std::vector<Spalte>{nr, name, wert, proz}, werte, 1, 2, 3, 12.5f)
                  : MakeAWGrafPrinting<TestChart>(std::vector<Spalte>{nr, name, wert, proz}, werte);
  return c;
}

std::vector<platform::tCanvasCall> Page::Of(const QString& op) const {
  std::vector<platform::tCanvasCall> out;
  for (const auto& c : calls)
    if (c.Op == op) out.push_back(c);
  return out;
}

QStringList Page::Texts() const {
  QStringList out;
  for (const auto& c : calls)
    if (c.Op == QLatin1String("TextOut") || c.Op == QLatin1String("TextRect")) out << c.Text;
  return out;
}

std::vector<platform::tCanvasCall> Page::TextCalls(const QString& text) const {
  std::vector<platform::tCanvasCall> out;
  for (const auto& c : calls)
    if ((c.Op == QLatin1String("TextOut") || c.Op == QLatin1String("TextRect")) && c.Text == text) out.push_back(c);
  return out;
}

std::vector<std::array<int, 4>> Page::Lines() const {
  std::vector<std::array<int, 4>> out;
  int x = 0, y = 0;
  // Keeps a pen position, starting at (0,0). Each LineTo adds a segment from that position and
  // then moves the pen there. For example, MoveTo(0,0), LineTo(10,0), LineTo(10,5) gives two
  // segments.
  for (const auto& c : calls) {
    if (c.Op == QLatin1String("MoveTo")) {
      x = c.Args[0];
      y = c.Args[1];
    } else if (c.Op == QLatin1String("LineTo")) {
      out.push_back({x, y, c.Args[0], c.Args[1]});
      x = c.Args[0];
      y = c.Args[1];
    }
  }
  return out;
}

Page Record(tAWGrafPrinting& chart, int32_t pageNo) {
  platform::tCanvasLog log;
  {
    platform::tCanvasLogScope scope(log);
    // Clearing first leaves only this page's drawing in the recorder.
    chart.Recorder->Clear();
    chart.WritePage(pageNo);
  }
  Page p;
  // Each call is taken by value, so negating it here leaves log.Calls unchanged; for example,
  // MoveTo(100,-300) becomes (100,300).
  for (platform::tCanvasCall c : log.Calls) {
    // The recorder draws with y upward: turn every y (the odd arguments) back to page units.
    if (c.Op == QLatin1String("MoveTo") || c.Op == QLatin1String("LineTo") || c.Op == QLatin1String("Rectangle") ||
        c.Op == QLatin1String("Pie") || c.Op == QLatin1String("TextOut") || c.Op == QLatin1String("TextRect") ||
        c.Op == QLatin1String("Ellipse"))
      for (size_t i = 1; i < c.Args.size(); i += 2) c.Args[i] = -c.Args[i];
    p.calls.push_back(c);
  }
  return p;
}

}  // namespace chartsupport
