#pragma once
// Pagination of the list sections of the time-study printout: the geometry of a section
// (margins, row height and gap) and, before any page is drawn, how many pages it takes and
// where each page begins. The chronology counts the lines its word-wrapped texts take; the
// additional activities follow the rows their pages write (caption blocks and sum rows).
#include <cstdint>
#include <memory>
#include <vector>

#include "reports/ubmpcollection.h"

class tAPlatz;
class tPrinting;
class tZeitstudie;

class tDruckInfoObj {
 public:
  // The study is the main window's current study unless one is given.
  explicit tDruckInfoObj(tPrinting* owner, tZeitstudie* studie = nullptr);
  virtual ~tDruckInfoObj() = default;

  void SetRaender(int32_t s, int32_t t);
  void SetZeilenhoehe(int32_t r, int32_t d);
  void SetUeberschrift(int32_t hoehe, int32_t abstand);

  int32_t GetDruckbreite() const;  // client width - 2 S
  int32_t GetDruckhoehe() const;   // client height - T
  virtual int32_t GetZeilenProSeite() const;
  virtual int32_t GetSeitenanzahl(int32_t n);

  tPrinting* Owner;
  tZeitstudie* Studie;
  int32_t Rand = 0;  // S
  int32_t Oben = 0;  // T
  int32_t Zeilenhoehe = 0;  // R
  int32_t Abstand = 0;      // D
  int32_t UeberschriftHoehe = 0;
  int32_t UeberschriftAbstand = 0;

 protected:
  tAPlatz* AktAPlatz() const;
  virtual void Invalidate() {}
};

// The measuring-point chronology.
class tMPDruckInfoObj : public tDruckInfoObj {
 public:
  tMPDruckInfoObj(tPrinting* owner, bool nachZeit, bool mitUnterbrechungen, bool mitBemerkungen,
                  bool mitLaufenderNr, tZeitstudie* studie = nullptr);

  void SetFont();
  int32_t GetSpaltenBreite() const;
  int GetZeilenAnzahl(const QString& text, int width) const;
  int GetBemerkungZeilen(const QString& text, int width) const;
  // Lines of the chronology entry at the 1-based position; 0 when its point is missing.
  int GetEintragZeilen(int i);
  int32_t GetSeitenanzahl(int32_t n) override;
  // 1-based position of the first entry of page k (1 for k <= 1; count + 1 beyond the last).
  int32_t GetStartIndex(int32_t k);

  tUbMpCollection& GetListe() { return Liste; }
  bool MitUnterbrechungen, MitBemerkungen, MitLaufenderNr;

 protected:
  void Invalidate() override { Starts.reset(); }

 private:
  const std::vector<int32_t>& Seiten();
  tUbMpCollection Liste;
  std::unique_ptr<std::vector<int32_t>> Starts;  // first entry of each page
};

// The change protocol: counts the work place's protocol list that the pages print.
class tAendDruckInfoObj : public tDruckInfoObj {
 public:
  using tDruckInfoObj::tDruckInfoObj;
  int32_t GetSeitenanzahl(int32_t n) override;
  int32_t GetStartIndex(int32_t k);

 private:
  std::vector<int32_t> Seiten();
};

// The additional activities of the study's two lists: a page takes the caption block of a
// list (2 rows) before its first entry on the page, one row per entry, and after a list's last
// entry its sum row (kept on the page of that entry); the second list begins or goes on only
// while 3 rows remain.
class tZZDruckInfoObj : public tDruckInfoObj {
 public:
  using tDruckInfoObj::tDruckInfoObj;
  struct tStart {
    int Liste = 1;    // 1 or 2
    int Eintrag = 1;  // 1-based within the list
  };
  // The page starts for lists of n1 and n2 entries with the given rows per page.
  static std::vector<tStart> Umbrechen(int n1, int n2, int zeilen);
  int32_t GetSeitenanzahl(int32_t n) override;
  // The first entry of page k counted over both lists (N1 + j for entry j of the second).
  int32_t GetStartIndex(int32_t k);
  tStart GetStart(int32_t k);

 private:
  std::vector<tStart> Seiten();
};
