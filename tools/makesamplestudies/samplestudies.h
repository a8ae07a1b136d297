#pragma once
// The sample studies of the program directory, built through the study's own operations so
// that storing them writes exactly what the program writes. The content is fixed (no clock,
// no random source): every build writes the same bytes.
#include <QString>
#include <memory>

class tZeitstudie;

namespace samplestudies {

// The file names in the studies folder.
inline constexpr const char* kKleineStudie = "BEISPIEL.NVO";
inline constexpr const char* kGrosseStudie = "GROSS.NVO";
inline constexpr const char* kRohdaten = "ROHDATEN.KWS";

// The intended counts, for the checks of the tests.
inline constexpr int kKleinPunkte = 48;
inline constexpr int kKleinTexte = 10;
inline constexpr int kGrossAPlaetze = 10;
inline constexpr int kGrossPunkteJeAPlatz = 10000;
inline constexpr int kGrossTexte = 100;
inline constexpr int kRohPunkte = 240;
// The quantities m of the two studies: about the pieces the recorded time makes at the
// recorded ratings, so that the report's degree of time use lies near 100 %.
inline constexpr long double kKleinMenge = 11;
inline constexpr long double kGrossMenge = 1000;

// One work place, 48 points over ten coded sequence texts, own and filled ratings, an
// interrupted measurement, fault marks, remarks, a cycle definition, two periods, a filled
// cover sheet, additional times and two recorded changes; recorded with the ZENTRALOG
// recorder and unchanged since, so that its raw-data protocol can be printed.
std::unique_ptr<tZeitstudie> KleineStudie();
// Ten work places of 10,000 points each, their time kinds in the three groups in turn.
std::unique_ptr<tZeitstudie> GrosseStudie();
// The same kind of study with other counts (the benchmarks' sizes); with the counts above it is
// GrosseStudie().
std::unique_ptr<tZeitstudie> GrosseStudie(int aPlaetze, int punkteJeAPlatz);
// A raw-data file of the ZENTRALOG recorder (recording type 5).
std::unique_ptr<tZeitstudie> Rohdaten();

// Writes the three files into the folder (created when missing). Returns 0, or the status
// of the first file that failed.
int16_t WriteAll(const QString& folder);

}  // namespace samplestudies
