/*
 * Streams and formats the entries of a study's change protocol. Every Store and Load writes or
 * reads the base fields first and then the class's own fields, so the two must keep the same
 * order. Text comes in three forms: GetInfoStr answers one column; GetZeile builds a print line
 * from ZeilenAnfang, the virtual GetQuelleZeile and the virtual GetArtZeile; GetSpalten fills the
 * description, before and after cells. A point change keeps its values in 8 little-endian bytes
 * whose layout depends on Art: bytes at 0 and 1, words at 0 and 2, or longs and floats at 0 and 4.
 */
#include "study/protokollitem.h"

#include <cmath>
#include <cstring>

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "base/stream/streamregistry.h"
#include "base/text/stringroutines.h"
#include "study/protokollliste.h"
#include "masterdata/zaliste.h"
#include "study/messpunkt.h"
#include "study/studyaccess.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

namespace {

QString Txt(int nr) { return GetLanguageText(nr); }

// Padding never cuts: a longer text or number is kept whole.
QString PadR(const QString& s, int n) { return s.size() >= n ? s : s + QString(n - s.size(), u' '); }
// Left-padding right-aligns, e.g. PadL("42", 5) gives "   42"; like PadR it returns a longer text
// unchanged.
QString PadL(const QString& s, int n) { return s.size() >= n ? s : QString(n - s.size(), u' ') + s; }
// T(n): text n padded with blanks to 19 characters.
QString T19(const QString& s) { return PadR(s, 19); }
QString T(int nr) { return T19(Txt(nr)); }
// w(n): an integer right-aligned in n.
QString W(int64_t v, int n) { return PadL(QString::number(v), n); }
// f(n): two decimals right-aligned in n.
QString F(double v, int n) { return PadL(DelphiFormat(QStringLiteral("%.2F"), {v}), n); }
QString Blanks(int n) { return QString(n, u' '); }

// Any nonzero byte counts as yes; these fixed German words feed GetInfoStr, while JaNeinLang gives
// the language texts used in print lines and columns.
QString JaNeinText(uint8_t b) { return b ? QStringLiteral("ja") : QStringLiteral("nein"); }
QString JaNeinLang(uint8_t b) { return Txt(b ? 1353 : 1354); }

// Kind 6 values: the value, or "1/" and the reciprocal's magnitude for a negative one.
QString Kehrwert(float v) {
  // A negative value is shown as the reciprocal of its magnitude, e.g. -4 gives "1/4.00" and 2.5
  // gives "2.50".
  if (v < 0) return QStringLiteral("1/") + DelphiFormat(QStringLiteral("%.2F"), {std::fabs(static_cast<double>(v))});
  return DelphiFormat(QStringLiteral("%.2F"), {static_cast<double>(v)});
}
// Both branches are 8 characters wide for short values: -4 gives "1/" plus "  4.00", and 2.5 gives
// "    2.50".
QString KehrwertBreit(float v) {
  if (v < 0) return QStringLiteral("1/") + F(std::fabs(static_cast<double>(v)), 6);
  return F(v, 8);
}

// The description text of a point-change kind; 0 when the kind has none of its own.
int ArtText(uint8_t art) {
  // Kinds 7, 12, 13, 16, 17 and any unlisted kind give 0, and kinds 11 and 15 share text 1366;
  // callers give kinds 7, 16 and 17 fixed texts of their own.
  switch (art) {
    case 0: return 1355;
    case 1: return 1356;
    case 2: return 1357;
    case 3: return 1358;
    case 4: return 1359;
    case 5: return 1360;
    case 6: return 1361;
    case 8: return 1363;
    case 9: return 1364;
    case 10: return 1365;
    case 11: return 1366;
    case 14: return 1367;
    case 15: return 1366;
    default: return 0;
  }
}

// A group above 2 gets 12 blanks in place of a text.
QString GruppenText(uint8_t gruppe) {
  switch (gruppe) {
    case 0: return Txt(1372);
    case 1: return Txt(1373);
    case 2: return Txt(1374);
    default: return Blanks(12);
  }
}

// Four bytes: day, month, then a 16-bit year, in the order WriteDatum uses.
void ReadDatum(tTVStream& s, tDatumRec& d) {
  d.Tag = s.ReadU8();
  d.Monat = s.ReadU8();
  d.Jahr = s.ReadU16();
}
void WriteDatum(tTVStream& s, const tDatumRec& d) {
  s.WriteU8(d.Tag);
  s.WriteU8(d.Monat);
  s.WriteU16(d.Jahr);
}
// Four bytes from hundredths up to hours, mirroring WriteZeit.
void ReadZeit(tTVStream& s, tUhrzeitRec& z) {
  z.Hundertstel = s.ReadU8();
  z.Sekunde = s.ReadU8();
  z.Minute = s.ReadU8();
  z.Stunde = s.ReadU8();
}
void WriteZeit(tTVStream& s, const tUhrzeitRec& z) {
  s.WriteU8(z.Hundertstel);
  s.WriteU8(z.Sekunde);
  s.WriteU8(z.Minute);
  s.WriteU8(z.Stunde);
}

// Twelve bytes; the two floats go through ReadStudyFloat with the protocol's error code, while
// WriteKey writes them as plain singles.
void ReadKey(tTVStream& s, tAAKey& k) {
  k.AANr = s.ReadU16();
  k.BemerkungNr = s.ReadU16();
  k.BZM = ReadStudyFloat(s, kStudieFehlerKeineZahlProtokoll);
  k.AK = ReadStudyFloat(s, kStudieFehlerKeineZahlProtokoll);
}
void WriteKey(tTVStream& s, const tAAKey& k) {
  s.WriteU16(k.AANr);
  s.WriteU16(k.BemerkungNr);
  s.WriteSingle(k.BZM);
  s.WriteSingle(k.AK);
}

}  // namespace

QString ProtokollZeitartCode(uint8_t gruppe, int nr, bool code4) {
  const tZAListe* liste = StudyZeitarten();
  if (!liste) return QString();
  return code4 ? liste->GetCode4(gruppe, nr) : liste->GetCode(gruppe, nr);
}

// ------------------------------------------------------------------ base

tProtokollItemBase::tProtokollItemBase(uint16_t apNr, int32_t fz) : APlatzNr(apNr), FZ(fz) {
  // Only entries made in the program get this stamp; the LoadingTag constructor leaves Datum and
  // Zeit to Load.
  GetCurrentDatumRec(Datum);
  GetCurrentUhrzeitRec(Zeit);
}

// 14 bytes: work place (2), FZ (4), date (4), time (4).
void tProtokollItemBase::Store(tTVStream& s) const {
  s.WriteU16(APlatzNr);
  s.WriteI32(FZ);
  WriteDatum(s, Datum);
  WriteZeit(s, Zeit);
}

void tProtokollItemBase::Load(tTVStream& s) {
  APlatzNr = s.ReadU16();
  FZ = s.ReadI32();
  ReadDatum(s, Datum);
  ReadZeit(s, Zeit);
}

// Declared noreturn, so the GetInfoStr switches can end in it without a return.
void tProtokollItemBase::RaiseInfoOption(int info) {
  throw EDevException::CreateFmt(QStringLiteral("Ungültige Infotextoption \"%S\"."),
                                 {QString::number(info)},
                                 QStringLiteral("tProtokollItemBase.GetInfoStr"));
}

// The value columns are empty at this level; derived classes answer them, and liSource shows the
// point's FZ.
QString tProtokollItemBase::GetInfoStr(int info) const {
  switch (info) {
    case liDate: return DatumRecToStr(Datum);
    case liTime: return UhrzeitRecToStr(Zeit, true);
    case liSource: return DelphiFormat(QStringLiteral("MP (FZ=%D)"), {FZ});
    case liDescription:
    case liValueBefore:
    case liValueAfter: return QString();
    default: RaiseInfoOption(info);
  }
}

QString tProtokollItemBase::ZeilenAnfang() const {
  // The date is cut to 10 characters; the time uses UhrzeitRecToStr with false, unlike the true of
  // the liTime column.
  return DatumRecToStr(Datum).left(10) + u' ' + UhrzeitRecToStr(Zeit, false) + QStringLiteral("  ");
}

// E.g. FZ 1234 gives text 1352 followed by "  1234)".
QString tProtokollItemBase::GetQuelleZeile() const { return Txt(1352) + W(FZ, 6) + u')'; }

// Derived classes change only the source and kind parts; tProtokollItemInfo overrides the whole
// line.
QString tProtokollItemBase::GetZeile() const {
  return ZeilenAnfang() + GetQuelleZeile() + QStringLiteral("  ") + GetArtZeile();
}

void tProtokollItemBase::GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const {
  beschreibung.clear();
  vorher.clear();
  nachher.clear();
}

// The ZA list is ignored here; tProtokollItemSTD matches on its group instead.
bool tProtokollItemBase::GehoertZuAPlatz(uint16_t apNr, uint8_t) const { return APlatzNr == apNr; }

// ------------------------------------------------------------------ point changes

tProtokollItem::tProtokollItem(uint16_t apNr, int32_t fz, uint8_t art)
    : tProtokollItemBase(apNr, fz), Art(art) {}

tProtokollItem::tProtokollItem(const tProtokollRecordAlt& alt) : tProtokollItemBase(kLoading) {
  Loading = 0;
  APlatzNr = alt.APlatzNr;
  FZ = alt.FZ;
  Datum = alt.Datum;
  Zeit = alt.Zeit;
  Art = alt.Art;
  // Kind 5 held two 16-bit values in bytes 0..3; they become floats at bytes 0 and 4 (e.g. 3 and 7
  // become 3.0 and 7.0), so GetSingle reads them as it does for newer entries, and the other bytes
  // stay 0.
  if (Art == 5) {
    const uint16_t a = static_cast<uint16_t>(alt.Werte[0] | (alt.Werte[1] << 8));
    const uint16_t b = static_cast<uint16_t>(alt.Werte[2] | (alt.Werte[3] << 8));
    SetSingle(0, a);
    SetSingle(4, b);
  } else {
    Werte = alt.Werte;
  }
}

// Low byte first; pos may be 0..6 within the 8 value bytes.
uint16_t tProtokollItem::GetWord(int pos) const {
  return static_cast<uint16_t>(Werte[pos] | (Werte[pos + 1] << 8));
}
// Assembled from byte pos+3 down to pos, so the bytes 01 00 00 00 give 1; pos may be 0..4.
int32_t tProtokollItem::GetLong(int pos) const {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | Werte[pos + i];
  return static_cast<int32_t>(v);
}
// The stored bits are reinterpreted through memcpy, with no numeric conversion.
float tProtokollItem::GetSingle(int pos) const {
  const uint32_t bits = static_cast<uint32_t>(GetLong(pos));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
void tProtokollItem::SetWord(int pos, uint16_t v) {
  Werte[pos] = static_cast<uint8_t>(v);
  Werte[pos + 1] = static_cast<uint8_t>(v >> 8);
}
// Low byte first, the inverse of GetLong.
void tProtokollItem::SetLong(int pos, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) Werte[pos + i] = static_cast<uint8_t>(u >> (8 * i));
}
void tProtokollItem::SetSingle(int pos, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  SetLong(pos, static_cast<int32_t>(bits));
}

// All 8 value bytes are written whatever the kind uses: 14 + 1 + 8 = 23 bytes per entry.
void tProtokollItem::Store(tTVStream& s) const {
  tProtokollItemBase::Store(s);
  s.WriteU8(Art);
  s.Write(Werte.data(), 8);
}

void tProtokollItem::Load(tTVStream& s) {
  tProtokollItemBase::Load(s);
  Art = s.ReadU8();
  // Cleared first, so any byte the read leaves unwritten is 0 and not a value kept from before.
  Werte.fill(0);
  s.Read(Werte.data(), 8);
}

QString tProtokollItem::GetInfoStr(int info) const {
  // Only the description and the two value columns depend on the kind; date, time and source come
  // from the base.
  if (info != liDescription && info != liValueBefore && info != liValueAfter)
    return tProtokollItemBase::GetInfoStr(info);
  const bool vorher = info == liValueBefore;
  if (info == liDescription) {
    if (Art == 7) return QStringLiteral("MP gelöscht");
    if (Art == 16) return QStringLiteral("Verbunden, EZ:");
    if (Art == 17) return QStringLiteral("AP geändert");
    const int nr = ArtText(Art);
    return nr ? Txt(nr) : QString();
  }
  // Kind 0 compares the entry's own work place with word 0, and kind 10 compares FZ with long 0;
  // kinds 1, 15 and 17 use words 0 and 2; the byte kinds use bytes 0 and 1; the long and float
  // kinds use offsets 0 and 4.
  switch (Art) {
    case 0: return QString::number(vorher ? APlatzNr : GetWord(0));
    case 1:
    case 15:
    case 17: return QString::number(GetWord(vorher ? 0 : 2));
    case 2: return ProtokollZeitartCode(0, GetByte(vorher ? 0 : 1), false);
    case 3:
    case 11: return QString::number(GetByte(vorher ? 0 : 1));
    case 4: return JaNeinText(GetByte(vorher ? 0 : 1));
    case 5: return DelphiFormat(QStringLiteral("%.2F"), {static_cast<double>(GetSingle(vorher ? 0 : 4))});
    case 6: return Kehrwert(GetSingle(vorher ? 0 : 4));
    case 9: return QString::number(GetLong(vorher ? 0 : 4));
    case 10: return QString::number(vorher ? FZ : GetLong(0));
    case 14: return GetUBKennungText(GetByte(vorher ? 0 : 1));
    case 16: {
      const int32_t v = GetLong(vorher ? 0 : 4);
      // For kind 16 a second long of -1 leaves the after value empty.
      if (!vorher && v == -1) return QString();
      return QString::number(v);
    }
    default: return QString();
  }
}

// Each kind has its own blanks and widths after the 19-character label; kinds 7 and 8 print their
// text alone, and kinds 12, 13 and unknown kinds give an empty part here.
QString tProtokollItem::GetArtZeile() const {
  switch (Art) {
    case 0: return T(1355) + Blanks(4) + W(APlatzNr, 4) + Blanks(5) + W(GetWord(0), 4);
    case 1: return T(1356) + Blanks(4) + W(GetWord(0), 4) + Blanks(5) + W(GetWord(2), 4);
    case 2:
      return T(1357) + PadL(ProtokollZeitartCode(0, GetByte(0), false), 9) + u' ' +
             PadL(ProtokollZeitartCode(0, GetByte(1), false), 8);
    case 3: return T(1358) + Blanks(5) + W(GetByte(0), 3) + Blanks(6) + W(GetByte(1), 3);
    case 4: return T(1359) + Blanks(4) + JaNeinLang(GetByte(0)) + Blanks(5) + JaNeinLang(GetByte(1));
    case 5: return T(1360) + Blanks(3) + F(GetSingle(0), 5) + Blanks(4) + F(GetSingle(4), 5);
    case 6: return T(1361) + KehrwertBreit(GetSingle(0)) + u' ' + KehrwertBreit(GetSingle(4));
    case 7: return Txt(1362);
    case 8: return Txt(1363);
    case 9: return T(1364) + W(GetLong(0), 8) + u' ' + W(GetLong(4), 8);
    case 10: return T(1365) + W(FZ, 8) + u' ' + W(GetLong(0), 8);
    case 11: return T(1366) + Blanks(2) + W(GetByte(0), 3) + Blanks(6) + W(GetByte(1), 3);
    case 14:
      // Kind 14 pads its label to 22 characters rather than 19.
      return PadR(Txt(1367), 22) + Blanks(3) + GetUBKennungText(GetByte(0)) + Blanks(7) +
             GetUBKennungText(GetByte(1));
    case 15: return T(1366) + Blanks(1) + W(GetWord(0), 5) + Blanks(4) + W(GetWord(2), 5);
    case 16: {
      QString s = QStringLiteral("Verbunden       EZ:") + W(GetLong(0), 8);
      if (GetLong(4) != -1) s += u' ' + W(GetLong(4), 8);
      return s;
    }
    case 17:
      return DelphiFormat(QStringLiteral("AP geändert       %8D %8D"), {GetWord(0), GetWord(2)});
    default: return QString();
  }
}

// The description is chosen first and then the values; the widths here differ from those of the
// print line.
void tProtokollItem::GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const {
  beschreibung.clear();
  vorher.clear();
  nachher.clear();
  switch (Art) {
    case 7: beschreibung = Txt(1368); break;
    case 16: beschreibung = QStringLiteral("Verbunden"); break;
    case 17: beschreibung = QStringLiteral("AP geändert"); break;
    default: {
      const int nr = ArtText(Art);
      if (nr) beschreibung = Txt(nr);
    }
  }
  switch (Art) {
    case 0: vorher = W(APlatzNr, 8); nachher = W(GetWord(0), 8); break;
    case 1: vorher = W(GetWord(0), 8); nachher = W(GetWord(2), 8); break;
    case 3: vorher = W(GetByte(0), 8); nachher = W(GetByte(1), 8); break;
    case 9: vorher = W(GetLong(0), 8); nachher = W(GetLong(4), 8); break;
    case 10: vorher = W(FZ, 8); nachher = W(GetLong(0), 8); break;
    case 2:
      vorher = ProtokollZeitartCode(0, GetByte(0), false);
      nachher = ProtokollZeitartCode(0, GetByte(1), false);
      break;
    case 4: vorher = JaNeinLang(GetByte(0)); nachher = JaNeinLang(GetByte(1)); break;
    case 5: vorher = F(GetSingle(0), 8); nachher = F(GetSingle(4), 8); break;
    // Only the before cell of kind 6 gets a trailing blank.
    case 6: vorher = KehrwertBreit(GetSingle(0)) + u' '; nachher = KehrwertBreit(GetSingle(4)); break;
    case 11: vorher = W(GetByte(0), 3); nachher = W(GetByte(1), 3); break;
    case 14: vorher = GetUBKennungText(GetByte(0)); nachher = GetUBKennungText(GetByte(1)); break;
    case 15: vorher = W(GetWord(0), 5); nachher = W(GetWord(2), 5); break;
    case 16:
      vorher = W(GetLong(0), 8);
      if (GetLong(4) != -1) nachher = W(GetLong(4), 8);
      break;
    case 17: vorher = QString::number(GetWord(0)); nachher = QString::number(GetWord(2)); break;
    default: break;
  }
}

// ------------------------------------------------------------------ section changes

tProtokollItemAA::tProtokollItemAA(uint16_t apNr, int32_t fz, uint8_t art,
                                   const tAAKey& alt, const tAAKey& neu)
    : tProtokollItem(apNr, fz, art), AltKey(alt), NeuKey(neu),
      SubProtokoll(std::make_unique<tTaluProtokollListe>()) {}

// The nested list is created in the loading constructor too, so Load can fill it.
tProtokollItemAA::tProtokollItemAA(LoadingTag t)
    : tProtokollItem(t), SubProtokoll(std::make_unique<tTaluProtokollListe>(t)) {}

tProtokollItemAA::~tProtokollItemAA() = default;

// Point-change fields (23 bytes), old key (12), new key (12), then the nested list in its own
// stored form; Load reads in the same order.
void tProtokollItemAA::Store(tTVStream& s) const {
  tProtokollItem::Store(s);
  WriteKey(s, AltKey);
  WriteKey(s, NeuKey);
  SubProtokoll->Store(s);
}

void tProtokollItemAA::Load(tTVStream& s) {
  tProtokollItem::Load(s);
  ReadKey(s, AltKey);
  ReadKey(s, NeuKey);
  SubProtokoll->Load(s);
}

// The source column shows the old key, and only kind 12 replaces the description; kind 12 has no
// case in the point-change value switch, so its value columns are empty.
QString tProtokollItemAA::GetInfoStr(int info) const {
  if (info == liSource)
    return DelphiFormat(QStringLiteral("AA (%D.%D)"), {AltKey.AANr, AltKey.BemerkungNr});
  if (info == liDescription && Art == kProtokollArtAA)
    return DelphiFormat(QStringLiteral("AA-Nr. geändert in (%D.%D)"), {NeuKey.AANr, NeuKey.BemerkungNr});
  return tProtokollItem::GetInfoStr(info);
}

// E.g. AA 17 with remark 2 gives text 1370 followed by "   17/   2)".
QString tProtokollItemAA::GetQuelleZeile() const {
  return Txt(1370) + W(AltKey.AANr, 5) + u'/' + W(AltKey.BemerkungNr, 4) + u')';
}

QString tProtokollItemAA::GetArtZeile() const {
  QString s = tProtokollItem::GetArtZeile();
  // Only kind 12 appends the new key to the base part, which is empty for that kind.
  if (Art == kProtokollArtAA) s += Txt(1369) + W(NeuKey.AANr, 5) + u'/' + W(NeuKey.BemerkungNr, 4) + u')';
  return s;
}

// ------------------------------------------------------------------ note lines

tProtokollItemInfo::tProtokollItemInfo(uint16_t apNr, const QString& text)
    : tProtokollItem(apNr, 0, kProtokollArtInfo), Text(text) {}

// Only date, time and the text are answered; the source and value columns are empty.
QString tProtokollItemInfo::GetInfoStr(int info) const {
  switch (info) {
    case liDate:
    case liTime: return tProtokollItemBase::GetInfoStr(info);
    case liDescription: return Text;
    case liSource:
    case liValueBefore:
    case liValueAfter: return QString();
    default: RaiseInfoOption(info);
  }
}

void tProtokollItemInfo::GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const {
  beschreibung = Text;
  vorher.clear();
  nachher.clear();
}

// ------------------------------------------------------------------ sequence-text changes

tProtokollItemSTD::tProtokollItemSTD(uint16_t nr, uint8_t gruppe, uint8_t alt, uint8_t neu)
    : tProtokollItemBase(0, 0), Nr(nr), Gruppe(gruppe), AltZeitart(alt), NeuZeitart(neu) {}

void tProtokollItemSTD::Store(tTVStream& s) const {
  tProtokollItemBase::Store(s);
  s.WriteU16(Nr);
  s.WriteU8(Gruppe);
  s.WriteU8(AltZeitart);
  s.WriteU8(NeuZeitart);
}

void tProtokollItemSTD::Load(tTVStream& s) {
  tProtokollItemBase::Load(s);
  Nr = s.ReadU16();
  Gruppe = s.ReadU8();
  AltZeitart = s.ReadU8();
  NeuZeitart = s.ReadU8();
}

// The work place is ignored: the entry belongs to the ZA list whose number equals its group.
bool tProtokollItemSTD::GehoertZuAPlatz(uint16_t, uint8_t zaListe) const { return Gruppe == zaListe; }

// The value columns use 4-character codes (code4); the print line and GetSpalten use plain codes.
QString tProtokollItemSTD::GetInfoStr(int info) const {
  switch (info) {
    case liSource: return DelphiFormat(QStringLiteral("AA-Text (%D)"), {Nr});
    case liDescription:
      switch (Gruppe) {
        case 0: return QStringLiteral("Zeitart (Mensch)");
        case 1: return QStringLiteral("Zeitart (Maschine)");
        case 2: return QStringLiteral("Zeitart (Material)");
        default: return QStringLiteral("Zeitart");
      }
    case liValueBefore: return ProtokollZeitartCode(Gruppe, AltZeitart, true);
    case liValueAfter: return ProtokollZeitartCode(Gruppe, NeuZeitart, true);
    default: return tProtokollItemBase::GetInfoStr(info);
  }
}

QString tProtokollItemSTD::GetQuelleZeile() const { return Txt(1371) + W(Nr, 5) + u')'; }

QString tProtokollItemSTD::GetArtZeile() const {
  // The label and group text are padded together to 19 characters, then the old code is
  // right-aligned in 9 and the new one in 8.
  return T19(Txt(1357) + GruppenText(Gruppe)) +
         PadL(ProtokollZeitartCode(Gruppe, AltZeitart, false), 9) + u' ' +
         PadL(ProtokollZeitartCode(Gruppe, NeuZeitart, false), 8);
}

void tProtokollItemSTD::GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const {
  beschreibung = Txt(1357) + GruppenText(Gruppe);
  vorher = PadL(ProtokollZeitartCode(Gruppe, AltZeitart, false), 8);
  nachher = PadL(ProtokollZeitartCode(Gruppe, NeuZeitart, false), 8);
}

// Maps each stored class id to a factory for stream loading; the never-stored note-line class gets
// no entry.
void RegisterProtokollItemClasses() {
  RegisterStreamClass({kProtokollItemClassID, &CreateFromStream<tProtokollItem>});
  RegisterStreamClass({kProtokollItemAAClassID, &CreateFromStream<tProtokollItemAA>});
  RegisterStreamClass({kProtokollItemSTDClassID, &CreateFromStream<tProtokollItemSTD>});
}
