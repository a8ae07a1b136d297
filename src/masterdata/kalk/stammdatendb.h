#pragma once
// The two master-data databases in the master-data folder: the work methods with their
// standard texts ("Stammdaten.dat") and the influence-factor categories with their factors
// ("EFG.dat"). A new database gets the code index of its records as its first index
// (number 10); a failing index definition is shown, not raised. Both names are found in any
// case (FindFileAnyCase), their index files beside them.
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/kalkdatenbank.h"

class tAVDB : public tKalkDatenbank {
 public:
  // The file "Stammdaten.dat" in the master-data folder; opened by Create.
  explicit tAVDB(int8_t OpenMode);
  static std::unique_ptr<tAVDB> Create(int8_t OpenMode) { return Make<tAVDB>(OpenMode); }

  void CreateDefaultIndex() override;
  // 30100 for the records, 30101 for their children, 0 below.
  uint16_t GetKlassenID(int Ebene) const override;
  // A new work method.
  std::unique_ptr<tStammKalkObject> CreateObject() override;
  // Imports the work-method catalogue with its standard texts.
  void Import() override;
};

class tEFGDB : public tKalkDatenbank {
 public:
  // The file "EFG.dat" in the master-data folder; opened by Create.
  explicit tEFGDB(int8_t OpenMode);
  static std::unique_ptr<tEFGDB> Create(int8_t OpenMode) { return Make<tEFGDB>(OpenMode); }

  void CreateDefaultIndex() override;
  // 30147 for the records, 30102 for their children, 0 below.
  uint16_t GetKlassenID(int Ebene) const override;
  // A new influence-factor category.
  std::unique_ptr<tStammKalkObject> CreateObject() override;
  // Imports the influence-factor catalogue.
  void Import() override;
};
