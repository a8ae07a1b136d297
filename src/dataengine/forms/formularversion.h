#pragma once
// One layout of a form type: a collection of layout objects with a version number, a name
// and a flags byte. The concrete layouts (screen masks, screen tables, print layouts, the
// import, export and data-entry sheet definitions) derive from it.
//
// Stored: the Duplicates byte FIRST, then the collection (count, limit, delta, items), then
// VersionNo (2 bytes), Name (short string), Flags (1 byte).
//
// A version reaches the window, canvas and dialogs it is shown in only through the virtual
// operations below; the layouts that are shown or printed forward them to hooks.
#include <QString>
#include <cstdint>
#include <functional>

#include "base/collections/collection.h"
#include "dataengine/formroutines.h"
#include "platform/printing/canvas.h"

class tClassInfo;
class tFormularType;
class tFormularObject;

// The designer that wants to hear about changes of a layout's objects. The layout designer is
// not part of this program; the layouts only hand the object through.
class tFormularDesigner {
 public:
  virtual ~tFormularDesigner() = default;
  // An object's attributes changed; kind is the object's kind (a print-layout object's type).
  virtual void ObjectAttributesChanged(tFormularObject* /*obj*/, int /*kind*/) {}
  // A screen-mask object's attributes changed: its object type and the requested set.
  virtual void MaskObjectAttributesChanged(tFormularObject* /*obj*/, int /*kind*/,
                                           const tAttributeSet& /*set*/) {}
};

class tFormularVersion : public tMultiIndexCollection {
 public:
  tFormularVersion() : tMultiIndexCollection(10, 5) {}
  explicit tFormularVersion(LoadingTag t) : tMultiIndexCollection(t) {}
  ~tFormularVersion() override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Stored coordinate units per displayed unit, and the displayed unit's name.
  virtual int32_t GetCoordFactor() const { return 1; }
  virtual QString GetCoordUnitName() const { return QStringLiteral("Pixel"); }
  // Links the version to its type and every layout object to the version. A nil type raises
  // "Ungültiger Formulartyp.".
  virtual void InitAfterLoad(tFormularType* type);
  // Re-resolves every field path of the layout (after the dictionary changed).
  virtual void RefreshFieldPaths() = 0;
  // Replaces a field id in every field path of the layout; true when any object changed.
  virtual bool ReplaceFieldID(uint32_t oldID, uint32_t newID) = 0;

  // What a layout that is shown needs from its window. The base has no hooks: the designer
  // is nil, a canvas cannot be had ("Ungültige Zeichenfläche."), invalidation does nothing
  // and the dialog calls raise "Ereignis nicht zugeordnet.".
  virtual tFormularDesigner* GetDesigner();
  virtual platform::tCanvas* GetCanvas();
  virtual void InvalidateRange(platform::tRect rect);
  virtual bool ExecuteObjectDlg(tFormularObject* obj, int dlgKind);
  virtual bool SetFieldAttributes(tFormularObject* field, int mode);
  virtual bool SelectField(tFormularObject* field);

  void GetName(QString& s) const { s = Name; }
  void SetName(const QString& s) { Name = s.left(255); }
  // The position of obj (by identity); false and -1 when it is not in the version.
  bool IndexOfObject(const tStreamable* obj, int& index) const;
  tFormularObject* ObjectAtIndex(int i) const;
  // The description of the data class the form belongs to (the dictionary's), or nil.
  tClassInfo* GetClassInfo() const override;

  uint16_t VersionNo = 0;
  QString Name;
  uint8_t Flags = 0;
  tFormularType* Owner = nullptr;  // not stored
};

// The message of a hook that nobody assigned, naming the routine.
[[noreturn]] void RaiseUnassignedEvent(const QString& method);
