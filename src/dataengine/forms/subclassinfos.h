#pragma once
// The data level a layout part (an export container, a table) iterates: the list fields
// reachable from a data class (tSubClassInfos), an option byte about that level
// (tFieldPaths), and both together (tDataFields).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"

class tClassInfo;

inline constexpr uint16_t kSubClassInfosClassID = 26038;
inline constexpr uint16_t kFieldPathsClassID = 26039;
inline constexpr uint16_t kDataFieldsClassID = 26040;

// One reachable list field; not stored by itself.
class tSubClassInfo : public tStreamable {
 public:
  // A nil path raises "Ungültiger Datenfeldpfad.".
  explicit tSubClassInfo(std::unique_ptr<tFieldPath> path);

  uint8_t Selected = 0;
  std::unique_ptr<tFieldPath> Path;
};

// Stored (26038): FillOption (1 byte); only when it is not 0, the selection (a collection of
// field paths) as a stored object. The entries are built at run time and never stored.
class tSubClassInfos : public tStreamable {
 public:
  tSubClassInfos() = default;
  explicit tSubClassInfos(LoadingTag t) : tStreamable(t) {}
  ~tSubClassInfos() override;

  uint16_t GetClassID() const override { return kSubClassInfosClassID; }
  // Without a loaded selection, the paths of the selected entries are written.
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Rebuilds the entries: the list fields reachable from classInfo (or from startPath),
  // without descending into a list's element class. FillOption 0 builds none; a failure
  // raises "Fehler beim Aufbauen der Sub-Klasseninfoliste." CR and the cause.
  void Build(tClassInfo* classInfo, const tFieldPath* startPath, bool allowNestedLists);
  int GetCount() const;
  tSubClassInfo* EntryAt(int i) const;
  tSubClassInfo* GetFirstSelected() const;
  // The captions of the fields at the end of the selected entries' paths, joined.
  void GetCaptionText(const QString& separator, QString& text) const;

  uint8_t FillOption = 0;   // 0 no data level, 1 the reachable list fields
  uint8_t PathsLoaded = 0;  // not stored: the selection came from a stream
  std::unique_ptr<tCollection> Entries;
  std::unique_ptr<tCollection> SelectedPaths;

 private:
  void Walk(tClassInfo* classInfo, const tFieldPath& path, bool allowNestedLists);
};

// Stored (26039): Option (1 byte).
class tFieldPaths : public tStreamable {
 public:
  tFieldPaths() = default;
  explicit tFieldPaths(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kFieldPathsClassID; }
  void Store(tTVStream& s) const override { s.WriteU8(Option); }
  void Load(tTVStream& s) override {
    Option = s.ReadU8();
    Working = 0;
  }

  uint8_t Option = 0;   // 1: the part iterates the list level chosen in its sub-class infos
  uint8_t Working = 0;  // not stored
};

// Stored (26040): SubClassInfos and FieldPaths as stored objects.
class tDataFields : public tStreamable {
 public:
  tDataFields();
  explicit tDataFields(LoadingTag t) : tStreamable(t) {}
  ~tDataFields() override;

  uint16_t GetClassID() const override { return kDataFieldsClassID; }
  void Store(tTVStream& s) const override;
  // Anything but the two expected objects is a read error.
  void Load(tTVStream& s) override;

  std::unique_ptr<tSubClassInfos> SubClassInfos;
  std::unique_ptr<tFieldPaths> FieldPaths;
};
