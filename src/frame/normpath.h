#pragma once
// One search path: a directory, a description and its path kind (TNormPath); with file-name
// filters and a default extension (TEx1Path); with an extra text (TEx2Path, only read,
// copied, compared and written back).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/streamable.h"
#include "frame/filterlist.h"

inline constexpr uint16_t kNormPathClassID = 22003;
inline constexpr uint16_t kEx1PathClassID = 22004;
inline constexpr uint16_t kEx2PathClassID = 22005;

class TNormPath : public tStreamable {
 public:
  TNormPath() = default;
  explicit TNormPath(LoadingTag t) : tStreamable(t) {}
  TNormPath(int32_t kind, const QString& directory, const QString& description);

  uint16_t GetClassID() const override { return kNormPathClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  virtual int GetPathType() const { return 1; }
  // A new path of the same class with equal fields.
  virtual std::unique_ptr<TNormPath> CopyPath() const;
  // Whether both directories are equal (case-sensitive). Raises for nil, another path type
  // or another kind.
  virtual bool ComparePath(const TNormPath* other) const;

  const QString& GetDirectory() const { return Directory; }
  // Appends the path separator when the directory lacks it ("" becomes the separator).
  void SetDirectory(const QString& dir);
  const QString& GetDescription() const { return Description; }
  void SetDescription(const QString& description) { Description = description; }
  int32_t GetPathKind() const { return PathKind; }

  QString Directory;
  QString Description;
  int32_t PathKind = 0;

 protected:
  void copyFieldsTo(TNormPath& target) const;
  bool comparable(const TNormPath* other) const;
};

class TEx1Path : public TNormPath {
 public:
  TEx1Path();
  explicit TEx1Path(LoadingTag t);
  TEx1Path(int32_t kind, const QString& directory, const QString& description,
           const QString& defaultExtension, uint8_t filterEditFlag);

  uint16_t GetClassID() const override { return kEx1PathClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  int GetPathType() const override { return 2; }
  std::unique_ptr<TNormPath> CopyPath() const override;

  TFilterList& GetFilters() { return *Filters; }
  const TFilterList& GetFilters() const { return *Filters; }
  const QString& GetDefaultExtension() const { return DefaultExtension; }
  uint8_t GetFilterEditFlag() const { return FilterEditFlag; }

  std::unique_ptr<TFilterList> Filters;
  QString DefaultExtension;  // at most 3 characters
  uint8_t FilterEditFlag = 0;

 protected:
  void copyEx1FieldsTo(TEx1Path& target) const;
};

class TEx2Path : public TEx1Path {
 public:
  TEx2Path() = default;
  explicit TEx2Path(LoadingTag t) : TEx1Path(t) {}

  uint16_t GetClassID() const override { return kEx2PathClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  int GetPathType() const override { return 3; }
  std::unique_ptr<TNormPath> CopyPath() const override;
  bool ComparePath(const TNormPath* other) const override;

  const QString& GetExtraText() const { return ExtraText; }
  void SetExtraText(const QString& text) { ExtraText = text; }

  QString ExtraText;
};
