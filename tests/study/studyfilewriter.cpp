/*
 * Builds the bytes of a study file's data part from a study and a layout description, so fixtures
 * can produce the file forms of each version. WriteStudienDaten writes a header string with the
 * version, then an optional subversion block, then each of the study's parts through its own Store
 * or Put call, in a fixed order. The two helpers in the anonymous namespace write the work-place
 * and protocol forms of versions below "2.00" by hand. The layout flags decide where the data
 * ends: right after the study-file byte, after the optional parts of old versions, or after the
 * media record, file record and directory. WriteStudienDatei and ReadStudienDaten put such data
 * into a cached file stream and take it back out.
 */
#include "studyfilewriter.h"

#include "base/collections/collection.h"
#include "base/fields/beschreibung.h"
#include "base/stream/cachedstream.h"
#include "base/stream/streamdirectory.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "media/mediaitem.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/aktdaten.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/kwsfile.h"
#include "study/mpliste.h"
#include "study/protokollliste.h"
#include "study/studieninfo.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace studysupport {

namespace {

// Writes one work place in the old form: the class id, then its points copied into a temporary
// list as tAkBzmMesspunkt entries, then the other parts and the plain fields in this fixed order.
void WriteAltenAPlatz(tTVStream& s, tAPlatz& ap) {
  s.WriteU16(kAPlatzClassID);
  // The temporary list owns the copied points, so the study's own point list is only read.
  tMPListe punkte(20, 20);
  const tMPListe* mp = ap.GetMPListe();
  for (int i = 1; i <= mp->Count(); ++i) {
    const tMesspunkt* p = mp->GetMesspunkt(i);
    auto alt = std::make_unique<tAkBzmMesspunkt>(p->GetAANr(), p->FZ, p->LG, p->Flags, p->GetAK(), 1.0f);
    alt->SetBZM(p->GetBZM());
    // kMPBitAkBzm is ORed into each number, so the stored number differs from the point's own
    // Nummer.
    alt->Nummer = static_cast<uint16_t>(p->Nummer | kMPBitAkBzm);
    punkte.Insert(std::move(alt));
  }
  punkte.Store(s);
  ap.GetZyklus()->Store(s);
  ap.GetAblaufListe().Store(s);
  ap.GetAktDaten().Store(s);
  s.WriteU32(ap.Start);
  s.WriteU32(ap.Ende);
  s.WriteU8(ap.ZAListe);
  s.WriteU8(ap.Byte2);
  s.WriteU16(ap.Nr);
  s.WriteStr(ap.Name);
  s.WriteU8(ap.ReserveByte);
  // Wert is cut to 16 bits here, so any higher bits are dropped.
  s.WriteU16(static_cast<uint16_t>(ap.Wert));
  s.WriteU32(ap.ReserveWort);
}

// Writes the count twice and then 10, the same count, limit and delta header that the work-place
// list gets below, followed by each record's fields one by one; the count is cut to 16 bits.
void WriteAltesProtokoll(tTVStream& s, const std::vector<tProtokollRecordAlt>& records) {
  s.WriteU16(static_cast<uint16_t>(records.size()));
  s.WriteU16(static_cast<uint16_t>(records.size()));
  s.WriteU16(10);
  for (const tProtokollRecordAlt& r : records) {
    s.WriteU16(r.APlatzNr);
    s.WriteI32(r.FZ);
    s.WriteU8(r.Datum.Tag);
    s.WriteU8(r.Datum.Monat);
    s.WriteU16(r.Datum.Jahr);
    s.WriteU8(r.Zeit.Hundertstel);
    s.WriteU8(r.Zeit.Sekunde);
    s.WriteU8(r.Zeit.Minute);
    s.WriteU8(r.Zeit.Stunde);
    s.WriteU8(r.Art);
    // Werte goes out raw, as many bytes as it holds, with no length in front.
    s.Write(r.Werte.data(), static_cast<int32_t>(r.Werte.size()));
  }
}

}  // namespace

QByteArray WriteStudienDaten(const tZeitstudie& z, const tStudienDateiLayout& layout) {
  tTVMemoryStream s;
  // QString comparison runs character by character: "1.11" is below "2.00", while "2.00" and
  // "2.10" are not.
  const bool alt = layout.Version < QStringLiteral("2.00");
  // When the subversion block follows, the header string ends with the marker for it.
  s.WriteStr(QStringLiteral("BRELOX KWS ") + layout.Version +
             (layout.SubversionBlock ? QStringLiteral(" SUBVERSIONINFO ") : QString()));
  if (layout.SubversionBlock) {
    s.WriteU8(1);
    // The quantity is written as the 6 bytes that PackReal48 returns.
    const tReal48Bytes menge = PackReal48(z.GetMenge());
    s.Write(menge.data(), 6);
    s.WriteU8(z.MitZusatzzeiten);
    s.WriteLongStr(z.GetKostenstellenCode());
  }
  s.WriteU16(layout.AktPosition);
  s.WriteU32(z.DateiWertA);
  s.WriteU32(z.DateiWertB);
  z.GetStudienInfo().Store(s);
  s.WriteU16(z.StudienDateiWort);
  z.GetGrundwerte().Store(s);
  z.GetLGEinstellung().Store(s);
  // Put writes the class id before the object, unlike the Store calls around it.
  s.Put(&z.GetParameter());
  // Versions "1.11" and "2.11" get no sequence-text list; every other version gets it here.
  if (layout.Version != QStringLiteral("1.11") && layout.Version != QStringLiteral("2.11"))
    z.GetAblauftextListe()->Store(s);
  z.GetZyklusDefinitionen().Store(s);
  // Old work places get a hand-written count, limit and delta header, then each place, then a zero
  // byte and the point limit and delta.
  if (layout.AlteAPlaetze) {
    tAPlatzListe& liste = z.GetAPlatzListe();
    s.WriteU16(static_cast<uint16_t>(liste.Count()));
    s.WriteU16(static_cast<uint16_t>(liste.Limit()));
    s.WriteU16(static_cast<uint16_t>(liste.Delta()));
    for (int i = 1; i <= liste.Count(); ++i) WriteAltenAPlatz(s, *liste.GetAPlatz(i));
    s.WriteU8(0);
    s.WriteU16(liste.MPLimit);
    s.WriteU16(liste.MPDelta);
  } else {
    z.GetAPlatzListe().Store(s);
  }
  z.GetPerioden().Store(s);
  z.GetAAHistory().Store(s);
  // Old versions take the protocol records from the layout in place of the study's own protocol.
  if (alt)
    WriteAltesProtokoll(s, layout.AltesProtokoll);
  else
    z.GetProtokoll().Store(s);
  s.WriteU8(z.StudienDateiByte);
  // This flag ends the data before every later part, for old versions too.
  if (layout.EndeNachDateiByte) return s.Data();
  // In old versions the optional parts, each a 16-bit id followed by its raw bytes, are the last
  // thing written.
  if (alt) {
    for (const auto& [id, felder] : layout.OptionaleTeile) {
      s.WriteU16(id);
      s.WriteBytes(felder);
    }
    return s.Data();
  }
  z.GetDeckblatt().Store(s);
  z.GetBeschreibung().Store(s);
  z.GetBemerkungen()->Store(s);
  z.GetZusZeitenTrg().Store(s);
  z.GetZusZeitenTg().Store(s);
  if (layout.Version == QStringLiteral("2.00")) {
    // The old media container record: a 32-bit length and that many bytes.
    s.WriteU32(3);
    s.WriteBytes(QByteArray("OLE", 3));
  } else {
    z.GetDeckblatt().GetMediaItems()->Store(s);
  }
  s.WriteU8(z.GetErfassungstyp());
  // The bytes go in raw, so an empty array adds nothing.
  s.WriteBytes(layout.FreiesDeckblatt);
  if (layout.MitDateiRecord) s.Put(&z.GetKWSFile());
  if (layout.MitVerzeichnis) {
    // A fresh directory, holding no entries.
    tStreamDirectory dir;
    dir.Store(s);
  }
  return s.Data();
}

bool WriteStudienDatei(const QString& fileName, const QByteArray& daten) {
  tCachedStream s(fileName, tTVFileStream::ModeCreate, true, true);
  s.WriteBytes(daten);
  // True only when Close reports 0.
  return s.Close() == 0;
}

QByteArray ReadStudienDaten(const QString& fileName) {
  tCachedStream s(fileName, tTVFileStream::ModeRead, true, false);
  // Any nonzero status after opening gives an empty array, the same as an empty data part.
  if (s.GetStatus() != 0) return QByteArray();
  return s.Data();
}

}  // namespace studysupport
