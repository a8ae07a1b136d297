#pragma once
// The common base of master-data and calculation records: a record of the object database
// with a code, a text, a formatted remark, media attachments, a record number shown to the
// user and a place in a tree of records. The tree operations answer neutrally here; the
// master-data objects and the calculation objects fill them in.
//
// Stored form after the database object's: record number (4 bytes), code and text (short
// strings), the remark and the media list (each a class id and its fields, 0 for nil).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/itemcollection.h"
#include "dataengine/objectdb/dbobject.h"
#include "masterdata/kalk/bemerkung.h"
#include "masterdata/kalk/userinfo.h"

class tMediaItems;
class tPPSInfo;

// The class info under which the fields of tStammKalkObject are described.
inline constexpr uint16_t kStammKalkObjectClassInfoID = 30111;

class tStammKalkObject : public tDbObject {
 public:
  tStammKalkObject();
  explicit tStammKalkObject(LoadingTag t);
  ~tStammKalkObject() override;

  bool IsModified() const override;
  void ClearModified() override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  // Source must be a tStammKalkObject (the invalid-cast error otherwise).
  void Assign(const tUserClass* source) override;
  // Code, two blanks, text.
  void GetListText(QString& S) const override;
  int32_t GetNummer() const override { return Datensatznummer; }
  void SetNummer(int32_t N) override;
  // The number of the last record on index 10, plus 1 (1 in an empty database).
  void BeforeInsert(tObjectDatenbank* Database) override;

  // The tree protocol, in slot order.
  virtual QString GetText() const { return Text; }
  virtual void SetText(const QString& S);
  virtual QString GetCode() const { return Code; }
  virtual void SetCode(const QString& S);
  virtual tStammKalkObject* GetChild(int /*Index*/) const { return nullptr; }
  virtual int GetChildCount() const { return 0; }
  virtual int16_t GetEbene() const { return Ebene; }
  virtual int IndexOfChild(const tStammKalkObject* Child) const;
  virtual tStammKalkObject* GetParent() const { return nullptr; }
  virtual bool IsReferenz() const { return false; }
  virtual void SetReferenz(bool /*Flag*/) {}
  virtual tPPSInfo* GetPPSInfo() const { return nullptr; }
  // Sets the edit state of a value just read for display; nothing here.
  virtual void SetValueState(tFieldPath* /*Path*/, tDataValue* /*Value*/, int /*Level*/) {}
  virtual bool IsVeraltet() { return IsChangedInDatabase(); }
  virtual bool IsEqual(const tStammKalkObject* Other) const;
  virtual bool AcceptsChild(const tStammKalkObject* /*Object*/) const { return false; }
  virtual bool IsEmpty() const { return false; }
  virtual bool IsInReferenz() const { return false; }
  virtual void Invalidate(bool /*Flag*/) {}
  virtual std::unique_ptr<tStammKalkObject> CreateChild() { return nullptr; }
  // The Add/Insert operations take the child when they answer true; on false it is freed.
  virtual bool AddChild(std::unique_ptr<tStammKalkObject> /*Object*/) { return false; }
  virtual bool InsertChild(int /*Index*/, std::unique_ptr<tStammKalkObject> /*Object*/) { return false; }
  virtual void DeleteChild(int /*Index*/) {}
  virtual std::unique_ptr<tStammKalkObject> ExtractChild(int /*Index*/) { return nullptr; }
  virtual std::unique_ptr<tStammKalkObject> ExtractChildObject(const tStammKalkObject* Object);
  virtual void MoveChild(int /*From*/, int /*To*/) {}

  tBemerkung* GetBemerkung() const { return Bemerkung.get(); }
  tMediaItems* GetMediacontainer() const { return Mediacontainer.get(); }

  // Numbers of children whose influence-factor values a group update changed; not stored.
  tSortedItemCollection GeaenderteKinder{0, 5};
  int32_t Datensatznummer = 0;
  QString Code;
  QString Text;
  std::unique_ptr<tBemerkung> Bemerkung;
  std::unique_ptr<tMediaItems> Mediacontainer;
  int16_t Ebene = 0;  // not stored
};

// The base of every calculation record.
class tKalkulationsObject : public tStammKalkObject {
 public:
  using tStammKalkObject::tStammKalkObject;
  // An influence-factor value of the record changed; nothing here.
  virtual void EFGWertGeaendert(void* /*Value*/, bool /*Flag*/) {}
};

// The records the master-data provider holds as copied: its entries are the children.
class tStammKalkClipboard : public tStammKalkObject {
 public:
  tStammKalkClipboard();
  ~tStammKalkClipboard() override;

  tStammKalkObject* GetChild(int Index) const override;
  int GetChildCount() const override { return Eintraege.Count(); }
  int16_t GetEbene() const override;
  void GetListText(QString& S) const override;

  tCollection Eintraege{10, 10};
};

void RegisterStammKalkClasses();
