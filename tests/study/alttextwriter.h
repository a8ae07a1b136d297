#pragma once
// Test-only writers of the old text formats of studies: "TALU 6/a" (plain and as a raw-data
// V file with scrambled numbers and a check number) and "NIVO". Every value is given as the
// text that goes into the file, so that a test can put anything at any place; the defaults
// make a small valid file.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace alttext {

// A fixed-width field: the text cut or padded with blanks to width.
QByteArray Feld(const QByteArray& text, int width);

struct tTalu6a {
  QByteArray ErsteZeile = "TALU 6/a 1";
  QList<QByteArray> Beschreibung;
  QByteArray Modi = "11";
  std::array<QByteArray, 129> Deckblatt;
  QByteArray FuellModus = "1", StandardLG = "100", Variante = "2";
  QByteArray Zyklus = "0", Von = "1", Bis = "1";
  struct tPunkt {
    QByteArray FZ, LG = "100", Frei = "0", AA = "1", Bemerkung = "0", Zeitarten = "3 0 0", Kennung = "0",
               Eingabe = "0", Flags = "2", BZM = "1";
  };
  QList<tPunkt> Punkte;
  std::optional<QByteArray> PunktAnzahl;  // else the number of points
  struct tAbschnitt {
    QByteArray Zeitarten = "3 0 0", AK = "1";
  };
  QList<tAbschnitt> Abschnitte;
  std::optional<QByteArray> AbschnittAnzahl;
  QList<QByteArray> Bemerkungen;
  struct tText {
    QByteArray Kurz1 = "A", Zeitart = "tg", Kurz2 = "", Text;
    std::array<QByteArray, 6> EFG;
    QByteArray Werte = "0 0 0 0 0 0";
  };
  QList<tText> Texte;
  QByteArray Schalter = "00000", Zuschlaege = "0 0 0 0 0 0 0 0 1", Flex = "00000";
  struct tZusatz {
    QByteArray Text1, Text2, Zeit = "0";
  };
  QList<tZusatz> Zusatzzeiten;
  // Ends the file after this many bytes of the data part (a cut file).
  std::optional<int> AbschneidenNach;

  // V file: marked numbers scrambled, then 0xFF and the scrambled check number.
  bool V = false;
  bool OhneMarke = false;
  std::optional<QByteArray> Pruefzahl;  // else the right one (plain text, scrambled on writing)
};
QByteArray Bytes(const tTalu6a& d);

struct tNivo {
  QByteArray Kennung = "NIVO", Quelle = "Manuell", Datum = "1.02.89";
  std::array<QByteArray, 21> Block1, Block2;
  QByteArray Modus = "003";
  std::array<QByteArray, 129> Deckblatt;  // by line
  struct tPunkt {
    QByteArray FZ, Zeitart = "3", LG = "100", Frei = "0", Bemerkung = "0", AA = "1", FehlerBits = "0",
               EingabeBits = "0", BZM = "1";
  };
  QList<tPunkt> Punkte;
  std::optional<QByteArray> PunktAnzahl;
  struct tText {
    QByteArray Kurz1 = "A", Zeitart = "tg", Kurz2 = "", Text;
    std::array<QByteArray, 6> EFG;
  };
  QList<tText> Texte;
  QList<QByteArray> Bemerkungen;
  struct tEFG {
    QByteArray AA, Werte;
  };
  QList<tEFG> EFGWerte;
  QList<QByteArray> AKZeilen;  // one per section
  std::optional<QByteArray> AbschnittAnzahl;
  bool EndeNachAbschnitten = false;
  QByteArray Schalter = "00000", Zuschlaege = "0 0 0 0 0 0 0 1";
  bool EndeNachZuschlaegen = false;
  struct tZusatz {
    QByteArray Text1, Zeit = "0", Text2;
  };
  QList<tZusatz> Zusatzzeiten;  // written when not empty (additional data present)
  QByteArray Zflex = "0", FlexSchalter = "0000";
  bool EndeNachPunkten = false;
};
QByteArray Bytes(const tNivo& d);

// Writes bytes into a file; false when that failed.
bool Schreibe(const QString& fileName, const QByteArray& bytes);

}  // namespace alttext
