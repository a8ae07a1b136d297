#pragma once
// The costs and times of a calculation container summed per cost centre, or per group of
// cost centres whose codes share their first characters. Built on demand by walking the tree
// down to the objects without children, scaled by the factors of the containers above them.
// Only tKSTStellen (30222: Stellenzahl, 2 bytes) is stored.
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"

class tStammKalkObject;

inline constexpr uint16_t kKSTKostenClassID = 30220;
inline constexpr uint16_t kKSTKostenListeClassID = 30221;
inline constexpr uint16_t kKSTStellenClassID = 30222;

class tKSTStellen : public tStreamable {
 public:
  tKSTStellen() = default;
  explicit tKSTStellen(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kKSTStellenClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  uint16_t Stellenzahl = 0;
};

class tKSTKosten : public tStreamable {
 public:
  explicit tKSTKosten(const QString& Code = QString()) : Code(Code) {}
  explicit tKSTKosten(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kKSTKostenClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Kosten & Zeitsumme"); }
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  void Add(double Lohn, double Maschine, double Tr, double Ta);

  QString Code;
  double Lohnkosten = 0;
  double Maschinenkosten = 0;
  double Ta = 0;
  double Tr = 0;
};

class tKSTKostenListe : public tSortedCollection {
 public:
  // Builds the list for the container.
  tKSTKostenListe(uint16_t Stellenzahl, tStammKalkObject* Container);
  uint16_t GetClassID() const override { return kKSTKostenListeClassID; }
  const void* KeyOf(const tStreamable* item) const override;
  // Upper case with the umlauts folded; -1, 0 or 1.
  int compare(const void* const& k1, const void* const& k2) const override;

  void Collect(tStammKalkObject* Object);
  void AddKosten(const QString& Code, double Lohn, double Maschine, double Tr, double Ta);
  tKSTKosten* GetEintrag(int Index) const { return static_cast<tKSTKosten*>(At(Index)); }
  tKSTKosten* Find(const QString& Code) const;

  uint16_t Stellenzahl = 0;
  double Zeitfaktor = 1.0;
  double Zeitteiler = 1.0;
  double Stueckzahl = 1.0;
  double TeTeiler = 1.0;
};

void RegisterKSTKostenClasses();
