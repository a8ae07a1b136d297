#include "transfer/traxpadkonvertierung.h"

#include <QDate>
#include <array>
#include <cstring>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/datetimerecords.h"
#include "base/text/pascalstr.h"
#include "masterdata/lgeinstellung.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/deckblatt.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"
#include "transfer/traxpadformat.h"

namespace {

// A field that is missing, no number or out of its range: the conversion stops.
struct FormatError {};

// Characters from..to (1-based, inclusive); the line must reach `to`.
QByteArray Field(const QByteArray& line, int from, int to) {
  if (line.size() < to) throw FormatError{};
  return line.mid(from - 1, to - from + 1);
}

// A text of the device's lines as the study can store it: a byte the study file's code page
// cannot hold (a stray byte of a line damaged in transfer) becomes '?', so that the converted
// study can always be saved.
QString DeviceText(const QByteArray& bytes) { return StorableShortStrText(AnsiToUnicode(bytes)); }

// Only printable ASCII may stand in a number field; control and high bytes are no digits.
QString NumberText(const QByteArray& field) {
  for (const char c : field) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) throw FormatError{};
  }
  return QString::fromLatin1(field);
}

int64_t Int(const QByteArray& field, int64_t min, int64_t max) {
  int64_t v = 0;
  int32_t code = 0;
  if (!PascalValInt(NumberText(field).trimmed(), v, code) || code != 0 || v < min || v > max) throw FormatError{};
  return v;
}

long double Float(const QByteArray& field) {
  long double v = 0;
  if (!PascalValFloat(NumberText(field), v)) throw FormatError{};
  return v;
}

// The device's time-kind codes by time kind 1 to 19.
constexpr std::array<const char*, 19> kCodes = {"12", "13", "01", "04", "08", "09", "10", "02", "03", "06",
                                                "ff", "ff", "07", "ff", "ff", "ff", "11", "05", "00"};

struct Header {
  bool textFlag = true;
  bool zehntel = false;
  uint16_t auffuellModus = 4;
  uint8_t standardLG = 0;
  QString name, zeichen, name2;
  long double wertA = 0, wertB = 0;
};

void ReadHeaderFlags(const QByteArray& line, Header& h) {
  const auto c = line.isEmpty() ? 0 : static_cast<unsigned char>(line[0]);
  h.textFlag = c != 0xBF && c != 0xB0;
  h.zehntel = c == '?' || c == 0xBF;
  if (line.size() >= 3) h.auffuellModus = line[2] == '0' ? 1 : 4;
}

// The rest of the header; raises FormatError where a field is missing or no number.
void ReadHeaderFields(const QByteArray& line, Header& h) {
  if (line.size() < 3) throw FormatError{};
  h.auffuellModus = line[2] == '0' ? 1 : 4;
  // The default rating is read but not checked: what is no percentage counts as 0.
  int64_t lg = 0;
  int32_t code = 0;
  const QByteArray lgField = Field(line, 5, 7);
  bool printable = true;
  for (const char c : lgField) printable = printable && static_cast<unsigned char>(c) >= 0x20 &&
                                               static_cast<unsigned char>(c) <= 0x7E;
  if (printable && PascalValInt(QString::fromLatin1(lgField), lg, code) && code == 0 && lg >= 0 && lg <= 255)
    h.standardLG = static_cast<uint8_t>(lg);
  h.name = DeviceText(Field(line, 9, 20));
  h.zeichen = DeviceText(Field(line, 22, 22));
  h.name2 = DeviceText(Field(line, 24, 31));
  h.wertA = Float(Field(line, 33, 38));
  h.wertB = Float(Field(line, 40, 44));
}

tUhrzeitRec Time(const QByteArray& line, int at) {
  tUhrzeitRec t;
  t.Stunde = static_cast<uint8_t>(Int(Field(line, at, at + 1), 0, 23));
  t.Minute = static_cast<uint8_t>(Int(Field(line, at + 3, at + 4), 0, 59));
  t.Sekunde = static_cast<uint8_t>(Int(Field(line, at + 6, at + 7), 0, 59));
  return t;
}

std::unique_ptr<tAgendaItem> ReadPeriod(const QByteArray& line, int jahr) {
  const tUhrzeitRec start = Time(line, 1);
  tDatumRec datum;
  datum.Tag = static_cast<uint8_t>(Int(Field(line, 10, 11), 1, 31));
  datum.Monat = static_cast<uint8_t>(Int(Field(line, 13, 14), 1, 12));
  datum.Jahr = static_cast<uint16_t>(jahr);
  if (!QDate(jahr, datum.Monat, datum.Tag).isValid()) throw FormatError{};
  const tUhrzeitRec ende = Time(line, 16);
  auto item = std::make_unique<tAgendaItem>(datum, start);
  item->SetEnde(datum, ende);
  return item;
}

struct Block {
  uint16_t aaNr = 0;
  uint8_t zeitart = 19;
  float faktor = 1.0f;
};

Block ReadBlockHeader(const QByteArray& line, bool zehntel) {
  if (line.size() < 20) throw FormatError{};
  Block b;
  b.aaNr = static_cast<uint16_t>(Int(Field(line, 2, 5), 0, kMPAANrMask));
  b.zeitart = static_cast<uint8_t>(TraxpadZeitart(Field(line, 7, 8)));
  const bool divisor = line[9] == '0';
  long double f = zehntel ? Float(Field(line, 12, 16)) / 10.0L : Float(Field(line, 12, 15));
  Int(Field(line, 17, 20), INT64_MIN, INT64_MAX);  // checked only
  if (f < 1e-10L) f = 1.0L;
  if (divisor) f = 1.0L / f;
  b.faktor = static_cast<float>(f);
  return b;
}

}  // namespace

int TraxpadZeitart(const QByteArray& code) {
  for (size_t i = 0; i < kCodes.size(); ++i)
    if (code == kCodes[i]) return static_cast<int>(i) + 1;
  return 19;
}

QString TraxpadAkkuMeldung() {
  return QStringLiteral(
      "Es treten Probleme bei der Umwandlung der Start/Ende-Zeiten auf.\r"
      "Der interne Akku des TRAXPAD ist vermutlich defekt und muß gewechselt\r"
      "werden (Service-Telefon des Herstellers).\r"
      "Die Start/Ende-Zeiten werden ignoriert, die restlichen Daten\r"
      "können übernommen werden.");
}

std::unique_ptr<tZeitstudie> KonvertiereTraxpad(const QList<QByteArray>& zeilen, tTraxpadKonvertierung* info,
                                                int jahr) {
  tTraxpadKonvertierung local;
  tTraxpadKonvertierung& r = info ? *info : local;
  r = tTraxpadKonvertierung{};
  if (jahr <= 0) jahr = QDate::currentDate().year();

  // 1: the new study, recording type TRAXPAD.
  auto studie = std::make_unique<tZeitstudie>(true);
  studie->SetErfassungstyp(4);

  bool fehler = false;
  int zeile = 0;  // 0-based index of the line being read
  auto fail = [&](int at) {
    if (!fehler) r.Fehlerzeile = at + 1;
    fehler = true;
  };

  // 2: the header.
  Header h;
  if (zeilen.isEmpty()) {
    fail(0);
  } else {
    ReadHeaderFlags(zeilen[0], h);
    try {
      ReadHeaderFields(zeilen[0], h);
    } catch (const FormatError&) {
      fail(0);
    }
  }
  r.TextFlag = h.textFlag;
  r.ZehntelFlag = h.zehntel;
  tLGEinstellung& lg = studie->GetLGEinstellung();
  lg.SetAuffuellModus(h.auffuellModus);
  lg.SetAuffuellVariante(2);
  lg.SetStandardLG(h.standardLG);
  zeile = 1;

  // 3: period lines up to the first block header. A pending error (also one of the header)
  // is cleared after each period line, so that the times never stop the conversion.
  tDeckblatt& deckblatt = studie->GetDeckblatt();
  bool blockGefunden = false;
  for (; zeile < zeilen.size(); ++zeile) {
    const QByteArray& line = zeilen[zeile];
    if (!line.isEmpty() && line[0] == kTraxpadSTX) {
      blockGefunden = true;
      break;
    }
    if (!fehler) {
      if (studie->GetPerioden().Count() == 0) {
        deckblatt.SetFeld(12, DeviceText(line.left(8)));
        deckblatt.SetFeld(14, DeviceText(line.mid(15, 8)));
      }
      try {
        studie->GetPerioden().Insert(ReadPeriod(line, jahr));
      } catch (const FormatError&) {
        fehler = true;
      }
    }
    if (fehler) {
      fehler = false;
      r.Fehlerzeile = 0;
      if (!r.AkkuMeldung) {
        r.AkkuMeldung = true;
        ShowError(TraxpadAkkuMeldung());
      }
    }
  }
  if (!fehler && !blockGefunden) fail(zeile);

  // 4: blocks of measuring points.
  tAPlatz* ap = studie->GetAktAPlatz();
  Block block;
  bool inBlock = false;
  long double stoerzeit = 0;
  for (; !fehler && zeile < zeilen.size(); ++zeile) {
    QByteArray line = zeilen[zeile];
    try {
      if (!line.isEmpty() && line[0] == kTraxpadSTX) {
        block = ReadBlockHeader(line, h.zehntel);
        inBlock = true;
        continue;
      }
      if (line.size() < 18 || !inBlock) throw FormatError{};
      while (line.size() >= 18) {
        const bool gestoert = line[0] == '*';
        const auto ez = static_cast<int32_t>(Int(Field(line, 2, 6), 0, INT32_MAX));
        const auto fz = static_cast<int32_t>(Int(Field(line, 8, 13), 0, INT32_MAX));
        const auto lgWert = static_cast<uint8_t>(Int(Field(line, 15, 17), 0, 255));
        auto mp = std::make_unique<tTaluMesspunkt>(block.aaNr, 0, 0, 1.0f, block.faktor, 0);
        mp->SavedEZ = ez;
        mp->FZ = fz;
        mp->LG = lgWert;
        if (lgWert != 0) mp->SetLGGesetzt(true);
        if (gestoert) {
          mp->SetKennung(1);
          stoerzeit += ez;
        }
        mp->SetHandeingabeKennung(0);
        if (ap) ap->AddMesspunkt(std::move(mp), block.zeitart);
        line.remove(0, 18);
      }
    } catch (const FormatError&) {
      fail(zeile);
    }
  }

  // 5: a format error drops everything.
  if (fehler) {
    r.Formatfehler = true;
    ShowInfo(GetLanguageText(2688));
    return nullptr;
  }

  // 6: values and cover sheet.
  r.Stoerzeit = static_cast<int32_t>(stoerzeit);
  if (stoerzeit > h.wertB) h.wertB = stoerzeit;
  r.WertA = h.wertA;
  r.WertB = h.wertB;
  deckblatt.SetFeld(5, h.name);
  deckblatt.SetFeld(9, h.name2);
  const QString fuellText = GetLanguageText(h.auffuellModus == 1 ? 2684 : 2685).left(30);
  deckblatt.SetFeldText(47, GetLanguageText(h.textFlag ? 2682 : 2683) + PascalStr(h.wertA, 7, 0) +
                                QStringLiteral(" HM   ") + fuellText + QStringLiteral("LGB-") +
                                PascalIntStr(h.standardLG, 3));
  deckblatt.SetFeldText(48, GetLanguageText(2686) + h.zeichen + GetLanguageText(2687) + PascalStr(h.wertB, 5, 0) +
                                QStringLiteral(" HM   "));
  deckblatt.ClearAuswertung();

  // 7: points in time order, cumulative times from the single times, sections rebuilt.
  if (ap && ap->GetMPListe()) {
    ap->GetMPListe()->SetIndexFZ();
    ap->GetMPListe()->RecalcFZ(true);
    ap->RebuildAblaufabschnitte();
  }
  return studie;
}
