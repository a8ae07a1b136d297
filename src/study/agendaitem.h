#pragma once
// A study period (class id 20022): start and end as packed date and time records. Stored
// fields in order: start date, end date (day, month, u16 year each), start time, end time
// (hundredths, seconds, minutes, hours each). A study keeps its periods in a collection
// (limit 1, delta 1; items with their class id).
#include <QString>

#include "base/stream/streamable.h"
#include "base/text/datetimerecords.h"

inline constexpr uint16_t kAgendaItemClassID = 20022;

class tAgendaItem : public tStreamable {
 public:
  // A period that starts and ends at the given moment.
  tAgendaItem(const tDatumRec& datum, const tUhrzeitRec& zeit);
  explicit tAgendaItem(LoadingTag t) : tStreamable(t) {}
  tAgendaItem(const tAgendaItem& other) = default;
  tAgendaItem& operator=(const tAgendaItem&) = delete;

  uint16_t GetClassID() const override { return kAgendaItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void SetEnde(const tDatumRec& datum, const tUhrzeitRec& zeit);
  // DD.MM.YYYY
  QString GetStartDatumStr() const;
  QString GetEndeDatumStr() const;
  // HH:MM:SS
  QString GetStartZeitStr() const;
  QString GetEndeZeitStr() const;

  tDatumRec StartDatum;
  tDatumRec EndeDatum;
  tUhrzeitRec StartZeit;
  tUhrzeitRec EndeZeit;
};

void RegisterAgendaItemClasses();
