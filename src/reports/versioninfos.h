#pragma once
// Print options of the form versions a study can be printed with: per version the options
// page last shown, the sort orders of the measuring-point and sequence-section lists, whether
// interruptions are listed, one time-kind class filter per time-kind list and whether the
// version is chosen. The options of all versions of one form class are kept in one settings
// section of the per-user settings file, one text per version under the key
// "<form type name>_<version number>".
//
// Text of one version: eight fields joined by "||": page, points by sequence number, points
// with interruptions, sections by sequence number (Booleans "1"/"0"), the class filters of
// the human, machine and material time kinds (decimal 0..65535) and the selected flag.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class tBreloxCustomIniFile;
class tFormularType;
class tFormularVersion;

class tVersionInfo {
 public:
  // A nil version raises "Ungültige Formularversioninstanz." (routine "tVersionInfo.Create").
  explicit tVersionInfo(tFormularVersion* version);

  tFormularVersion* GetVersion() const { return Version; }
  // The class filter of a time-kind list (0 human, 1 machine, 2 material); another list kind
  // answers every class and is not stored.
  uint16_t GetZAKenWord(int listKind) const;
  void SetZAKenWord(int listKind, uint16_t word);
  // "<type name>_<version number>", e.g. "Deckblatt_2".
  QString GetKey() const;
  QString GetAsString() const;
  // Parses the stored text; the fields are taken over as they are read, so a faulty text
  // leaves the fields before the fault set. A faulty text raises "Die Zeichenkette "<text>"
  // konnte nicht als Formularinformation ausgewertet werden." + CR + the reason (routine
  // "tVersionInfo.SetAsString").
  void SetAsString(const QString& text);

  bool Page = false;  // false: measuring-points page, true: sequence-sections page
  bool MPSortAblaufNr = false;
  bool MPMitUnterbrechungen = false;
  bool AASortAblaufNr = true;
  std::array<uint16_t, 3> ZAKenWord{0x7FFF, 0x7FFF, 0x7FFF};
  bool Selected = false;

 private:
  tFormularVersion* Version;  // not owned
};

class tTypeInfo {
 public:
  // A nil type raises "Ungültige Formulartypinstanz." (routine "tTypeInfo.Create").
  explicit tTypeInfo(tFormularType* type);

  tFormularType* GetType() const { return Type; }
  int Count() const { return static_cast<int>(Infos.size()); }
  // nullptr outside 0..Count()-1.
  tVersionInfo* At(int index) const;
  int SelectedCount() const;
  tVersionInfo* FirstSelected() const;
  // info becomes the only selected one of this type (none when info is not listed here).
  void SelectOnly(const tVersionInfo* info);
  // -1 for nil or a version not listed.
  int IndexOf(const tFormularVersion* version) const;
  // Appends the options of a version with their defaults. A nil version or one already
  // listed raises "Ungültige Formularversioninstanz." (routine "tTypeInfo.Add").
  tVersionInfo* Add(tFormularVersion* version);

 private:
  tFormularType* Type;  // not owned
  std::vector<std::unique_ptr<tVersionInfo>> Infos;
};

class tVersionInfos {
 public:
  int Count() const { return static_cast<int>(Types.size()); }
  tTypeInfo* At(int index) const;
  int SelectedCount() const;
  tVersionInfo* FirstSelected() const;
  // info becomes the only selected one of all types.
  void SelectOnly(const tVersionInfo* info);
  int IndexOf(const tFormularType* type) const;
  // The info of type, appended when there is none. Nil raises "Ungültige
  // Formulartypinstanz." (routine "tVersionInfos.Add").
  tTypeInfo* Add(tFormularType* type);
  void Clear() { Types.clear(); }
  // Every version info in list order (types, then versions).
  std::vector<tVersionInfo*> All() const;

  // Lists every version of form class classNo whose type has one of the kinds (kind by kind,
  // in the dictionary's order) and reads each version's options from the section of the
  // per-user settings file. A faulty stored text does not stop the loading: its version keeps
  // the fields read before the fault, the later versions load as stored, and the first such
  // error is raised after the whole list was loaded.
  void Load(const QString& section, uint16_t classNo, const std::vector<uint8_t>& kinds);
  // Writes every version's options into the section of the per-user settings file.
  void Save(const QString& section) const;
  // The same into an open settings file, without writing the file.
  void Save(tBreloxCustomIniFile& ini, const QString& section) const;

 private:
  std::vector<std::unique_ptr<tTypeInfo>> Types;
};
