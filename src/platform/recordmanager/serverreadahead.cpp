// The server store: the read-ahead of get next / previous (walks with a lock bias never use it).
#include "platform/recordmanager/serverstore.h"

namespace platform::recordmanager::serverstore {

// Rows read ahead (and batches asked for) no longer follow on the block's currency.
void Engine::DropReadAhead(Handle& h) {
  h.ahead.reset();
  h.aheadDir = -1;
  h.asked.clear();  // a batch still in flight is read and dropped by the next statement
}

// Takes a batch asked for ahead off the connection, and reads at once the notifications that came
// in behind it (changes committed after the server read it, seen only once it is taken off).
void Engine::TakeAskedAhead(Server& s) {
  Drain(s);
  Poll(s, false);
}

// Rows read (or asked for) longer ago than kReadAheadTrust are served only after a round trip:
// the server sends every notification of a commit made before it, so a change another
// workstation committed that long ago is always seen.
void Engine::ConfirmReadAhead(Server& s, Clock::time_point& at) {
  if (Clock::now() - at <= kReadAheadTrust) return;
  Exec(s, "SELECT 1");
  Poll(s, false);
  at = Clock::now();
}

// Get next / previous: served from the block's read-ahead while it follows on the currency and
// the file has not changed since it was read; otherwise a batch is read from the currency on
// (growing while the walk goes on).
int16_t Engine::Walk(Handle& h, int dir, Row& row) {
  SharedFile& f = FileOf(h);
  Server& s = *f.server;
  Poll(s, true);
  // A batch asked for ahead that has come in is taken off the connection, so the next one can
  // be asked for.
  if (s.prefetchFor == &h && s.conn && !PQisBusy(s.conn)) TakeAskedAhead(s);
  while (!h.asked.empty() && !h.asked.back().rows && s.prefetchFor != &h) h.asked.pop_back();
  if (h.ahead && h.aheadRow < h.ahead->Rows()) ConfirmReadAhead(s, h.aheadTime);
  const bool continues = h.aheadDir == dir && h.aheadKeyNo == h.keyNo && h.aheadChanges == f.changes && h.ahead;
  if (!continues || h.aheadRow >= h.ahead->Rows()) {
    std::shared_ptr<Result> next;
    Clock::time_point had = Clock::now();
    // The first batch asked for ahead, when it starts where the walk stands and nothing changed.
    if (continues && !h.asked.empty()) {
      Handle::Asked& b = h.asked.front();
      if (b.dir == dir && b.keyNo == h.keyNo && b.changes == f.changes && b.fromRid == h.keyRid &&
          b.fromKey == h.key) {
        if (!b.rows && s.prefetchFor == &h) TakeAskedAhead(s);
        if (!h.asked.empty() && h.asked.front().rows) ConfirmReadAhead(s, h.asked.front().at);
        if (!h.asked.empty() && h.asked.front().rows && h.asked.front().changes == f.changes) {
          had = h.asked.front().at;
          next = std::move(h.asked.front().rows);
          h.batch = h.asked.front().size;
          h.asked.pop_front();
        }
      }
    }
    if (!next) {
      h.asked.clear();  // a batch still in flight is read and dropped by the next statement
      h.batch = continues ? std::min(h.batch * 2, kLargestBatch) : kFirstBatch;
      h.ahead.reset();
      Params p;
      p.Int(h.keyNo).Bytes(h.key).Int(h.keyRid).Int(h.batch);
      next = std::make_shared<Result>(
          Run(f, static_cast<StatementId>(int{sNav0} + (dir == 0 ? int{navNext} : int{navPrev})), p));
    }
    h.ahead = std::move(next);
    h.aheadRow = 0;
    h.aheadDir = dir;
    h.aheadKeyNo = h.keyNo;
    h.aheadChanges = f.changes;
    h.aheadTime = had;
  }
  const std::shared_ptr<Result> res = h.ahead;
  if (h.aheadRow >= res->Rows()) {
    h.ahead.reset();
    h.aheadDir = -1;
    h.asked.clear();
    return stEndOfFile;
  }
  if (!s.prefetchFor && !s.batchFor && h.asked.size() < kBatchesAhead) AskAhead(h, dir);
  const int at = h.aheadRow++;
  row = Row{res->Int(at, 1), res->Ptr(at, 0), res->Size(at, 0), res->Ptr(at, 2), res->Size(at, 2)};
  return stOk;
}

// Asks for the batch after the last one the block has (read ahead or asked for) without waiting
// for it, when that one was full and large enough. Nothing when the connection is busy.
void Engine::AskAhead(Handle& h, int dir) {
  SharedFile& f = FileOf(h);
  Server& s = *f.server;
  if (s.prefetchFor || s.batchFor || !s.conn) return;
  const Result* last = h.ahead.get();
  int64_t size = h.batch;
  if (!h.asked.empty()) {
    last = h.asked.back().rows.get();
    size = h.asked.back().size;
  }
  if (!last || size < kPrefetchFrom || last->Rows() != size) return;
  const int id = int{sNav0} + (dir == 0 ? int{navNext} : int{navPrev});
  const std::string name = "rm" + std::to_string(f.oid) + "_" + std::to_string(id);
  if (!s.prepared.count(name) || PQstatus(s.conn) != CONNECTION_OK) return;
  Handle::Asked b;
  const int row = last->Rows() - 1;
  b.fromKey.assign(reinterpret_cast<const char*>(last->Ptr(row, 0)), last->Size(row, 0));
  b.fromRid = last->Int(row, 1);
  b.size = std::min(size * 2, kLargestBatch);
  b.dir = dir;
  b.keyNo = h.keyNo;
  b.changes = f.changes;
  b.at = Clock::now();
  Params p;
  p.Int(h.keyNo).Bytes(b.fromKey).Int(b.fromRid).Int(b.size);
  if (PQsendQueryPrepared(s.conn, name.c_str(), p.Count(), p.Values(), p.Lengths(), p.Formats(), 1) != 1) return;
  h.asked.push_back(std::move(b));
  s.prefetchFor = &h;
}
}  // namespace platform::recordmanager::serverstore
