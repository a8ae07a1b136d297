#pragma once
// A work place of a study: its measuring points in recording order, grouped into sequence
// sections by section key, followed by a cycle statistic, with the recorder's current data,
// two interruption markers, and extra data and a connect protocol kept for storing.
//
// Stored layouts (fields in this order, each part as its own fields without class id):
//   21028 tTaluAPlatz: point list (tTaluMPListe), cycle, section list, current data, start
//         u32, end time u32, ZA list u8, second byte u8, number u16, name (short string),
//         reserved byte u8, value f32, reserved word u32, extra data, connect protocol;
//   21005 tTaluAPlatz (read only): the same without the connect protocol;
//   20020 tAPlatz (read only): point list as tMPListe, the value as u16, no extra data and
//         no connect protocol.
#include <QString>
#include <cstdint>
#include <memory>

#include "study/ablaufliste.h"
#include "study/aktdaten.h"
#include "study/mpliste.h"
#include "study/protokollliste.h"
#include "study/ubmerker.h"
#include "study/zyklus.h"

class tAblauftextListe;
class tCollection;
class tGrundwerte;
class tLGEinstellung;
class tZusatzDaten;
class tZyklusDefinition;

inline constexpr uint16_t kAPlatzClassID = 20020;
inline constexpr uint16_t kTaluAPlatzClassID = 21028;
inline constexpr uint16_t kTaluAPlatz21005ClassID = 21005;

class tAPlatz : public tStreamable {
 public:
  explicit tAPlatz(LoadingTag t);
  ~tAPlatz() override;

  uint16_t GetClassID() const override { return kAPlatzClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  int16_t SearchText(const QString& text, bool ignoreCase) override;
  // Reads the point list of the class.
  virtual void LoadMPListe(tTVStream& s);

  uint16_t GetNr() const { return Nr; }
  const QString& GetName() const { return Name; }
  uint8_t GetZAListe() const { return ZAListe; }
  tMPListe* GetMPListe() const { return MPListe.get(); }
  tAblaufListe& GetAblaufListe() { return *AblaufListe; }
  tZyklus* GetZyklus() const { return Zyklus.get(); }
  tAktDaten& GetAktDaten() { return *AktDaten; }
  tAblaufabschnitt* GetAktAblaufabschnitt() const { return AktAblaufabschnitt; }

  bool HasAblaufabschnitte() const { return AblaufListe->Count() > 0; }
  int GetAnzahlAblaufabschnitte() const { return AblaufListe->Count(); }
  tAblaufabschnitt* GetAblaufabschnitt(int i) const { return AblaufListe->GetAblaufabschnitt(i); }
  tAblaufabschnitt* FindAblaufabschnitt(const tAAKey& key) { return AblaufListe->FindAblaufabschnitt(key); }
  int IndexOfAblaufabschnitt(uint16_t aaNr, int bemerkungNr) const {
    return AblaufListe->IndexOfAANr(aaNr, bemerkungNr);
  }
  uint8_t GetZeitart(uint16_t aaNr) { return AblaufListe->GetZeitart(aaNr, ZAListe); }

  // Appends a point (taken over) and feeds it to the sections and the cycle.
  void AddMesspunkt(std::unique_ptr<tMesspunkt> punkt, uint8_t zeitart);
  void RebuildAblaufabschnitte();
  void CalcZyklus();
  void SetZyklusDefinition(tZyklusDefinition* definition, int index);
  float GetZyklusEpsilon() { return Zyklus->CalcEpsilon(); }
  bool HasZyklus() const { return Zyklus->HasDefinition(); }
  tZyklusDefinition* GetZyklusDefinition() const { return Zyklus->GetDefinition(); }

  void SetAktAA(uint16_t aaNr);
  void LGAuffuellen();
  // The rating of the work place: target times over observed times of the counted sections.
  float GetLG(bool mitKlasse1) { return AblaufListe->GetLG(ZAListe, mitKlasse1); }
  // With manual input the largest FZ, else the single times of the points not entered by
  // hand.
  int32_t GetMaxFZ(bool mitHandeingabe);
  // The same for a given list index; an index other than FZ (0) or AA number (1) raises
  // "Ungültiger Index (%D).".
  static int32_t GetMaxFZ(tMPListe& liste, int index, bool mitHandeingabe);
  void SetAblaufIndex(uint8_t order) { AblaufListe->SetSortOrder(order); }
  void SetGrundwerte(tGrundwerte* grundwerte);
  void SetLGEinstellung(tLGEinstellung* settings);
  std::unique_ptr<tAPProtokollListe> CreateProtokollListe();
  bool IsNurHandeingabe() const;

  // The links of a loaded work place, and its current section from the current data.
  void Connect(tAblauftextListe* texte, tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung,
               tTaluProtokollListe* protokoll, tCollection* zyklusDefinitionen);
  void UebertrageAKBZM() { AblaufListe->UebertrageAKBZM(); }
  void ResetAKBZM() { AblaufListe->ResetAKBZM(); }
  void ResetLGAuffuellen() { AblaufListe->ResetLGAuffuellen(); }
  void ConvertZeitartenAlt(uint8_t (*convert)(uint8_t));

  tUBInfo& GetUBMerker();

  // Stored fields 5 to 13.
  uint32_t Start = 0;
  uint32_t Ende = 0;
  uint8_t ZAListe = 0;
  uint8_t Byte2 = 0;
  uint16_t Nr = 0;
  QString Name;
  uint8_t ReserveByte = 0;
  float Wert = 0.0f;
  uint32_t ReserveWort = 0;

 protected:
  friend class tTaluAPlatz;
  friend class tAPlatzListe;
  void LoadFelder(tTVStream& s, bool wertAlsSingle);
  void StoreFelder(tTVStream& s, bool wertAlsSingle) const;
  // The default workers and reference quantity of the basic values into the current data.
  void UebernehmeVorgaben(bool immer);

  std::unique_ptr<tMPListe> MPListe;
  std::unique_ptr<tZyklus> Zyklus;
  std::unique_ptr<tAblaufListe> AblaufListe;
  std::unique_ptr<tAktDaten> AktDaten;

  tAblauftextListe* Texte = nullptr;              // not owned
  tGrundwerte* Grundwerte = nullptr;              // not owned
  tLGEinstellung* LGEinst = nullptr;              // not owned
  tTaluProtokollListe* Protokoll = nullptr;       // not owned
  tCollection* ZyklusDefinitionen = nullptr;      // not owned
  tAblaufabschnitt* AktAblaufabschnitt = nullptr; // owned by the section list
  tUBMerker Merker;
  tUBMultiMerker MultiMerker;
};

class tTaluAPlatz : public tAPlatz {
 public:
  // A new work place: empty point list (limit and delta given), no cycle definition,
  // current data at AA number 1 with the default workers and quantity.
  tTaluAPlatz(uint16_t nr, tAblauftextListe* texte, uint8_t zaListe, uint8_t byte2, const QString& name,
              tGrundwerte* grundwerte, tTaluProtokollListe* protokoll, tLGEinstellung* lgEinstellung,
              int mpLimit, int mpDelta);
  explicit tTaluAPlatz(LoadingTag t);
  // Takes over everything of an old work place; the point list is converted to full points.
  explicit tTaluAPlatz(tAPlatz&& alt);
  ~tTaluAPlatz() override;

  static std::unique_ptr<tStreamable> Load21005(tTVStream* s);

  uint16_t GetClassID() const override { return kTaluAPlatzClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadMPListe(tTVStream& s) override;

  tZusatzDaten& GetZusatzDaten() const { return *Zusatzdaten; }
  tVerbindenProtokollListe& GetVerbindenProtokoll() const { return *VerbindenProtokoll; }

 private:
  std::unique_ptr<tZusatzDaten> Zusatzdaten;
  std::unique_ptr<tVerbindenProtokollListe> VerbindenProtokoll;
};

void RegisterAPlatzClasses();
