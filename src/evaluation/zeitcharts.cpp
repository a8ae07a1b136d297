/*
 * Each command builds one chart type for the study and display unit through MakeZeitPrinting and
 * returns the answer of its preview. The chart is owned by a unique_ptr and freed when ShowChart
 * returns.
 */
#include "evaluation/zeitcharts.h"

#include "evaluation/zeitprinting.h"

namespace {
// T must be a chart type that MakeZeitPrinting can build and that offers Preview.
template <class T>
bool ShowChart(tZeitstudie* study, int16_t unit) {
  std::unique_ptr<T> chart = MakeZeitPrinting<T>(study, unit);
  return chart->Preview();
}
}  // namespace

bool ShowIstZeitChart(tZeitstudie* study, int16_t unit) { return ShowChart<tIstZeitPrinting>(study, unit); }
bool ShowSollZeitChart(tZeitstudie* study, int16_t unit) { return ShowChart<tSollZeitPrinting>(study, unit); }
bool ShowSZBZMAKChart(tZeitstudie* study, int16_t unit) { return ShowChart<tSZBZMAKPrinting>(study, unit); }
bool ShowTiAnteileChart(tZeitstudie* study, int16_t unit) { return ShowChart<tTiAnteilePrinting>(study, unit); }
bool ShowTGAnteileChart(tZeitstudie* study, int16_t unit) { return ShowChart<tTGAnteilePrinting>(study, unit); }
bool ShowZeitAnteileMitNZChart(tZeitstudie* study, int16_t unit) {
  return ShowChart<tZeitAnteileMitNZPrinting>(study, unit);
}
bool ShowZeitAnteileOhneNZChart(tZeitstudie* study, int16_t unit) {
  return ShowChart<tZeitAnteileOhneNZPrinting>(study, unit);
}
