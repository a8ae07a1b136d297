#pragma once
// The chronology of all (or of selected) work places: the measuring points of several work
// places in one table sorted by time stamp, one row per point. The selection text ("1-3, 5")
// is parsed by ParseAPAuswahl; tMPAllAPInfoObj holds the row list and the page arithmetic;
// tChronoAllAPPrinting is the print job, TPageMPChronoAllAP one of its pages.
#include <QString>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "base/collections/collection.h"
#include "printing/printingex.h"
#include "reports/druckinfoobj.h"

class tAPlatz;
class tMPListe;
class tMesspunkt;
class tZeitstudie;

// The sorted set of work-place numbers a selection text names, each between min and max.
// Items are separated by runs of ",", ";" or "/"; an item is a number or a range "a-b" (an
// open end or an end above max means max; a missing start takes the previous item's start).
// Any other character ends the parsing. A blank text names min..max. Numbers of any length are clamped, never overflow.
std::set<int32_t> ParseAPAuswahl(const QString& text, int32_t min, int32_t max);

// The parameters the dialog passes to the print job.
class tMPChronoAPAllPara {
 public:
  QString Auswahl;                  // the selection text
  bool NurAusgewaehlte = false;     // only the selected work places
  bool MitUnterbrechungen = true;   // the display with interruptions
};

// A registered work place: its point list and number (the work place itself for the page).
class tDumUbMpLstObj : public tStreamable {
 public:
  tMPListe* Liste = nullptr;  // not owned
  tAPlatz* APlatz = nullptr;  // not owned
  uint16_t APNr = 0;
};

// One printed point.
class tDumUbMpAllObj {
 public:
  int32_t APPos = 0;       // 1-based position of its work place among the registered ones
  int32_t APNr = 0;        // work-place number
  int32_t MPPos = 0;       // 1-based index in that work place's point list
  int32_t LaufendeNr = 0;  // running number within the work place
  int32_t Dauer = 0;       // single time, HM
  int32_t Zeit = 0;        // time stamp, HM
  uint16_t AANr = 0;       // sequence-section number of the point
  bool MitZusatz = false;  // the point has a supplement text (the page count needs the point only then)
};

// The registered work places in registration order.
class tDumUbMpLstCollection : public tCollection {
 public:
  tDumUbMpLstCollection() : tCollection(10, 5) {}
  tDumUbMpLstObj* GetItem(int i) const;  // 1-based; nullptr outside
};

// The points of the registered work places sorted by time stamp, equal time stamps by
// work-place number (points of one work place keep their list order). The entries are held in
// a vector, not in a collection: a study's work places together hold more points than a
// collection takes (16380).
class tUbMpAllCollection {
 public:
  explicit tUbMpAllCollection(bool mitUnterbrechungen) : MitUnterbrechungen(mitUnterbrechungen) {}

  // Registers the list; the entries are rebuilt with Build, which also keeps each point's
  // current single time (as tMPListe.SaveEZ) in the pass that makes them.
  void AddListe(tAPlatz* ap);
  void Build();
  int Count() const { return static_cast<int>(Items.size()); }
  tDumUbMpAllObj* GetItem(int i);  // 1-based; nullptr outside
  // What the page count needs of every entry, read in time order without the entry itself.
  struct tZeilenInfo {
    uint16_t AANr = 0;
    bool MitZusatz = false;
  };
  tZeilenInfo GetZeilenInfo(int i) const;  // 1-based; empty outside
  const tDumUbMpLstCollection& GetListen() const { return Listen; }
  // The point of an entry; nullptr when it is missing.
  tMesspunkt* GetMesspunkt(const tDumUbMpAllObj& item) const;
  // Time stamp, then work-place number.
  static int compare(const tDumUbMpAllObj& a, const tDumUbMpAllObj& b);
  // The positions of the entries in the order of a stable sort by compare.
  static std::vector<uint32_t> Zeitfolge(const std::vector<tDumUbMpAllObj>& items);

  bool MitUnterbrechungen;

 private:
  tDumUbMpLstCollection Listen;
  // An entry in time order: its position in Items, its time stamp and a copy of what the page
  // count needs (so that neither the ordering nor the page count looks the entry up).
  // No member initializers: the arrays of them are written whole before they are read.
  struct tReihe {
    uint32_t Pos;
    int32_t Zeit;
    uint16_t AANr;
    bool MitZusatz;
  };
  // What the ordering needs to know of all entries beforehand, gathered as they are made: the
  // counts of each digit of their time stamps (three digits of 11, 11 and 10 bits of the time
  // stamp with its sign bit flipped, which orders them as numbers) and whether the work-place
  // numbers never fall along the list.
  static constexpr int kStellenBits = 11;
  static constexpr uint32_t kStellen = 1u << kStellenBits;
  static constexpr int kZiffern = 3;
  struct tSpanne {
    std::vector<uint32_t> Zaehler = std::vector<uint32_t>(kZiffern * kStellen, 0u);
    bool NrSteigend = true;
    void Add(const tDumUbMpAllObj& e, const tDumUbMpAllObj* vorige);
  };
  // The entries in the order of a stable sort by compare (as many as items).
  static std::unique_ptr<tReihe[]> Ordne(const std::vector<tDumUbMpAllObj>& items, tSpanne& spanne);
  std::vector<tDumUbMpAllObj> Items;  // work place by work place
  std::unique_ptr<tReihe[]> Order;    // the entries in time order; none when Items is in it
};

class tMPAllAPInfoObj : public tDruckInfoObj {
 public:
  // Registers the selected work places of the study (the main window's current one unless
  // given); an empty selection means all of them.
  tMPAllAPInfoObj(tPrinting* printJob, bool mitUnterbrechungen, const QString& auswahl, tZeitstudie* studie = nullptr);

  void SetFont();  // "Arial", regular, height 28, black
  // Width of the column of sequence texts and remarks.
  int32_t GetTextBreite() const;
  int GetZeilenAnzahl(const QString& text, int width) const;
  int GetBemerkungZeilen(const QString& text, int width) const;
  // Lines of the entry at the 1-based position as the page count uses them (a sequence text's
  // line counts are kept per text); 0 when its point is missing.
  int GetEintragZeilen(int i);
  // Lines of the entry's sequence text and of its supplement remark.
  void GetEintragZeilen(int i, int& textZeilen, int& bemerkungZeilen);
  int32_t GetSeitenanzahl(int32_t n) override;  // n is ignored
  // 1-based position of the first entry of page p (count + 1 beyond the last page).
  int32_t GetStartIndex(int32_t p);

  tUbMpAllCollection& GetListe() { return Liste; }
  bool MitUnterbrechungen;

 protected:
  void Invalidate() override {
    Starts.reset();
    TextZeilen.clear();
  }

 private:
  const std::vector<int32_t>& Seiten();
  tUbMpAllCollection Liste;
  std::unique_ptr<std::vector<int32_t>> Starts;
  std::vector<int> TextZeilen;  // per sequence-section number, -1 when not measured yet
};

class tChronoAllAPPrinting : public tPrintingEx {
 public:
  // Orientation 0 portrait, 1 landscape. The study is the main window's current one unless given.
  tChronoAllAPPrinting(uint8_t orientation, const tMPChronoAPAllPara& para, int32_t rotation,
                       tZeitstudie* studie = nullptr);
  ~tChronoAllAPPrinting() override;

  void WritePageList() override;
  tMPAllAPInfoObj* GetInfoObj() const { return InfoObj.get(); }
  tZeitstudie* GetStudie() const { return Studie; }

  QString Auswahl;
  bool NurAusgewaehlte;
  bool MitUnterbrechungen;
  int32_t Rotation;

 private:
  tZeitstudie* Studie;
  std::unique_ptr<tMPAllAPInfoObj> InfoObj;
};

class TPageMPChronoAllAP : public tPrintingPage {
 public:
  TPageMPChronoAllAP(tChronoAllAPPrinting* owner, tMPAllAPInfoObj* info, int32_t k, int32_t pageNo);
  // Draws the rows of page K; the study's current work place is the same before and after.
  void Draw() override;

  tMPAllAPInfoObj* Info;  // owned by the document
  int32_t K;              // page within the chronology
  bool MitUnterbrechungen;
};
