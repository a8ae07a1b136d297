#pragma once
// The chart commands of the single-evaluation dialog: each builds one time chart for the
// current work place of the study (the study's own current work place) in a display unit,
// shows it in the chart preview and frees it again.
//
// `unit` is a display-unit code of ConvertHMValue (0 = 1/100 min ... 7). The study is not
// owned; a null study gives a chart without rows, which the preview reports with text 383
// (information box) and answers false. The answer is true when the chart was printed from
// the preview.
//
// The two time-kind share charts read the time-kind accumulators only: the caller fills them
// with SumZAZeiten for the work place before and refills them afterwards. The right check and
// the accumulator refills belong to the caller.
//
// Failures: a failure while the data of a chart are built is caught by six of the charts
// (they keep the rows built so far). `ShowTiAnteileChart` lets it through as the system's
// `Exception` (base/stream/exceptions.h, any subclass); the caller reports it with
// "Fehler bei der Druckaufbereitung." and the exception text. A failure of the preview dialog
// itself is shown by the preview ("Fehler bei der Anzeige des Dialogs (Druckvorschau).") and
// answers false; it does not raise.
#include <cstdint>

class tZeitstudie;

bool ShowIstZeitChart(tZeitstudie* study, int16_t unit);           // "&Ist-Zeiten..."
bool ShowSollZeitChart(tZeitstudie* study, int16_t unit);          // "&Soll-Zeiten..."
bool ShowSZBZMAKChart(tZeitstudie* study, int16_t unit);           // "S&Z/BZM*AK..."
bool ShowTiAnteileChart(tZeitstudie* study, int16_t unit);         // "ti-Anteile..." (raises)
bool ShowTGAnteileChart(tZeitstudie* study, int16_t unit);         // "tg-Anteile..."
bool ShowZeitAnteileMitNZChart(tZeitstudie* study, int16_t unit);  // "&mit allen Zeiten..."
bool ShowZeitAnteileOhneNZChart(tZeitstudie* study, int16_t unit); // "&ohne NZ-Zeiten..."
