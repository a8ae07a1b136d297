#pragma once
// A growable, streamable bit set that remembers which entries of a list are marked. The bits
// live in 64-bit blocks, the items of the collection; position P lies in block P div 64, in
// byte (P mod 64) div 8 of the stored block, at mask 128 shr (P mod 8). Positions
// 0..MarkedLength-1 are in use; later positions answer not marked.

#include "base/collections/collection.h"

inline constexpr uint16_t kMarkierungenClassID = 120;

class tMarkierungen : public tCollectionOf<uint64_t> {
 public:
  tMarkierungen(int aLimit, int aDelta) : tCollectionOf(aLimit, aDelta) {}
  explicit tMarkierungen(LoadingTag t) : tCollectionOf(t) {}
  uint16_t GetClassID() const override { return kMarkierungenClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  virtual void Mark(int32_t p);
  virtual void Unmark(int32_t p);
  virtual void Toggle(int32_t p);
  virtual void MarkAll(int32_t n);
  virtual void Clear(bool freeBlocks);
  virtual void InsertBit(int32_t p, bool value);
  virtual void DeleteBit(int32_t p);
  virtual int32_t MapIndex(int32_t p) const { return p; }
  virtual bool IsMarked(int32_t p) const;
  virtual int32_t CountMarked() const;
  // First position >= from below MarkedLength whose mark equals value; -2 when none.
  virtual int32_t FindNext(int32_t from, bool value) const;
  // First position <= from, going down to 0, whose mark equals value; 0 when none.
  virtual int32_t FindPrev(int32_t from, bool value) const;

  int32_t MarkedLength = 0;

 private:
  // Appends zero blocks until position p has a block.
  void EnsurePosition(int32_t p);
  bool Bit(int64_t p) const;
  void SetBit(int64_t p, bool value);
  int64_t Positions() const { return static_cast<int64_t>(Count()) * 64; }
};
