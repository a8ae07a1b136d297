/*
 * Streams the link records and runs the dispatcher that routes linked-field transfers to their
 * handlers. A field link writes its tag and then its two paths, and a data link writes its tag,
 * its key list and its name; Load reads them back in the same order. The dispatcher is one
 * process-wide object held in an anonymous-namespace pointer. InitDataLinks creates it and
 * DoneDataLinks frees it with its handlers. Dispatch finds the handler by the linked class's
 * handler ID and calls its TransferLinkData.
 */
#include "base/fields/datalink.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

namespace {

// Empty before InitDataLinks and after DoneDataLinks, so DataLinkDispatcher answers nullptr at
// those times.
std::unique_ptr<tDataLinkDispatcher> gDispatcher;

// A stored path, or nil when the stream held nil or an object of another class.
std::unique_ptr<tFieldPath> GetPath(tTVStream& s) {
  std::unique_ptr<tStreamable> o = s.Get();
  if (auto* p = dynamic_cast<tFieldPath*>(o.get())) {
    // Ownership passes to the typed pointer only after the cast succeeds; otherwise o frees the
    // object that was read when it goes out of scope.
    o.release();
    return std::unique_ptr<tFieldPath>(p);
  }
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ tFieldLink

tFieldLink::tFieldLink(std::unique_ptr<tFieldPath> first, std::unique_ptr<tFieldPath> second,
                       uint32_t linkTag)
    : LinkTag(linkTag), First(std::move(first)), Second(std::move(second)) {}

tFieldLink::~tFieldLink() = default;

void tFieldLink::Store(tTVStream& s) const {
  s.WriteU32(LinkTag);
  s.Put(First.get());
  s.Put(Second.get());
}

void tFieldLink::Load(tTVStream& s) {
  LinkTag = s.ReadU32();
  // A slot that held nil or another class loads as nullptr, so a loaded link may lack either path.
  First = GetPath(s);
  Second = GetPath(s);
}

// ------------------------------------------------------------------ tDataLink

tDataLink::tDataLink() : Keys(MakeStreamable<tFieldLinkList>()) {}
tDataLink::tDataLink(LoadingTag t) : tStreamable(t) {}
tDataLink::~tDataLink() = default;

void tDataLink::Store(tTVStream& s) const {
  s.WriteU32(DataLinkTag);
  s.Put(Keys.get());
  s.WriteStr(LinkName);
}

void tDataLink::Load(tTVStream& s) {
  DataLinkTag = s.ReadU32();
  std::unique_ptr<tStreamable> o = s.Get();
  // Keys takes the object only when it is a tFieldLinkList; otherwise Keys ends empty and o frees
  // what was read. A loaded data link can therefore have no key list, even though the default
  // constructor always makes one.
  Keys.reset(dynamic_cast<tFieldLinkList*>(o.get()));
  if (Keys) o.release();
  LinkName = s.ReadStr();
}

// ------------------------------------------------------------------ handlers and dispatcher

bool tDataLinkHandler::TransferLinkData(tStreamable*, ILinkField*, tFieldPath*, tDataValue*, bool,
                                        int) {
  RaiseAbstractError(QStringLiteral("tDataLinkHandler"), QStringLiteral("TransferLinkData"));
}

const void* tDataLinkDispatcher::KeyOf(const tStreamable* item) const {
  auto* h = dynamic_cast<const tDataLinkHandler*>(item);
  return h ? &h->HandlerID : nullptr;
}

tDataLinkHandler* tDataLinkDispatcher::FindHandler(uint16_t handlerID) const {
  int i = 0;
  // search puts the position of the matching ID into i; when no handler has that ID, the answer is
  // nullptr.
  if (!search(&handlerID, i)) return nullptr;
  return AtAs<tDataLinkHandler>(i);
}

bool tDataLinkDispatcher::Dispatch(tStreamable* obj, ILinkField* link, tFieldPath* path,
                                   tDataValue* value, bool toObject, int level) const {
  // Answers false without calling anything when there is no link, no class information, handler ID
  // 0 or no registered handler; otherwise the handler's own answer is passed through.
  if (!link) return false;
  tClassInfo* ci = link->GetSubClassInfo();
  if (!ci) return false;
  // Handler ID 0 means "no handler": such a class is never handled, whatever is registered.
  const uint16_t id = ci->GetDataLinkHandlerID();
  if (id == 0) return false;
  tDataLinkHandler* handler = FindHandler(id);
  if (!handler) return false;
  return handler->TransferLinkData(obj, link, path, value, toObject, level);
}

tDataLinkDispatcher* DataLinkDispatcher() { return gDispatcher.get(); }

void InitDataLinks() {
  // A second call keeps the existing dispatcher together with its registered handlers.
  if (!gDispatcher) gDispatcher = std::make_unique<tDataLinkDispatcher>();
}

void DoneDataLinks() { gDispatcher.reset(); }

// ------------------------------------------------------------------ registration

void RegisterDataLinkClasses() {
  RegisterStreamClass({kFieldLinkClassID, &CreateFromStream<tFieldLink>});
  RegisterStreamClass({kFieldLinkListClassID, &CreateFromStream<tFieldLinkList>});
  RegisterStreamClass({kDataLinkClassID, &CreateFromStream<tDataLink>});
}
