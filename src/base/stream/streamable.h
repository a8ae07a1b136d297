#pragma once
// The root of every stored class: a 16-bit class id, its own fields written by Store and
// read by Load, a deep copy through a memory stream, and the hooks through which the form
// engine reaches any object's fields (class information, defaults, field transfer by path;
// their defaults are the field model's, in base/fields/streamablefields.cpp).
//
// Two ways to construct:
//  - the class's normal constructor, followed by AfterConstruction() (MakeStreamable does
//    both), which fills the class's default values;
//  - the loading constructor T(kLoading), used by CreateFromStream, which sets Loading and
//    fills no defaults: a loaded object holds exactly what the stream held.

#include <QString>
#include <cstdint>
#include <memory>

class tTVStream;

class tClassInfo;
class tFieldPath;
class tDataValue;

struct LoadingTag {
  explicit constexpr LoadingTag() = default;
};
inline constexpr LoadingTag kLoading{};

class tStreamable {
 public:
  tStreamable() = default;
  explicit tStreamable(LoadingTag) : Loading(1) {}
  virtual ~tStreamable();

  // Runs SetDefaultValues unless the object was made by the loading constructor.
  void AfterConstruction();

  virtual void SetModified(bool value);
  virtual bool IsModified() const;
  virtual uint16_t GetClassID() const;
  virtual uint16_t GetClassInfoID() const;
  virtual void Store(tTVStream& s) const;
  virtual void Load(tTVStream& s);
  virtual int16_t SearchText(const QString& text, bool ignoreCase);
  virtual std::unique_ptr<tStreamable> Clone() const;
  virtual bool IsUserClass() const;
  virtual tClassInfo* GetClassInfo() const;
  virtual QString GetClassCaption() const;
  virtual std::unique_ptr<tClassInfo> CreateClassInfo() const;
  virtual void SetDefaultValues();
  virtual void CheckFieldData(tFieldPath* path, tDataValue* value, int level);
  virtual bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level);
  virtual void UpdateLinkFields(tFieldPath* path);
  virtual void ClearModified();

  // The class's name as the messages spell it (the C++ class name without namespace).
  QString ClassName() const;

  uint8_t Modified = 0;
  uint8_t Loading = 0;
  uint8_t LinkUsed = 0;
};

// Constructs with the class's own constructor and fills its defaults.
template <class T, class... Args>
std::unique_ptr<T> MakeStreamable(Args&&... args) {
  std::unique_ptr<T> p(new T(std::forward<Args>(args)...));
  p->AfterConstruction();
  return p;
}

// The load routines of the registry: the loading constructor, then Load or LoadOld.
template <class T>
std::unique_ptr<tStreamable> CreateFromStream(tTVStream* s) {
  std::unique_ptr<T> p(new T(kLoading));
  if (s) p->Load(*s);
  return p;
}

template <class T>
std::unique_ptr<tStreamable> CreateFromStreamOld(tTVStream* s) {
  std::unique_ptr<T> p(new T(kLoading));
  if (s) p->LoadOld(*s);
  return p;
}
