#pragma once
// The evaluation values of a work place: the observed time of each time kind (kept on the
// time kinds of the program's list), the time-kind group sums, te or tr of one section and
// the evaluation record with its surcharge amounts; plus the conversions of HM values into
// the te display unit. All times are HM; arithmetic is extended, results stored as singles.
#include <QString>
#include <cstdint>

class tAblaufabschnitt;
class tAPlatz;
class tAuswertung;
class tParameter;
class tZeitstudie;

// The time-kind group sums (HM): G = classes 1, 4, 5, 9, 10, 14; Vsk = 7; Vsv = 2 and 6;
// Vp = 3 and 8; Er = 13; N = 11; F = 12; AZ the total of the seven. Class 0 and classes
// above 14 count nowhere.
struct tZAGruppenSummen {
  float G = 0;
  float Vsk = 0;
  float Vsv = 0;
  float Vp = 0;
  float Er = 0;
  float N = 0;
  float F = 0;
  float AZ = 0;
};

// Refills the accumulators (tZA::Summe) of the work place's time-kind group: without
// `accumulate` they start at 0; each section's sum of single times is added to the kind of
// its AA number. `withMarked` counts the points with a fault mark; each section's own switch
// is restored afterwards. Nothing for a nil work place or without a time-kind list.
void SumZAZeiten(tAPlatz* ap, bool accumulate, bool withMarked);

// The group sums of the accumulators of time-kind group `listKind` (0..2).
void GetZAGruppenSummen(tZAGruppenSummen& sums, uint8_t listKind);

// te (tr for class 1) of one section: target time / BZM * AK with the surcharges of the
// class; 0 for a BZM of 0 and for classes other than 1, 4, 5, 9, 10, 14. `listKind` is the
// time-kind group of the section's work place: a machine (1) or material (2) work place takes
// only the surcharges its own te and tr take (Zvs, Zsonst, Zflex; Zrv and Zflex for tr), so
// that its sections add up to them; a human work place (0) takes them all.
float GetTeTrAA(tAblaufabschnitt& section, uint8_t zaKlasse, const tParameter& parameter, uint8_t listKind = 0);

// Fills the record for the work place at the 1-based position: class sums from the
// sections' target times (targets, AK and BZM recomputed), the surcharge amounts, te and tr.
// The record's tg and tnu + thu become the working values of the study's parameters (read
// by the tariff rule of the Zunbe surcharge on the next evaluation). Nothing for position 0
// or a nil study.
void FillAuswertungAP(tZeitstudie* study, uint16_t apPos, tAuswertung& auswertung);

// tg, the surcharge amounts, te and tr from the class sums and trg of the record. `listKind`
// 0 is human; the additional times are added for a human work place when `mitZusatzzeiten`
// is set.
void CalcAuswertungZuschlaege(tAuswertung& auswertung, uint8_t listKind, const tParameter& parameter,
                              float zusatzTg, float zusatzTr, uint8_t mitZusatzzeiten);

// The HM value in the program's te unit (a unit outside 0..7 raises "Ungültige Einheit (%D).").
float ConvertToTeEinheit(float value);
long double ConvertHMValueUnit(uint16_t unit, long double value);
// In the te unit when the calculation setting "EinheitinFormular" is on, else unchanged.
long double ConvertFormularZeit(float value);
// FloatToStrWidth(width, decimals, value), at most 80 characters.
void FormatAuswertungWert(int width, int decimals, QString& text, double value);
