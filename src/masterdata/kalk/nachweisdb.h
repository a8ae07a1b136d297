#pragma once
// The databases of the calculation records in the calculation-data folder: operations
// ("Vorgang.dat"), work plans ("Arbeitsplan.dat"), parts ("Bauteil.dat") and articles
// ("Artikel.dat"). Each carries three default indexes: the record number (10), the code (11)
// and the usage proof (12), which lists the records whose children of the next level carry a
// given code (or one beginning with it).
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/kalkdatenbank.h"

// What tells the four databases apart.
struct tNachweisDbArt {
  const char* Datei;          // file name in the calculation-data folder
  const char* Name;           // database name, also the prefix of a creation failure
  const char* CodeIndex;      // name of index 11
  const char* Klasse;         // class name in the index-definition failure message
  uint16_t KlassenIDs[5];     // class ids of the records (level 0) and their descendants
  uint8_t Bereit;             // value of Bereit once both files are open
};

class tNachweisDb : public tKalkDatenbank {
 public:
  ~tNachweisDb() override;

  // The record class, then as deep as the records reach; 0 for any other level.
  uint16_t GetKlassenID(int Ebene) const override;
  // The first usage-proof definition of the index list, bound to this database; its
  // position is remembered once found. nil when the list has none.
  tIndexDefinition* GetNachweisIndex() override;
  // In an empty index list: "Datensatznummer" (10), the code index (11) and the usage proof
  // (12). A failure is shown; the indexes made until then stay.
  void CreateDefaultIndex() override;

  // The file of a database of this kind: the name in the calculation-data folder (the name
  // alone when no folder is set), found in any case (FindFileAnyCase).
  static QString DateiName(const tNachweisDbArt& Art);

  const tNachweisDbArt& Art;
  uint16_t NachweisPosition = 0;  // 1-based, 0 until found; not stored

 protected:
  tNachweisDb(const tNachweisDbArt& Art, int8_t OpenMode);

  // Opens a database of type T; a failure is raised again with the database name in front.
  template <class T>
  static std::unique_ptr<T> OpenDatenbank(int8_t OpenMode) {
    std::unique_ptr<T> db;
    try {
      db = Make<T>(OpenMode);
    } catch (const Exception& e) {
      RaiseCreateFailure(T::kArt, e);
    }
    db->Bereit = T::kArt.Bereit;
    return db;
  }
  [[noreturn]] static void RaiseCreateFailure(const tNachweisDbArt& Art, const Exception& e);
};

class tArbeitsvorgangsDB : public tNachweisDb {
 public:
  static const tNachweisDbArt kArt;
  explicit tArbeitsvorgangsDB(int8_t OpenMode) : tNachweisDb(kArt, OpenMode) { InitObjektArt(); }
  static std::unique_ptr<tArbeitsvorgangsDB> Create(int8_t OpenMode) { return OpenDatenbank<tArbeitsvorgangsDB>(OpenMode); }
  std::unique_ptr<tStammKalkObject> CreateObject() override;
  // Takes over the standard operations of version 6.0.
  void Import() override;
};

class tArbeitsplanDB : public tNachweisDb {
 public:
  static const tNachweisDbArt kArt;
  explicit tArbeitsplanDB(int8_t OpenMode) : tNachweisDb(kArt, OpenMode) { InitObjektArt(); }
  static std::unique_ptr<tArbeitsplanDB> Create(int8_t OpenMode) { return OpenDatenbank<tArbeitsplanDB>(OpenMode); }
  std::unique_ptr<tStammKalkObject> CreateObject() override;
  // Takes over the work plans of version 6.0.
  void Import() override;
};

class tBauteilDB : public tNachweisDb {
 public:
  static const tNachweisDbArt kArt;
  explicit tBauteilDB(int8_t OpenMode) : tNachweisDb(kArt, OpenMode) { InitObjektArt(); }
  static std::unique_ptr<tBauteilDB> Create(int8_t OpenMode) { return OpenDatenbank<tBauteilDB>(OpenMode); }
  std::unique_ptr<tStammKalkObject> CreateObject() override;
};

class tArtikelDB : public tNachweisDb {
 public:
  static const tNachweisDbArt kArt;
  explicit tArtikelDB(int8_t OpenMode) : tNachweisDb(kArt, OpenMode) { InitObjektArt(); }
  static std::unique_ptr<tArtikelDB> Create(int8_t OpenMode) { return OpenDatenbank<tArtikelDB>(OpenMode); }
  std::unique_ptr<tStammKalkObject> CreateObject() override;
};
