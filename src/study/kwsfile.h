#pragma once
// The file record of a study (class id 20029): the study file's full path and its path
// relative to the raw-data folder (search-path kind 4), both long strings. Without that
// folder the relative path is the full path.
#include <QString>

#include "base/stream/streamable.h"

inline constexpr uint16_t kKWSFileClassID = 20029;

class tKWSFile : public tStreamable {
 public:
  tKWSFile() = default;
  explicit tKWSFile(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kKWSFileClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Stores the full path and the path relative to the folder of search-path kind 4.
  void SetDateiname(const QString& fileName);
  // The same relative to a given folder (empty: the full path).
  void SetDateiname(const QString& fileName, const QString& ordner);

  QString Dateiname;
  QString RelativerName;
};

void RegisterKWSFileClasses();
