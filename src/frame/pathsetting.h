#pragma once
// A named set of search paths, at most one per path kind.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "frame/normpath.h"

inline constexpr uint16_t kPathSettingClassID = 22006;
inline constexpr const char* kDefaultSettingName = "Grundeinstellungen";

class TPathSettingList;

class TPathSetting : public tStreamable {
 public:
  explicit TPathSetting(TPathSettingList* owner = nullptr, const QString& name = QString());
  explicit TPathSetting(LoadingTag t);

  uint16_t GetClassID() const override { return kPathSettingClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  const QString& GetSettingName() const { return Name; }
  void SetSettingName(const QString& name) { Name = name; }
  TPathSettingList* GetOwner() const { return Owner; }
  void SetOwner(TPathSettingList* owner) { Owner = owner; }

  int GetPathCount() const { return Paths->Count(); }
  // nullptr outside the range (and for a stored item that is no path).
  TNormPath* GetPathAt(int index) const;
  int IndexOfKind(int32_t kind) const;
  // The path of the kind; a missing one is made with its default and added. nullptr for a
  // value that is no kind.
  TNormPath* GetKindPath(int32_t kind);
  // Makes the default path of the kind and puts it into the setting (in place of a path of
  // that kind already there, so a setting never holds two). nullptr for a value that is no kind.
  TNormPath* CreateDefaultPath(int32_t kind);
  // A new setting of the same owner and name with copies of all paths.
  std::unique_ptr<TPathSetting> CloneSetting() const;
  // Appends copies of all paths of `other`.
  void CopyPathsFrom(const TPathSetting& other);
  // Every missing kind gets its default path, in rising kind order.
  void CompleteDefaults();
  // The set of kinds whose directories differ; missing kinds are made with their defaults
  // on both sides. Raises for nil and for paths that cannot be compared.
  int32_t Compare(TPathSetting* other);

  // Adds a path (owned) at the end.
  void AddPath(std::unique_ptr<TNormPath> path);

  std::unique_ptr<tCollection> Paths;
  QString Name;
  TPathSettingList* Owner = nullptr;  // not stored
};
