/*
 * Streams a study period as four packed records (start date, end date, start time, end time)
 * through local helpers that each write or read one record field by field, and formats each record
 * as text. The write and read helpers take their fields in the same order, so Store and Load stay
 * in step.
 */
#include "study/agendaitem.h"


#include "base/stream/streamregistry.h"
#include "base/text/stringroutines.h"
#include "base/stream/tvstream.h"

namespace {

// Each date takes four bytes: day, month, then a 16-bit year.
void WriteDatum(tTVStream& s, const tDatumRec& d) {
  s.WriteU8(d.Tag);
  s.WriteU8(d.Monat);
  s.WriteU16(d.Jahr);
}

void ReadDatum(tTVStream& s, tDatumRec& d) {
  d.Tag = s.ReadU8();
  d.Monat = s.ReadU8();
  d.Jahr = s.ReadU16();
}

// Each time takes four bytes, from hundredths up to hours; ReadZeit reads them in the same order.
void WriteZeit(tTVStream& s, const tUhrzeitRec& z) {
  s.WriteU8(z.Hundertstel);
  s.WriteU8(z.Sekunde);
  s.WriteU8(z.Minute);
  s.WriteU8(z.Stunde);
}

void ReadZeit(tTVStream& s, tUhrzeitRec& z) {
  z.Hundertstel = s.ReadU8();
  z.Sekunde = s.ReadU8();
  z.Minute = s.ReadU8();
  z.Stunde = s.ReadU8();
}

}  // namespace

// Start and end both take the given moment until SetEnde moves the end.
tAgendaItem::tAgendaItem(const tDatumRec& datum, const tUhrzeitRec& zeit)
    : StartDatum(datum), EndeDatum(datum), StartZeit(zeit), EndeZeit(zeit) {}

void tAgendaItem::Store(tTVStream& s) const {
  WriteDatum(s, StartDatum);
  WriteDatum(s, EndeDatum);
  WriteZeit(s, StartZeit);
  WriteZeit(s, EndeZeit);
}

void tAgendaItem::Load(tTVStream& s) {
  ReadDatum(s, StartDatum);
  ReadDatum(s, EndeDatum);
  ReadZeit(s, StartZeit);
  ReadZeit(s, EndeZeit);
}

void tAgendaItem::SetEnde(const tDatumRec& datum, const tUhrzeitRec& zeit) {
  EndeDatum = datum;
  EndeZeit = zeit;
}

QString tAgendaItem::GetStartDatumStr() const { return DatumRecToStr(StartDatum); }
QString tAgendaItem::GetEndeDatumStr() const { return DatumRecToStr(EndeDatum); }
QString tAgendaItem::GetStartZeitStr() const { return UhrzeitRecToStr(StartZeit, true); }
QString tAgendaItem::GetEndeZeitStr() const { return UhrzeitRecToStr(EndeZeit, true); }

void RegisterAgendaItemClasses() {
  RegisterStreamClass({kAgendaItemClassID, &CreateFromStream<tAgendaItem>});
}
