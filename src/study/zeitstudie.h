#pragma once
// The time-study document (class id 20012, never stored with it): the root of a study's object tree and its file.
//
// The study file is a checksummed cached file whose data part is (all little-endian):
//   1 header, a short string: "BRELOX KWS 2.10" (own sequence texts) or "BRELOX KWS 2.11",
//     followed by " SUBVERSIONINFO "; 2 sub-version u8 = 1; 3 quantity (6-byte real),
//     MitZusatzzeiten u8, cost-centre code (long string); 4 current position u16, file values
//     A and B u32; 5 study information, named "Studieninfo"; 6 study-file word u16; 7 basic
//     values; 8 rating settings; 9 surcharge parameters with their class id; 10 own sequence
//     texts, named "Ablauftexte" (only when present); 11 cycle definitions; 12 work places;
//     13 periods; 14 section history; 15 change protocol; 16 study-file byte u8; 17 cover
//     sheet, named "Deckblatt"; 18 description, named "Bemerkungsseite"; 19 remarks,
//     additional times for trg and for tg; 20 media items of the cover sheet; 21 recording
//     type u8; 22 free cover sheet, its fields without class id (only when the study has
//     one); 23 file record with its class id; 24 the stream directory and its trailer.
// Older versions down to "1.00" are read and converted (see Load).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/exceptions.h"
#include "base/text/realformats.h"
#include "study/protokollstudie.h"

class tAABemerkungen;
class tAAHistory;
class tAblauftext;
class tAblauftextListe;
class tAPlatz;
class tAPlatzListe;
class tBeschreibung;
class tCachedStream;
class tDeckblatt;
class tFreiesDeckblatt;
class tGrundwerte;
class tKWSFile;
class tLGEinstellung;
class tParameter;
class tProtokollListeAlt;
class tStudienInfo;
class tTaluAPlatz;
class tTaluProtokollListe;
class tZusZeitenListe;
class tZyklusDefinition;

inline constexpr uint16_t kZeitstudieClassID = 20012;

// A study file whose checksum does not match its contents.
TALU_DECLARE_EXCEPTION(EZeitstudieGeaendert)

class tZeitstudie : public tStreamable, public tProtokollStudie {
 public:
  // A new study: default basic values (option bit 3 cleared), rating settings and surcharge
  // parameters, work place 1 (text 1022), own sequence texts when asked for.
  explicit tZeitstudie(bool mitAblauftexten);
  // For loading: every part is made by Load.
  explicit tZeitstudie(LoadingTag t);
  ~tZeitstudie() override;

  uint16_t GetClassID() const override { return kZeitstudieClassID; }
  // The study file's data part (written and read without a class id).
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // Writes the study file through a temporary file in the same folder. Clears the modified
  // flag only when the whole file was written; else the old file stays whole and the status
  // (not 0) is returned.
  [[nodiscard]] int16_t Speichern(const QString& fileName);
  // The study's own flag or a changed cover sheet.
  bool IsModified() const override;
  void ClearModified() override;

  // The version read by the last Load ("2.10", "1.00", ...); empty before.
  const QString& GetVersion() const { return Version; }

  // ---- work places
  tTaluAPlatz* AddAPlatz(uint16_t nr, uint8_t zaListe, uint8_t byte2, const QString& name);
  void SetAktAPlatz(tAPlatz* ap);
  void SelectAPlatzNr(uint16_t nr);
  bool SelectAPlatzIndex(int n, bool nurMitDaten) override;
  int GetAktAPlatzDatenIndex() override;
  tAPlatz* GetAktAPlatz() override { return AktAPlatz; }
  void FillAPlatzListe(QStringList& lines, bool nurMitDaten) override;
  bool HasAblaufabschnitte() const;
  tAPlatzListe& GetAPlatzListe() const { return *APlaetze; }
  uint16_t GetAktAPlatzPos() const { return AktAPlatzPos; }

  // ---- file name, quantity, cost centre
  const QString& GetDateiname() const { return Dateiname; }
  // Also writes the name without folder into cover-sheet field 1.
  void SetDateiname(const QString& fileName);
  QString GetDateinameKurz() const;
  // 1.0 when the stored quantity is 0.
  long double GetMenge() const;
  void SetMenge(long double menge) { PackReal48(menge, Menge); }
  void SetKostenstellenCode(const QString& code);
  const QString& GetKostenstellenCode() const { return KostenstellenCode; }

  // ---- cycle and sequence texts
  bool HasZyklus() const;
  tZyklusDefinition* GetZyklusDefinition() const;
  void SetZyklusDefinitionIndex(int i);
  tAblauftext* GetAblauftext(uint16_t nr) const;
  QString GetAblauftextText(uint16_t nr) const;
  QString GetAblauftextCode(uint16_t nr) const;
  // nullptr when the study uses the master-data texts.
  tAblauftextListe* GetAblauftextListe() const { return Ablauftexte.get(); }
  uint16_t GetMaxAblaufNr() const;
  float GetLGStudie(bool mitKlasse1);

  // ---- recording type
  uint8_t GetErfassungstyp() const { return Erfassungstyp; }
  // Attaches the change protocol to the own sequence texts when the type is not 0.
  void SetErfassungstyp(uint8_t typ);
  static QString GetErfassungstypName(int typ);
  bool HasUrprotokoll() const;
  void SetUrprotokollOriginal(bool on);

  // ---- parameters
  tGrundwerte& GetGrundwerte() const { return *Grundwerte; }
  tLGEinstellung& GetLGEinstellung() const { return *LGEinstellung; }
  tParameter& GetParameter() const { return *Parameter; }
  void SetGrundwerte(std::unique_ptr<tGrundwerte> grundwerte);
  void SetLGEinstellung(std::unique_ptr<tLGEinstellung> settings);

  // ---- parts
  tDeckblatt& GetDeckblatt() const { return *Deckblatt; }
  tCollection& GetPerioden() const { return *Perioden; }
  tCollection& GetZyklusDefinitionen() const { return *ZyklusDefinitionen; }
  tAAHistory& GetAAHistory() const { return *AAHistory; }
  tTaluProtokollListe& GetProtokoll() const { return *Protokoll; }
  tBeschreibung& GetBeschreibung() const { return *Beschreibung; }
  tAABemerkungen* GetBemerkungen() const { return Bemerkungen.get(); }
  tZusZeitenListe& GetZusZeitenTrg() const { return *ZusZeitenTrg; }
  tZusZeitenListe& GetZusZeitenTg() const { return *ZusZeitenTg; }
  tStudienInfo& GetStudienInfo() const { return *StudienInfo; }
  tKWSFile& GetKWSFile() const { return *KWSFile; }
  // The form view of the study; present when the data-description dictionary was loaded
  // when the study was made, or when the study file held one.
  tFreiesDeckblatt* GetFreiesDeckblatt() const { return FreiesDeckblatt.get(); }

  // ---- taking data over from another study (transfers)
  // Empty cover-sheet fields take the other's text, except the dates and recording texts
  // (IstEigenesRohdatenFeld), which stay this study's own; empty dates are then filled from
  // this study's periods. The evaluation fields are emptied; description and media items
  // become copies of the other's.
  void UebernehmeDeckblatt(const tZeitstudie& other);
  // nullptr raises "Ungültige Studieninstanz.". Else the free cover sheet becomes a copy of
  // the other's, bound to this study (nothing changes when the other has none).
  void UebernehmeFreiesDeckblatt(const tZeitstudie* other);
  void UebernehmeAblauftexte(const tZeitstudie& other);
  // The merge itself, also used by the loader for a list read from an old file.
  void UebernehmeAblauftexte(const tAblauftextListe& other);
  void UebernehmeBemerkungen(const tZeitstudie& other);
  void UebernehmeMessdaten(const tZeitstudie& other);

  // ---- event hooks of the document (unassigned in this program)
  std::function<std::unique_ptr<tParameter>(const QString& code)> OnKostenstellenZuschlaege;
  // The cost-centre object of the study's code (not owned), or nullptr.
  std::function<tStreamable*()> OnKostenstelleSuchen;
  std::function<void(const QString&)> OnTextHinweis;
  std::function<void()> OnAenderung;

  // Stored values kept for storing.
  uint32_t DateiWertA = 0;
  uint32_t DateiWertB = 0;
  uint16_t StudienDateiWort = 1;
  uint8_t StudienDateiByte = 1;
  uint8_t MitZusatzzeiten = 0;
  uint32_t AktStart = 0;
  uint32_t AktEnde = 0;

 private:
  void ErzeugeLeereTeile();
  void DeckblattAusPerioden();
  // The start date and the begin and end texts (fields 9, 12, 14) from the periods; with
  // nurLeere only into empty fields. False when there is no period.
  bool DatenAusPerioden(bool nurLeere);
  // Fields that describe the raw data themselves (dates 9, 12, 14; recording texts 47, 48):
  // a cover sheet taken over from another study does not fill them.
  static bool IstEigenesRohdatenFeld(int nr);
  void KehrwertBZM();
  void NachDemLaden(bool alt, const tProtokollListeAlt& altProtokoll);
  // Up to two parts stored as class id and fields before `ende`: a sequence-text list is
  // merged into the own texts, a cover sheet's fields replace the sheet's (with `uebernommen`,
  // parts another study gave raw data: taken over as `UebernehmeDeckblatt` takes fields, the
  // raw data's own fields kept); other ids are passed over. True when a cover sheet was read.
  bool LeseAngehaengteTeile(tTVStream& s, int64_t ende, bool uebernommen);
  // Bytes after the file record of a file from "2.00" on (see the definition).
  void LeseTeileNachDemVerzeichnis(tTVStream& s, int64_t datenEnde);

  tAPlatz* AktAPlatz = nullptr;  // owned by the work-place list
  uint16_t AktAPlatzPos = 1;
  uint8_t Erfassungstyp = 0;
  QString Dateiname;
  QString Version;
  tReal48Bytes Menge{};
  QString KostenstellenCode;

  std::unique_ptr<tAblauftextListe> Ablauftexte;
  std::unique_ptr<tGrundwerte> Grundwerte;
  std::unique_ptr<tLGEinstellung> LGEinstellung;
  std::unique_ptr<tParameter> Parameter;
  std::unique_ptr<tKWSFile> KWSFile;
  std::unique_ptr<tAPlatzListe> APlaetze;
  std::unique_ptr<tCollection> ZyklusDefinitionen;
  std::unique_ptr<tCollection> Perioden;
  std::unique_ptr<tAAHistory> AAHistory;
  std::unique_ptr<tTaluProtokollListe> Protokoll;
  std::unique_ptr<tDeckblatt> Deckblatt;
  std::unique_ptr<tBeschreibung> Beschreibung;
  std::unique_ptr<tAABemerkungen> Bemerkungen;
  std::unique_ptr<tZusZeitenListe> ZusZeitenTrg;
  std::unique_ptr<tZusZeitenListe> ZusZeitenTg;
  std::unique_ptr<tStudienInfo> StudienInfo;
  std::unique_ptr<tFreiesDeckblatt> FreiesDeckblatt;
};

// Opens a study file as a checksummed cached stream that writes back when closed.
// Mode 0 reads, 0xFFFF creates.
std::unique_ptr<tCachedStream> OpenZeitstudieStream(const QString& fileName, uint16_t mode);

// Loads a study file: the study, or nullptr. A checksum mismatch raises EZeitstudieGeaendert
// ("Die Zeitstudie <name> wurde unzulässig geändert." CR "Die Datei kann nicht mehr gelesen
// werden."). A file that is not a study file (and could be opened) goes to the readers of
// the older text formats; quiet suppresses their message boxes.
std::unique_ptr<tZeitstudie> LoadZeitstudie(const QString& fileName, bool quiet, bool& ok);

// The readers of the older text formats (textstudie.h): take the new study and the file, and
// give back the study read, or nullptr.
using tTextStudieLoader =
    std::function<std::unique_ptr<tZeitstudie>(std::unique_ptr<tZeitstudie> studie, const QString& fileName,
                                               bool quiet)>;
std::unique_ptr<tZeitstudie> LoadTextStudie(std::unique_ptr<tZeitstudie> studie, const QString& fileName,
                                            bool quiet);
// Replaces the text readers (tests); nullptr restores them.
void SetTextStudieLoader(tTextStudieLoader reader);
