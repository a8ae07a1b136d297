#pragma once
// Data links: how a linked field finds the object whose values it shows. A data link holds
// key links (a field of the object and the matching column of the linked class); a linked
// field holds value links (a field of the linked object and the field that receives its
// value). The dispatcher hands every transfer that reaches a linked field to the handler
// registered for the linked class's handler ID.

#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamable.h"

class ILinkField;
class tDataValue;

inline constexpr uint16_t kFieldLinkClassID = 27032;
inline constexpr uint16_t kFieldLinkListClassID = 27033;
inline constexpr uint16_t kDataLinkClassID = 27034;

// A pair of paths with a tag that is stored but not interpreted here.
class tFieldLink : public tStreamable {
 public:
  tFieldLink(std::unique_ptr<tFieldPath> first, std::unique_ptr<tFieldPath> second,
             uint32_t linkTag);
  explicit tFieldLink(LoadingTag t) : tStreamable(t) {}
  ~tFieldLink() override;

  uint16_t GetClassID() const override { return kFieldLinkClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint32_t LinkTag = 0;
  std::unique_ptr<tFieldPath> First;
  std::unique_ptr<tFieldPath> Second;
};

class tFieldLinkList : public tCollection {
 public:
  tFieldLinkList() : tCollection(5, 5) {}
  explicit tFieldLinkList(LoadingTag t) : tCollection(t) {}
  uint16_t GetClassID() const override { return kFieldLinkListClassID; }
  // The link at i, nullptr when the item is no tFieldLink.
  tFieldLink* LinkAt(int i) const { return AtAs<tFieldLink>(i); }
};

class tDataLink : public tStreamable {
 public:
  tDataLink();
  explicit tDataLink(LoadingTag t);
  ~tDataLink() override;

  uint16_t GetClassID() const override { return kDataLinkClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint32_t DataLinkTag = 0;
  std::unique_ptr<tFieldLinkList> Keys;
  QString LinkName;
};

// Moves values between the linked object behind a link and a value. Not stored; held by the
// dispatcher (a collection of streamable objects), hence its streamable base.
class tDataLinkHandler : public tStreamable {
 public:
  explicit tDataLinkHandler(uint16_t handlerID) : HandlerID(handlerID) {}
  // toObject: from value into the linked data; otherwise from the linked data into value.
  // True when the transfer was handled. Abstract here.
  virtual bool TransferLinkData(tStreamable* obj, ILinkField* link, tFieldPath* path,
                                tDataValue* value, bool toObject, int level);

  uint16_t HandlerID = 0;
};

// The registered handlers, sorted by HandlerID; owns them. A second handler with an ID
// already present is not added (Insert answers false and the caller keeps it).
class tDataLinkDispatcher : public tSortedWordCollection {
 public:
  tDataLinkDispatcher() : tSortedWordCollection(10, 10) {}
  const void* KeyOf(const tStreamable* item) const override;
  tDataLinkHandler* FindHandler(uint16_t handlerID) const;
  bool Dispatch(tStreamable* obj, ILinkField* link, tFieldPath* path, tDataValue* value,
                bool toObject, int level) const;
};

// The one dispatcher: created by InitDataLinks (start-up of the object streams; a second call
// keeps the existing one) and freed with its handlers by DoneDataLinks. nullptr outside.
tDataLinkDispatcher* DataLinkDispatcher();
void InitDataLinks();
void DoneDataLinks();

// Registers 27032, 27033 and 27034.
void RegisterDataLinkClasses();
