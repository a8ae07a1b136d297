/*
 * Builds the calculation errors of the time-formula kinds; each overrides GetFormelArt to name its
 * kind, and the pre-transformation error also puts its X number in place of the factor text.
 */
#include "masterdata/formula/zeitformelfehler.h"

tPFormelFehler::tPFormelFehler(uint16_t Code, uint16_t EfgNr, int16_t VariablenNr, bool IsHint)
    : tBerechnungsfehler(Code, EfgNr, IsHint), VariablenNr(VariablenNr) {}

void tPFormelFehler::GetFormelArt(QString& Text) const { Text = QStringLiteral("Tombelformel"); }

tVortransFehler::tVortransFehler(uint16_t Code, int16_t XNr, bool IsHint)
    : tBerechnungsfehler(Code, 0, IsHint), XNr(XNr) {}

void tVortransFehler::GetFormelArt(QString& Text) const { Text = QStringLiteral("Vortransformation"); }

void tVortransFehler::GetEFGText(QString& Text) const {
  // For XNr 3 the text is "X-Nr 3: ".
  Text = QStringLiteral("X-Nr %1: ").arg(XNr);
}

void tAFormelFehler::GetFormelArt(QString& Text) const { Text = QStringLiteral("Allgemeine Formel"); }

tAFormelEFGFehler::tAFormelEFGFehler(uint16_t EfgNr) : tAFormelFehler(100, EfgNr, true) {}

// Always an error, not a hint, with no influence factor.
tAFormelBerechnungsFehler::tAFormelBerechnungsFehler(uint16_t Code, int16_t Position)
    : tAFormelFehler(Code, 0, false), Position(Position) {}
