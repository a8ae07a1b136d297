/*
 * Provides a document object, Beleg, that holds a list of Position objects and a Kopf, together
 * with a class dictionary that describes all three classes. Each class answers read requests along
 * a field path: it checks the field ID at the current level and fills the value for the fields it
 * keeps. Beleg passes Kopf fields on at the next level and gives a list value its collection of
 * positions to continue into. The Dictionary installs itself as the class dictionary access when
 * it is built and restores the former one when it is destroyed, so lookups reach it only while it
 * lives.
 */
#pragma once
// A small data class for the class-formula tests and the fuzz target, with its class
// information in a class dictionary that is installed while it lives:
//
//   Beleg (31000): 1 Anzahl dtInt32, 2 Anzahl Teile dtInt32, 3 Position list of Position,
//                  4 Kopf -> Kopf, 5 Ergebnis dtInt32, 6 Summe dtExtended, 7 Text dtShortString,
//                  8 Ok dtBoolean, 9 Stichtag dtDatum, 10 Buchstabe dtChar, 11 Klein dtWord
//   Position (31001): 1 Menge dtExtended, 2 Bezeichnung dtShortString
//   Kopf (31002): 1 Datum dtDatum, 2 Name dtShortString, 3 Faktor dtDouble
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"

namespace classformeltest {

// These IDs form the class part of each field ID; FieldIDClass extracts that part and the
// TransferFieldData methods compare it.
inline constexpr uint16_t kBeleg = 31000;
inline constexpr uint16_t kPosition = 31001;
inline constexpr uint16_t kKopf = 31002;

class Position : public tStreamable {
 public:
  Position(long double menge, const QString& text) : Menge(menge), Bezeichnung(text) {}
  // Only reading is served. With toObject set, or with an ID of another class at this level, it
  // returns false; fields 1 and 2 copy Menge and Bezeichnung into value.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path->GetFieldID(level);
    if (toObject || FieldIDClass(id) != kPosition) return false;
    if (FieldIDNr(id) == 1) value->Set<long double>(Menge);
    else if (FieldIDNr(id) == 2) value->Set<QString>(Bezeichnung);
    else return false;
    return true;
  }
  long double Menge;
  QString Bezeichnung;
};

class Kopf : public tStreamable {
 public:
  // Field 1, Datum, is declared in the dictionary but not served here, so a path to it ends with
  // false.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path->GetFieldID(level);
    if (toObject || FieldIDClass(id) != kKopf) return false;
    if (FieldIDNr(id) == 2) value->Set<QString>(Name);
    else if (FieldIDNr(id) == 3) value->Set<double>(Faktor);
    else return false;
    return true;
  }
  QString Name = QStringLiteral("Kopfzeile");
  double Faktor = 1.5;
};

class Beleg : public tStreamable {
 public:
  // Each Beleg starts with two positions, with Menge 1.5 and 4.25.
  Beleg() : Positionen(5, 5) {
    Positionen.Insert(std::make_unique<Position>(1.5L, QStringLiteral("Erste")));
    Positionen.Insert(std::make_unique<Position>(4.25L, QStringLiteral("Zweite")));
  }
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path->GetFieldID(level);
    if (toObject || FieldIDClass(id) != kBeleg) return false;
    switch (FieldIDNr(id)) {
      case 1: value->Set<int32_t>(Anzahl); return true;
      case 2: value->Set<int32_t>(AnzahlTeile); return true;
      case 3:
        // A list value gets the address of a tCollection pointer and the next level, so it can
        // follow the path into the positions. Any other value is left unset, although true is
        // still returned.
        if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
          tCollection* list = &Positionen;
          lv->SetDataValue(&list, level + 1);
        }
        return true;
      // Kopf reads the ID at level + 1, so the path of Beleg field 4 followed by Kopf field 2
      // yields "Kopfzeile".
      case 4: return KopfDaten.TransferFieldData(path, value, toObject, level + 1);
      case 6: value->Set<long double>(Summe); return true;
      case 7: value->Set<QString>(Text); return true;
      case 8: value->Set<uint8_t>(Ok); return true;
      case 10: value->Set<uint8_t>(Zeichen); return true;
      case 11: value->Set<uint16_t>(Klein); return true;
      // Fields 5 (Ergebnis) and 9 (Stichtag) are declared in the dictionary but have no member, so
      // they end here with false.
      default: return false;
    }
  }
  int32_t Anzahl = 3;
  int32_t AnzahlTeile = 10;
  long double Summe = 2.5L;
  QString Text = QStringLiteral("abc");
  uint8_t Ok = 1;
  uint8_t Zeichen = 0xE4;  // ä in Windows-1252
  // 65535 is the largest uint16_t value.
  uint16_t Klein = 65535;
  tCollection Positionen;
  Kopf KopfDaten;
};

// Building this object installs it, and destroying it restores the access it found at
// construction. Copying is deleted so that each install is undone exactly once.
struct Dictionary : tClassDictionaryAccess {
  tClassInfoList List;
  Dictionary() {
    auto beleg = std::make_unique<tClassInfo>(kBeleg, QStringLiteral("Beleg"), false);
    // Adds a plain value field of class cls, number nr and data type t to ci.
    auto value = [&](tClassInfo& ci, uint16_t cls, uint16_t nr, const char* name, tDataType t) {
      ci.AddField(MakeStreamable<tClassField>(cls, nr, QString::fromUtf8(name), t, 0, false));
    };
    value(*beleg, kBeleg, 1, "Anzahl", dtInt32);
    value(*beleg, kBeleg, 2, "Anzahl Teile", dtInt32);
    beleg->AddField(MakeStreamable<tListClassField>(kBeleg, 3, QStringLiteral("Position"), kPosition, false));
    beleg->AddField(MakeStreamable<tClassClassField>(kBeleg, 4, QStringLiteral("Kopf"), kKopf, false));
    value(*beleg, kBeleg, 5, "Ergebnis", dtInt32);
    value(*beleg, kBeleg, 6, "Summe", dtExtended);
    value(*beleg, kBeleg, 7, "Text", dtShortString);
    value(*beleg, kBeleg, 8, "Ok", dtBoolean);
    value(*beleg, kBeleg, 9, "Stichtag", dtDatum);
    value(*beleg, kBeleg, 10, "Buchstabe", dtChar);
    value(*beleg, kBeleg, 11, "Klein", dtWord);
    auto position = std::make_unique<tClassInfo>(kPosition, QStringLiteral("Position"), false);
    value(*position, kPosition, 1, "Menge", dtExtended);
    value(*position, kPosition, 2, "Bezeichnung", dtShortString);
    auto kopf = std::make_unique<tClassInfo>(kKopf, QStringLiteral("Kopf"), false);
    value(*kopf, kKopf, 1, "Datum", dtDatum);
    value(*kopf, kKopf, 2, "Name", dtShortString);
    value(*kopf, kKopf, 3, "Faktor", dtDouble);
    List.Insert(std::unique_ptr<tStreamable>(std::move(beleg)));
    List.Insert(std::unique_ptr<tStreamable>(std::move(position)));
    List.Insert(std::unique_ptr<tStreamable>(std::move(kopf)));
    // The former access is read before this one is installed, so that the destructor can put it
    // back.
    previous_ = ClassDictionaryAccess();
    SetClassDictionaryAccess(this);
  }
  ~Dictionary() override { SetClassDictionaryAccess(previous_); }
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  tClassInfo* FindClassInfo(uint16_t id) override { return List.FindClassInfo(id); }

 private:
  tClassDictionaryAccess* previous_ = nullptr;
};

}  // namespace classformeltest
