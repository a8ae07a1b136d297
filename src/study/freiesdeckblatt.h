#pragma once
// The free cover sheet (class id 21023, caption "Zeitstudie"): a time study as a data class
// of the form engine. It holds eleven texts and sixty-one result values that the evaluation
// fills before a form job, the measuring-point and section rows (tFormasMP, tFormasAA), and
// reaches into the study for its cover sheet, surcharge parameters, media items, cost centre
// and largest cumulative times. Being a user class it carries the user fields that the
// data-description dictionary adds to class 21023.
//
// Stored form (after the class id the stream writes, little-endian): the 8 characters
// "VERSION2" (no length byte); the texts of fields 5, 6 and 7, each a u32 length and that
// many bytes (Windows code page); then the user fields (tUserClass). Everything else is
// refilled before use and not stored.
//
// Field numbers:
//   texts (short strings, at most 255 characters): 1 "Ablage-Nr.", 2 "Erfassungstyp",
//     3 "Protokollkennung", 4 "Arbeitsplatz", 5 "Datum der Studie", 6 "Beginn", 7 "Ende",
//     8 "LG-Füllmodus", 9 "Zyklus", 10 "Zeiteinheit", 4181 "Aufgabe";
//   values (extended; durations are Zeit10 in HM): 11-45, 53-70, 4167 and 4172-4178 (see
//     the field descriptions in freiesdeckblatt.cpp for names and types);
//   4168 "Mediacontainer" (the study cover sheet's media items), 4169 "Zuschläge" (the
//   study's surcharge parameters), 4170 "Meßpunkte" and 4171 "Ablaufabschnitte" (the rows),
//   4179/4180 "Max. FZ (mit/ohne Handeingabe)" (from the study), 4182 "Deckblatt" (the
//   study's cover sheet), 4183 "Kostenstellencode", 4184 "Kostenstelle" (through the study's
//   cost-centre hook).
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "dataengine/userdata.h"
#include "study/formasaa.h"
#include "study/formasmp.h"

class tDeckblatt;
class tMediaItems;
class tParameter;
class tZeitstudie;

inline constexpr uint16_t kFreiesDeckblattClassID = 21023;

class tFreiesDeckblatt : public tUserClass {
 public:
  static constexpr int kAnzahlTexte = 11;
  static constexpr int kAnzahlWerte = 61;
  // Field numbers with a meaning of their own.
  static constexpr uint16_t kFeldDatum = 5;
  static constexpr uint16_t kFeldBeginn = 6;
  static constexpr uint16_t kFeldEnde = 7;
  static constexpr uint16_t kFeldTsonst = 4167;
  static constexpr uint16_t kFeldMediacontainer = 4168;
  static constexpr uint16_t kFeldZuschlaege = 4169;
  static constexpr uint16_t kFeldMesspunkte = 4170;
  static constexpr uint16_t kFeldAblaufabschnitte = 4171;
  static constexpr uint16_t kFeldMaxFZMitHand = 4179;
  static constexpr uint16_t kFeldMaxFZOhneHand = 4180;
  static constexpr uint16_t kFeldAufgabe = 4181;
  static constexpr uint16_t kFeldDeckblatt = 4182;
  static constexpr uint16_t kFeldKostenstellencode = 4183;
  static constexpr uint16_t kFeldKostenstelle = 4184;
  // The sub-class of field 4184 (the cost centre).
  static constexpr uint16_t kKostenstelleClassID = 30212;

  // Bound to study, with both empty row lists. None raises "Ungültige Zeitstudieninstanz.".
  // Create with MakeStreamable (aligns the user fields).
  explicit tFreiesDeckblatt(tZeitstudie* studie);
  // The registry's object: no study, no row lists; InitAfterLoad must follow.
  explicit tFreiesDeckblatt(LoadingTag t);
  ~tFreiesDeckblatt() override;

  uint16_t GetClassID() const override { return kFreiesDeckblattClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  void CheckFieldData(tFieldPath* path, tDataValue* value, int level) override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  // A copy of another free cover sheet: user fields, rows, texts and values; not the study
  // binding, the change event or the sorted flag. None raises "Ungültige
  // Deckblattobjektinstanz.".
  void Assign(const tUserClass* source) override;

  // Binds study and makes the row lists that are missing. None raises "Ungültige
  // Zeitstudieninstanz.".
  void InitAfterLoad(tZeitstudie* studie);

  tZeitstudie* GetStudie() const { return Studie; }
  // The bound study's parts; nullptr without a study.
  tDeckblatt* GetDeckblatt() const;
  tParameter* GetZuschlaege() const;
  tMediaItems* GetMediaItems() const;
  void DoChange();

  // ---- the held texts and values (for the code that fills them)
  // The slot of a text field (0..10) or a value field (0..60); -1 for other numbers.
  static int TextIndex(uint16_t nr);
  static int WertIndex(uint16_t nr);
  // Empty / 0 for a number that is not a text / value field.
  QString GetText(uint16_t nr) const;
  long double GetWert(uint16_t nr) const;
  // Texts are cut to 255 characters. Other numbers change nothing.
  void SetText(uint16_t nr, const QString& text);
  void SetWert(uint16_t nr, long double wert);

  // The row lists (present once bound to a study).
  tFormasMPColl* GetMPColl() const { return MPColl.get(); }
  tFormasAAColl* GetAAColl() const { return AAColl.get(); }

  // Fired with this object after every transfer that reports a change; unassigned in this
  // program.
  std::function<void(tFreiesDeckblatt*)> OnChange;

 private:
  void MakeMissingLists();

  tZeitstudie* Studie = nullptr;  // not owned
  std::unique_ptr<tFormasMPColl> MPColl;
  std::unique_ptr<tFormasAAColl> AAColl;
  std::array<QString, kAnzahlTexte> Texte;
  std::array<long double, kAnzahlWerte> Werte{};
};

// Registers 21024, 21025 and 21023, in this order.
void RegisterFreiesDeckblattClasses();
