#pragma once
// The master-data provider: the one place through which master-data and calculation records
// obtain other records (the children behind list entries, the databases of each record
// class, references to stored records). This base answers neutrally; the concrete provider
// reads the catalogues of the master-data folder. Exactly one provider exists at a time and
// is reached through StammdatenProvider().
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class tDbObject;
class tKalkDatenbank;
class tReferenzInfo;
class tStammdatenIdx;
class tStammdatenObject;
class tStammKalkClipboard;
class tStammKalkObject;

class tStammdaten {
 public:
  // Sets the global reference and the path.
  explicit tStammdaten(const QString& Path);
  virtual ~tStammdaten();
  tStammdaten(const tStammdaten&) = delete;
  tStammdaten& operator=(const tStammdaten&) = delete;

  // Takes a new master-data path; the clipboard exists while the data-description
  // dictionary is loaded.
  virtual void SetPfad(const QString& Path);
  virtual std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx* Entry) = 0;
  virtual std::unique_ptr<tStammdatenObject> GetSTDText(const QString& Code) = 0;
  virtual std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx* Entry) = 0;
  virtual std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx* Entry) = 0;
  virtual std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx* Entry) = 0;
  virtual int GetZAKlasse(int Gruppe, int Nummer) = 0;
  virtual void GetZACode(int Gruppe, int Nummer, QString& S) = 0;
  virtual void GetAVCode(const tStammKalkObject* Text, QString& S);
  virtual void GetSTDTextName(const tStammKalkObject* Text, QString& S);
  // Caller owns the result; OpenMode must lie in -128..127 (ERangeError otherwise).
  virtual std::unique_ptr<tKalkDatenbank> CreateDatenbank(uint16_t KlassenID, int OpenMode);
  virtual void InitDatenbanken() {}
  virtual bool IsReferenzAktuell(const tReferenzInfo* Referenz);
  virtual int GetReferenzStatus(const tReferenzInfo* Referenz);
  virtual std::unique_ptr<tReferenzInfo> CreateReferenzInfoByCode(uint16_t KlassenID, const QString& Code);
  virtual std::unique_ptr<tReferenzInfo> CreateReferenzInfo(uint16_t KlassenID, int32_t Datensatz);
  virtual tKalkDatenbank* GetDatenbank(uint16_t KlassenID);
  virtual bool IsEFGVeraltet(const tStammKalkObject* EFG);
  virtual bool IsSTDTextVeraltet(const tStammKalkObject* Text);
  virtual bool IsZeitformelVeraltet(const tStammKalkObject* Formel);

  // The stored record the reference points at, when it is still the same record.
  std::unique_ptr<tDbObject> GetReferenzObject(const tReferenzInfo* Referenz);

  const QString& GetPfad() const { return Pfad; }
  tStammKalkClipboard* GetClipboard() const { return Clipboard.get(); }

  QString Pfad;
  std::unique_ptr<tStammKalkClipboard> Clipboard;
  QString Trenner;
  uint8_t Aktiv = 0;
};

// The master-data provider; nullptr while none exists.
tStammdaten* StammdatenProvider();
