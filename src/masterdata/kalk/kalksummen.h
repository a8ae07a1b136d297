#pragma once
// The remembered times and costs of a calculation container, recomputed only after something
// below has changed. tZeitSummen keeps three time records (the record index chooses the one in
// use), each OK flag, out-of-date flag, trg, tr, tg, te; tKostenSummen the nine cost sums.
//
// Stored forms: 30217 record index (1 byte) and the three records (34 bytes each: OK, out of
// date, four doubles), 103 bytes; 30215 the nine sums (72 bytes), OK and out-of-date flags.
#include <array>
#include <cstdint>

#include "base/stream/streamable.h"

class tKalkObject;
class tKalkObjectListe;
class tKostenSummen;

inline constexpr uint16_t kKostenSummenClassID = 30215;
inline constexpr uint16_t kZeitSummenClassID = 30217;

// Where a basic time of a record came from: entered for the container itself, summed over its
// children, or not known yet (a record just read, until its children are). A summed time is
// marked in the record's OK byte (bits kTrgSumme, kTgSumme beside the flag in bit 0), so that a
// reload keeps it a sum even when the children no longer give it; entered times and records
// of older files leave those bits clear.
enum class tZeitHerkunft : uint8_t { Eigen, Summe, Unbekannt };
inline constexpr uint8_t kTrgSumme = 2;
inline constexpr uint8_t kTgSumme = 4;

struct tZeitSatz {
  uint8_t OK = 0;
  uint8_t Veraltet = 0;
  double Trg = 0;
  double Tr = 0;
  double Tg = 0;
  double Te = 0;
  tZeitHerkunft TrgHerkunft = tZeitHerkunft::Eigen;
  tZeitHerkunft TgHerkunft = tZeitHerkunft::Eigen;
};

class tZeitSummen : public tStreamable {
 public:
  tZeitSummen(tKalkObject* Container = nullptr, tKalkObjectListe* Liste = nullptr)
      : Container(Container), Liste(Liste) {}
  explicit tZeitSummen(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kZeitSummenClassID; }
  void Store(tTVStream& s) const override;
  // A record index outside 0..2 reads as 0. A time not marked as summed may have been entered
  // or stored by an older writer: KlaereHerkunft settles it once the children can be read.
  void Load(tTVStream& s) override;

  double GetTrg();
  double GetTr();
  double GetTg();
  double GetTe();
  bool IsOK();
  void SetTrg(double X);
  void SetTg(double X);
  // The inverses of the class-1 and class-4 surcharges of the container's parameters.
  void SetTr(double X);
  void SetTe(double X);
  void Invalidate(bool Deep);
  void RecalcAll();
  // Settles, from the children as they are now, whether the times of records read from a
  // stream were summed (a child contributes such a time) or entered. Called when the first
  // child of a container read from its database is read, before anything below can change.
  void KlaereHerkunft();
  // Settles, for a record read from a stream, the times not marked as summed that the cost
  // sums stored with the same record show to be sums: a container's costs are its children's,
  // its fixed costs come only from setup times and its variable costs only from basic times.
  // So current stored fixed (variable) costs other than 0 mean that children gave a setup
  // (basic) time when the record was stored, and the container's trg (tg) was their sum. Cost
  // sums stored out of date say nothing. The rest is left to KlaereHerkunft(). Records of
  // older writers carry no marks; this keeps their sums sums even when a child record changed
  // on its own afterwards.
  void KlaereHerkunft(const tKostenSummen& Gespeichert);
  // Takes over where the times of Other's records came from (Other holds the same children).
  void UebernimmHerkunft(const tZeitSummen& Other);
  void SetOwner(tKalkObject* C, tKalkObjectListe* L) {
    Container = C;
    Liste = L;
  }

  uint8_t Index = 0;
  std::array<tZeitSatz, 3> Saetze{};
  tKalkObject* Container = nullptr;   // not owned, not stored
  tKalkObjectListe* Liste = nullptr;  // list 0 of the container; not owned, not stored

 private:
  tZeitSatz& Satz() { return Saetze[Index <= 2 ? Index : 0]; }
  tZeitSatz& Aktuell();
  void Recalc(tZeitSatz& r);
  bool Klaerend = false;
};

class tKostenSummen : public tStreamable {
 public:
  explicit tKostenSummen(tKalkObjectListe* Liste = nullptr) : Liste(Liste) {}
  explicit tKostenSummen(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kKostenSummenClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Kind 1..9; another kind raises a range error.
  double GetSumme(int Art);
  bool IsOK();
  void Invalidate(bool Deep);
  void Recalc();

  uint8_t OK = 0;
  uint8_t Veraltet = 1;
  std::array<double, 9> Summen{};
  tKalkObjectListe* Liste = nullptr;  // not owned, not stored
};

void RegisterKalkSummenClasses();
