#pragma once
// The calculation hierarchy: an article consists of parts, a part of work plans, a work plan
// of operations and an operation of calculation sections. Each kind accepts exactly its child
// kind, makes a new one when asked for a child, carries its kind bit and level, and shows
// its children (and their number) to the form engine. The operation also keeps a description
// and further imported texts, inserts new sections through the standard-text selection and
// keeps the influence-factor groups of its sections in step. Operations and work plans are
// also built from records of the version-6.0 databases.
//
// tVorgang stored form after the container's: Beschreibung, Zusatztext2, Zusatztext1,
// Zusatztext3 (short strings), Zusatzwort (2 bytes). The other kinds store nothing more.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/kalkcontainer.h"
#include "masterdata/kalk/kalkobjectliste.h"

class tFieldDDFListe;
class tImportVorgang60;
class tVorgangsListe60;

namespace calc {

inline constexpr uint16_t kVorgangClassID = 30109;
inline constexpr uint16_t kArbeitsplanClassID = 30108;
inline constexpr uint16_t kBauteilClassID = 30134;
inline constexpr uint16_t kArtikelClassID = 30135;

inline constexpr uint32_t kTypMaskeArbeitsplan = 0x40000000u;
inline constexpr uint32_t kTypMaskeBauteil = 0x20000000u;
inline constexpr uint32_t kTypMaskeArtikel = 0x10000000u;

// The size of a version-6.0 work-plan record.
inline constexpr int kArbeitsplan60Size = 2500;

// The text of a failed standard-text selection, before a carriage return and the message.
inline constexpr const char* kAuswahlFehlerText = "Fehler beim Anzeigen des Dialogs (Auswahl Standardtext). ";

// The common part of the four kinds: the accepted child and how children are added.
class tKalkEbene : public tKalkObjectContainer {
 public:
  using tKalkObjectContainer::tKalkObjectContainer;

  bool AcceptsChild(const tStammKalkObject* Object) const override;
  // A nil object is created first; an object of another kind is refused (and freed).
  bool AddChild(std::unique_ptr<tStammKalkObject> Object) override;
  bool InsertChild(int Index, std::unique_ptr<tStammKalkObject> Object) override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // The class-info id of the accepted child and the level of the kind.
  virtual uint16_t GetKindKlasse() const = 0;
  virtual int16_t GetKindEbene() const = 0;

 protected:
  // Fields of the kind: the child count, the child list and (0: none) the parent field.
  struct tFeldNummern {
    uint16_t Anzahl;
    uint16_t Liste;
    uint16_t Eltern;
  };
  virtual tFeldNummern GetFeldNummern() const = 0;
  void AddKindFelder(tClassInfo& ci, const char* Anzahl, const char* Liste, const char* Eltern,
                     uint16_t ElternKlasse) const;
  std::unique_ptr<tKalkObject> AlsKind(std::unique_ptr<tStammKalkObject> Object) const;
};

// Told by the version-6.0 constructors what they are building, so that a failure can be placed:
// the operation (1-based in the list; 0 the work plan itself) and its section record (1-based;
// 0 the operation itself).
using tBauStelle60 = std::function<void(int Vorgang, int Abschnitt)>;

class tVorgang : public tKalkEbene {
 public:
  tVorgang();
  explicit tVorgang(LoadingTag t);
  ~tVorgang() override;

  // From a version-6.0 operation with its remark and section records; the user fields come
  // through the field dictionary (nil: none). Raises ERangeError for a value outside its
  // range (an influence-factor number outside 1..6, a stamp above 255).
  // Stelle (when given) hears (0, n) before section record n is built and (0, 0) after them.
  static std::unique_ptr<tVorgang> CreateFromSatz60(const tImportVorgang60& Satz, tFieldDDFListe* Felder,
                                                    const tBauStelle60& Stelle = {});

  uint16_t GetClassID() const override { return kVorgangClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Arbeitsvorgang"); }
  uint32_t GetTypMaske() const override { return kTypMaskeVorgang; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void Assign(const tUserClass* source) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  void GetListText(QString& S) const override;
  std::unique_ptr<tStammKalkObject> CreateChild() override;
  // Nil: with Ctrl held an empty section, else the standard-text selection.
  bool AddChild(std::unique_ptr<tStammKalkObject> Object) override;
  bool InsertChild(int Index, std::unique_ptr<tStammKalkObject> Object) override;
  void InsertChildAt(int Position, std::unique_ptr<tKalkObject> Child) override;
  void RegisterEFGGruppen() override;
  uint16_t GetKindKlasse() const override { return kAblaufabschnittClassID; }
  int16_t GetKindEbene() const override { return 1; }

  // Added operation: sections for the standard texts chosen in the selection, inserted at
  // Position (which advances) when it lies in 1..GetChildCount, else appended. True when a
  // section was added. A failing selection is shown and adds nothing.
  virtual bool InsertStandardtexte(int Position);

  QString Beschreibung;
  QString Zusatztext1;
  QString Zusatztext2;
  QString Zusatztext3;
  uint16_t Zusatzwort = 0;

 protected:
  tFeldNummern GetFeldNummern() const override { return {6, 7, 8}; }
};

class tArbeitsplan : public tKalkEbene {
 public:
  tArbeitsplan();
  explicit tArbeitsplan(LoadingTag t);

  // From a 2500-byte version-6.0 work-plan record and its operations; code and text stay
  // empty.
  // Stelle (when given) hears (i, 0) before operation i is built, (i, n) before its section
  // record n, and (0, 0) after the operations.
  static std::unique_ptr<tArbeitsplan> CreateFromSatz60(const QByteArray& Satz, tFieldDDFListe* Felder,
                                                        const tVorgangsListe60& Vorgaenge,
                                                        const tBauStelle60& Stelle = {});

  uint16_t GetClassID() const override { return kArbeitsplanClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Arbeitsplan"); }
  uint32_t GetTypMaske() const override { return kTypMaskeArbeitsplan; }
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  std::unique_ptr<tStammKalkObject> CreateChild() override;
  // With the work-plan rounding on, te to the nearest multiple of 60 (halves to even).
  long double GetTe() override;
  // With the rounding on, the variable costs summed over the operations follow the rounded
  // te: they are scaled by rounded te ÷ unrounded te (0 when te is 0). Without operations the
  // costs come from the plan's own ta, which is rounded already.
  double GetKosten(int Art) override;
  uint16_t GetKindKlasse() const override { return kVorgangClassID; }
  int16_t GetKindEbene() const override { return 2; }

 protected:
  tFeldNummern GetFeldNummern() const override { return {1, 2, 3}; }
};

class tBauteil : public tKalkEbene {
 public:
  tBauteil();
  explicit tBauteil(LoadingTag t);
  uint16_t GetClassID() const override { return kBauteilClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Bauteil"); }
  uint32_t GetTypMaske() const override { return kTypMaskeBauteil; }
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  std::unique_ptr<tStammKalkObject> CreateChild() override;
  uint16_t GetKindKlasse() const override { return kArbeitsplanClassID; }
  int16_t GetKindEbene() const override { return 3; }

 protected:
  tFeldNummern GetFeldNummern() const override { return {1, 2, 3}; }
};

class tArtikel : public tKalkEbene {
 public:
  tArtikel();
  explicit tArtikel(LoadingTag t);
  uint16_t GetClassID() const override { return kArtikelClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Artikel"); }
  uint32_t GetTypMaske() const override { return kTypMaskeArtikel; }
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  std::unique_ptr<tStammKalkObject> CreateChild() override;
  uint16_t GetKindKlasse() const override { return kBauteilClassID; }
  int16_t GetKindEbene() const override { return 4; }

 protected:
  tFeldNummern GetFeldNummern() const override { return {1, 2, 0}; }
};

// Registers 30108, 30109, 30134 and 30135.
void RegisterKalkHierarchieClasses();

}  // namespace calc
