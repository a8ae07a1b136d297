/*
 * Builds the byte images of old TALU 6/a and NIVO text files for tests, line by line with CR LF
 * ends, from fields that already hold the text to write. Bytes(tTalu6a) can scramble marked
 * numbers and append a check number. Bytes(tNivo) writes a header line and can stop after the
 * points, sections or surcharges. Feld pads values into fixed columns, and Schreibe writes a
 * finished image to a file.
 */
#include "alttextwriter.h"

#include <QFile>

#include "study/textstudie.h"

namespace alttext {

namespace {

const QByteArray kZE = "\r\n";

// The writer's own scrambling: every character shifted up by key + position + 1.
QByteArray Verschluesselt(const QByteArray& text, uint8_t key) {
  QByteArray out = text;
  for (int i = 0; i < out.size(); ++i) out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) + key + i + 1);
  return out;
}

QByteArray AblaufFelder(const QByteArray& k1, const QByteArray& za, const QByteArray& k2, const QByteArray& text,
                        const std::array<QByteArray, 6>& efg) {
  // Columns of 2, 3, 2 and 51 characters plus six EFG fields of 2, each followed by a blank, make
  // 80 bytes before whatever the caller appends.
  QByteArray z = Feld(k1, 2) + ' ' + Feld(za, 3) + ' ' + Feld(k2, 2) + ' ' + Feld(text, 51) + ' ';
  for (const QByteArray& e : efg) z += Feld(e, 2) + ' ';
  return z;
}

}  // namespace

// Cuts or pads: Feld("ABC", 2) is "AB", and Feld("A", 3) is "A" followed by two blanks.
QByteArray Feld(const QByteArray& text, int width) { return text.left(width).leftJustified(width, ' '); }

QByteArray Bytes(const tTalu6a& d) {
  namespace vs = vschluessel;
  // Each marked value gets its own line and is scrambled with its own key only in a V file.
  const auto v = [&](const QByteArray& zahl, uint8_t key) { return (d.V ? Verschluesselt(zahl, key) : zahl) + kZE; };
  QByteArray b = d.ErsteZeile + kZE;
  for (const QByteArray& z : d.Beschreibung) b += z + kZE;
  // A line of three 0xFE bytes ends the description lines.
  b += "\xFE\xFE\xFE" + kZE;
  b += d.Modi + kZE;
  for (const QByteArray& f : d.Deckblatt) b += f + kZE;
  b += d.FuellModus + kZE + d.StandardLG + kZE + d.Variante + kZE + d.Zyklus + kZE + d.Von + kZE + d.Bis + kZE;
  // An explicit PunktAnzahl lets a test announce a count that does not match the points written.
  b += d.PunktAnzahl.value_or(QByteArray::number(d.Punkte.size())) + kZE;
  for (const tTalu6a::tPunkt& p : d.Punkte) {
    // Of a point's lines, only the time kinds are written plain even in a V file.
    b += v(p.FZ, vs::kFZ) + v(p.LG, vs::kLG) + v(p.Frei, vs::kFrei) + v(p.AA, vs::kAANr) +
         v(p.Bemerkung, vs::kBemerkungNr) + p.Zeitarten + kZE + v(p.Kennung, vs::kKennung) +
         v(p.Eingabe, vs::kHandeingabe) + v(p.Flags, vs::kFlags) + v(p.BZM, vs::kBZM);
  }
  b += d.AbschnittAnzahl.value_or(QByteArray::number(d.Abschnitte.size())) + kZE;
  // Each section takes eight lines: placeholder x lines around its time kinds and its scrambled
  // AK.
  for (const tTalu6a::tAbschnitt& a : d.Abschnitte)
    b += "x" + kZE + "x" + kZE + "x" + kZE + "x" + kZE + a.Zeitarten + kZE + "x" + kZE + v(a.AK, vs::kAK) + "x" + kZE;
  b += QByteArray::number(d.Bemerkungen.size()) + kZE;
  for (const QByteArray& z : d.Bemerkungen) b += z + kZE;
  b += QByteArray::number(d.Texte.size()) + kZE;
  for (const tTalu6a::tText& t : d.Texte) b += AblaufFelder(t.Kurz1, t.Zeitart, t.Kurz2, t.Text, t.EFG) + t.Werte + kZE;
  // Schalter and Zuschlaege share one line, the switches padded to five characters.
  b += Feld(d.Schalter, 5) + d.Zuschlaege + kZE + d.Flex + kZE;
  b += QByteArray::number(d.Zusatzzeiten.size()) + kZE;
  for (const tTalu6a::tZusatz& z : d.Zusatzzeiten) b += z.Text1 + kZE + z.Text2 + kZE + z.Zeit + kZE;
  // A cut file ends here, before any check number.
  if (d.AbschneidenNach) return b.left(*d.AbschneidenNach);
  if (!d.V || d.OhneMarke) return b;
  uint32_t summe = 0;
  // The check number sums every byte written so far except CR and LF, each taken as unsigned.
  for (char c : b)
    if (c != '\r' && c != '\n') summe += static_cast<uint8_t>(c);
  // The 0xFF byte separates the data from the scrambled check number; Pruefzahl, when set,
  // replaces the computed sum.
  b += static_cast<char>(0xFF);
  b += Verschluesselt(d.Pruefzahl.value_or(QByteArray::number(summe)), vs::kPruefzahl) + kZE;
  return b;
}

QByteArray Bytes(const tNivo& d) {
  // Kennung takes 9 columns and Quelle 11, the whole is padded to 39, so Datum starts at column
  // 40.
  QByteArray b = Feld(d.Kennung, 9) + Feld(d.Quelle, 11);
  b = Feld(b, 39) + d.Datum + kZE;
  // Only for the two Datum values checked here do Block1 and Modus follow the header; the second
  // value also writes Block2 between them.
  if (d.Datum == "1.02.89" || d.Datum == "8.05.90") {
    for (const QByteArray& z : d.Block1) b += z + kZE;
    if (d.Datum == "8.05.90")
      for (const QByteArray& z : d.Block2) b += z + kZE;
    b += d.Modus + kZE;
  }
  for (const QByteArray& f : d.Deckblatt) b += f + kZE;
  b += d.PunktAnzahl.value_or(QByteArray::number(d.Punkte.size())) + kZE;
  for (const tNivo::tPunkt& p : d.Punkte)
    for (const QByteArray& x : {p.FZ, p.Zeitart, p.LG, p.Frei, p.Bemerkung, p.AA, p.FehlerBits, p.EingabeBits, p.BZM})
      b += x + kZE;
  if (d.EndeNachPunkten) return b;
  // An identifier starting with "NIVO 2." gets one extra "0" line before the text count.
  if (d.Kennung.startsWith("NIVO 2.")) b += "0" + kZE;
  b += QByteArray::number(d.Texte.size()) + kZE;
  for (const tNivo::tText& t : d.Texte) b += AblaufFelder(t.Kurz1, t.Zeitart, t.Kurz2, t.Text, t.EFG) + kZE;
  b += QByteArray::number(d.Bemerkungen.size()) + kZE;
  for (const QByteArray& z : d.Bemerkungen) b += z + kZE;
  b += QByteArray::number(d.EFGWerte.size()) + kZE;
  for (const tNivo::tEFG& e : d.EFGWerte) b += e.AA + kZE + e.Werte + kZE;
  b += d.AbschnittAnzahl.value_or(QByteArray::number(d.AKZeilen.size())) + kZE;
  // Each section line has five placeholder lines before it and three after it, the last one
  // "Text".
  for (const QByteArray& ak : d.AKZeilen) b += "x\r\nx\r\nx\r\nx\r\nx\r\n" + ak + kZE + "x\r\nx\r\nText" + kZE;
  if (d.EndeNachAbschnitten) return b;
  b += "Zuschlaege" + kZE + Feld(d.Schalter, 5) + d.Zuschlaege + kZE;
  if (d.EndeNachZuschlaegen) return b;
  // Without additional times a single 0 line follows. Otherwise come a 1, filler lines sized by
  // the section count, the times as Text1, Zeit, Text2 (an order unlike TALU's), and one x line
  // per section.
  if (d.Zusatzzeiten.isEmpty()) {
    b += "0" + kZE;
  } else {
    b += "1" + kZE + "x" + kZE + "0" + kZE;
    for (int i = 0; i < d.AKZeilen.size(); ++i) b += "0" + kZE;
    for (int i = 0; i < 10; ++i) b += "x" + kZE;
    b += QByteArray::number(d.Zusatzzeiten.size()) + kZE;
    for (const tNivo::tZusatz& z : d.Zusatzzeiten) b += z.Text1 + kZE + z.Zeit + kZE + z.Text2 + kZE;
    for (int i = 0; i < d.AKZeilen.size(); ++i) b += "x" + kZE;
  }
  b += "Zyklus 1" + kZE + "Zyklus 2" + kZE + "Zyklus 3" + kZE;
  b += d.Zflex + kZE + "x" + kZE + d.FlexSchalter + kZE;
  return b;
}

// False when the file cannot be opened or fewer bytes than given were written.
bool Schreibe(const QString& fileName, const QByteArray& bytes) {
  QFile f(fileName);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace alttext
