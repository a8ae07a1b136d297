/*
 * Stores, loads, orders and evaluates lists of measuring points. tMPListe reads plain and AK/BZM
 * points without class ids; tTaluMPListe goes through the stream's class registry. The list is
 * sorted by a switchable index, cumulative time FZ or AA number, and searched by binary search.
 * Single times EZ come from neighbouring FZ in 1-based position order, so switching to the AA
 * index first saves them on full points for RecalcFZ. Chains follow forward links to sum times and
 * merge ratings.
 */
#include "study/mpliste.h"

#include <vector>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

namespace {

// Memory and file streams read zeros past their end without a status; a list whose count
// runs past the end of its data must not fill up with such points. True when `count` more
// bytes are there, else the read error is set.
bool Available(tTVStream& s, int64_t count) {
  // A stream already in error reports nothing available, so reading stops at the first failure.
  if (s.GetStatus() != 0) return false;
  if (s.GetSize() - s.GetPosition() >= count) return true;
  s.SetError(streamstatus::ReadError, 0);
  return false;
}

// The fixed part of a point written with its class id: id, 26 bytes, supplement length.
constexpr int64_t kTaluMesspunktMinSize = 2 + 26 + 4;

QString IndexName(int index) {
  switch (index) {
    case mpiFZ:
      return QStringLiteral("mpiFZ");
    case mpiAA:
      return QStringLiteral("mpiAA");
    default:
      return QString::number(index);
  }
}

}  // namespace

// ---------------------------------------------------------------- stored form

void tMPListe::Store(tTVStream& s) const {
  tCollection::Store(s);
  s.WriteU32(Reserve32);
  s.WriteU16(Reserve16);
}

void tMPListe::Load(tTVStream& s) {
  tCollection::Load(s);
  // Slots left empty by a failed item read are removed.
  DropEmptySlots();
  // The reserve fields are read only when 6 bytes remain; otherwise they keep their values and the
  // read error is set.
  if (!Available(s, 6)) return;
  Reserve32 = s.ReadU32();
  Reserve16 = s.ReadU16();
}

void tMPListe::DropEmptySlots() {
  for (int i = Count() - 1; i >= 0; --i)
    if (!At(i)) AtDelete(i);
}

std::unique_ptr<tStreamable> tMPListe::GetItem(tTVStream& s) {
  if (!Available(s, 2)) return nullptr;
  const uint16_t nummer = s.ReadU16();
  if (s.GetStatus() != 0) return nullptr;
  // The number word is only peeked at and the stream is rewound 2 bytes, because the point's own
  // Load reads it again.
  s.Seek(-2, 1);
  std::unique_ptr<tMesspunkt> p;
  if (nummer & kMPBitAkBzm)
    p = std::make_unique<tAkBzmMesspunkt>(kLoading);
  else
    p = std::make_unique<tMesspunkt>(kLoading);
  if (!Available(s, (nummer & kMPBitAkBzm) ? 16 : 8)) return nullptr;
  p->Load(s);
  if (s.GetStatus() != 0) return nullptr;
  return p;
}

void tMPListe::PutItem(tTVStream& s, const tStreamable* item) const {
  // Plain points are written without a class id, matching GetItem.
  if (item) item->Store(s);
}

std::unique_ptr<tStreamable> tTaluMPListe::GetItem(tTVStream& s) {
  // Fewer than 32 bytes (class id, 26 fixed bytes, supplement length) cannot hold a full point, so
  // reading stops there.
  if (!Available(s, kTaluMesspunktMinSize)) return nullptr;
  std::unique_ptr<tStreamable> o = s.Get();
  if (s.GetStatus() != 0) return nullptr;
  // An object from the registry that is not a measuring point is refused with a read error.
  if (!dynamic_cast<tMesspunkt*>(o.get())) {
    s.SetError(streamstatus::ReadError, 0);
    return nullptr;
  }
  return o;
}

void tTaluMPListe::PutItem(tTVStream& s, const tStreamable* item) const { s.Put(item); }

std::unique_ptr<tTaluMPListe> tTaluMPListe::CreateFrom(const tMPListe& source) {
  auto list = std::make_unique<tTaluMPListe>(source.Limit(), source.Delta());
  list->Reserve32 = source.Reserve32;
  list->Reserve16 = source.Reserve16;
  // Positions are 1-based; each source point becomes a full point, so the new list can be written
  // with class ids.
  for (int i = 1; i <= source.Count(); ++i)
    list->Insert(tTaluMesspunkt::CreateFrom(source.GetMesspunkt(i), nullptr));
  return list;
}

// ---------------------------------------------------------------- order

const void* tMPListe::KeyOf(const tStreamable* item) const {
  const auto* p = static_cast<const tMesspunkt*>(item);
  if (!p) return nullptr;
  // Keys point into the item, at Nummer under the AA index and at FZ under the FZ index; compare
  // reads them by the same index.
  return Index == mpiAA ? static_cast<const void*>(&p->Nummer) : static_cast<const void*>(&p->FZ);
}

int tMPListe::compare(const void* const& k1, const void* const& k2) const {
  if (Index == mpiAA) {
    // Bits 14 and 15 are masked, so 0x8005 and 0x0005 compare equal; a null key counts as 0.
    const uint16_t a = k1 ? (*static_cast<const uint16_t*>(k1) & kMPAANrMask) : 0;
    const uint16_t b = k2 ? (*static_cast<const uint16_t*>(k2) & kMPAANrMask) : 0;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  const int32_t a = k1 ? *static_cast<const int32_t*>(k1) : 0;
  const int32_t b = k2 ? *static_cast<const int32_t*>(k2) : 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool tMPListe::search(const void* const& key, int& index) const {
  // On a miss, index is the insertion slot. Example: FZ keys 10, 20, 30 searched for 25 end with
  // lo 2, so index 2 and false. With equal keys any matching slot may be found.
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = compare(KeyOf(At(mid)), key);
    if (c < 0) {
      lo = mid + 1;
    } else if (c > 0) {
      hi = mid - 1;
    } else {
      index = mid;
      return true;
    }
  }
  index = lo;
  return false;
}

void tMPListe::SetIndex(tMPIndex index) {
  // Choosing the current index again does not re-sort.
  if (index == Index) return;
  switch (index) {
    case mpiFZ:
      SetIndexFZ();
      return;
    case mpiAA:
      SetIndexAA();
      return;
  }
  throw EDevException::CreateFmt(QStringLiteral("Ungültiger Meßpunktlistenindex \"%S\"."),
                                 {IndexName(static_cast<int>(index))},
                                 QStringLiteral("tMPListe.SetIndex"));
}

void tMPListe::SetIndexFZ() {
  Index = mpiFZ;
  Sort();
}

void tMPListe::SetIndexAA() {
  // EZ are saved while the points still stand in FZ order; after sorting by AA number,
  // neighbouring FZ no longer give single times.
  if (Index == mpiFZ) SaveEZ();
  Index = mpiAA;
  Sort();
}

// ---------------------------------------------------------------- points and single times

tMesspunkt* tMPListe::GetMesspunkt(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  return static_cast<tMesspunkt*>(At(i - 1));
}

int32_t tMPListe::GetEZ(int i) const {
  const tMesspunkt* p = GetMesspunkt(i);
  if (!p) return 0;
  if (i == 1) return p->FZ;
  // Example: FZ 120 then 300 give EZ 180.
  return Sub32(p->FZ, GetMesspunkt(i - 1)->FZ);
}

int32_t tMPListe::GetLetzteFZ() const {
  const tMesspunkt* p = GetLetzterMesspunkt();
  return p ? p->FZ : 0;
}

int32_t tMPListe::GetSummeEZ(bool mitHandeingabe) const {
  int32_t sum = 0;
  for (int i = 1; i <= Count(); ++i) {
    // Only full points answer GetHandeingabeKennung, so with mitHandeingabe false the list must
    // hold tTaluMesspunkt points.
    if (!mitHandeingabe && GetMesspunkt(i)->GetHandeingabeKennung() == kHandeingabe) continue;
    sum = Add32(sum, GetEZ(i));
  }
  return sum;
}

template <class Visit>
void tMPListe::WalkChain(int i, Visit visit) const {
  // The walk only moves forward: a link not greater than the current position, such as 0, ends it,
  // so cycles stop. Example: point 2 links to 5 and 5 links to 3, so the walk visits 2 and 5.
  while (i > 0 && i <= Count()) {
    const tMesspunkt* p = GetMesspunkt(i);
    visit(i, *p);
    const int link = p->GetVerkettung();
    if (i < link)
      i = link;
    else
      break;
  }
}

int32_t tMPListe::GetEZKette(int i) const {
  int32_t sum = 0;
  WalkChain(i, [&](int pos, const tMesspunkt&) { sum = Add32(sum, GetEZ(pos)); });
  return sum;
}

float tMPListe::GetLGKette(int i, uint8_t klasse) const {
  float r = 0, t = 0, w = 0;
  WalkChain(i, [&](int pos, const tMesspunkt& p) {
    const uint8_t e = p.GetEffektivLG(klasse);
    // Points with effective rating 0 are left out. Example: EZ 100 at 110 and EZ 300 at 90 give w
    // 380 and t 400, so the result is 95. With no positive time, the last rating seen (or 0) is
    // returned.
    if (e == 0) return;
    const long double ez = GetEZ(pos);
    r = e;
    t = static_cast<float>(t + ez);
    w = static_cast<float>(w + ez * e / 100.0L);
  });
  if (t > 0) return static_cast<float>(static_cast<long double>(w) / t * 100.0L);
  return r;
}

bool tMPListe::IsLGGesetztKette(int i) const {
  bool set = false;
  WalkChain(i, [&](int, const tMesspunkt& p) { set = set || p.IsLGGesetzt(); });
  return set;
}

float tMPListe::GetBZMKette(int i) const {
  float v = 0;
  WalkChain(i, [&](int, const tMesspunkt& p) {
    // The last nonzero BZM along the chain wins.
    if (p.GetBZM() != 0.0f) v = p.GetBZM();
  });
  return v;
}

float tMPListe::GetAKKette(int i) const {
  float v = 0;
  WalkChain(i, [&](int, const tMesspunkt& p) {
    if (p.GetAK() != 0.0f) v = p.GetAK();
  });
  return v;
}

// ---------------------------------------------------------------- changes

void tMPListe::SetVerkettung(int i, int16_t link, uint8_t mark, uint16_t ak, float bzm) {
  tMesspunkt* p = GetMesspunkt(i);
  if (!p) return;
  // Plain points have no chain link, so the point is replaced in its slot by an AK/BZM point;
  // AK/BZM and full points ignore ak and bzm.
  if (!dynamic_cast<tAkBzmMesspunkt*>(p)) {
    auto full = std::make_unique<tAkBzmMesspunkt>(p->GetAANr(), p->FZ, p->LG, p->Flags,
                                                  static_cast<float>(ak), bzm);
    // The flag byte as it was, also the own-rating bit (the constructor derives it from LG).
    full->Flags = p->Flags;
    p = full.get();
    AtPut(i - 1, std::move(full));  // the old point is freed here
  }
  p->SetVerkettung(link);
  p->SetUBKennung(mark);
}

void tMPListe::SetStandardLG(uint8_t lg) {
  for (int i = 1; i <= Count(); ++i) {
    tMesspunkt* p = GetMesspunkt(i);
    if (!p->IsLGGesetzt()) p->LG = lg;
  }
}

void tMPListe::DeleteMesspunkt(int i) {
  if (i < 1 || i > Count()) return;
  // Links at or after i drop by one, so later targets stay the same points; a link to the removed
  // point now names the point before it.
  AtFree(i - 1);
  for (int n = 1; n <= Count(); ++n) {
    tMesspunkt* p = GetMesspunkt(n);
    const int16_t link = p->GetVerkettung();
    if (link >= i) p->SetVerkettung(static_cast<int16_t>(link - 1));
  }
}

void tMPListe::RemoveNullzeiten() {
  // The loop runs backwards, so a deletion only shifts points already checked; their changed EZ is
  // not checked again.
  for (int i = Count(); i >= 1; --i)
    if (GetEZ(i) == 0) DeleteMesspunkt(i);
}

void tMPListe::SaveEZ() {
  for (int i = 1; i <= Count(); ++i)
    if (auto* p = dynamic_cast<tTaluMesspunkt*>(GetMesspunkt(i))) p->SavedEZ = GetEZ(i);
}

void tMPListe::RecalcFZ(bool removeZero) {
  // All EZ are collected before any FZ is overwritten, since GetEZ reads them. Example: EZ 50, 0,
  // 70 give FZ 50, 50, 120, and removeZero then drops the second point.
  std::vector<int32_t> ez(static_cast<size_t>(Count()));
  for (int i = 1; i <= Count(); ++i) {
    const auto* p = dynamic_cast<const tTaluMesspunkt*>(GetMesspunkt(i));
    ez[i - 1] = p ? p->SavedEZ : GetEZ(i);
  }
  int32_t fz = 0;
  for (int i = 1; i <= Count(); ++i) {
    fz = i == 1 ? ez[0] : Add32(fz, ez[i - 1]);
    GetMesspunkt(i)->FZ = fz;
  }
  if (removeZero) RemoveNullzeiten();
}

int tMPListe::GetAnzahlHandeingabeEnde() {
  if (Count() == 0) return 0;
  // Counting needs FZ order; the caller's index is restored even when an exception leaves.
  const tMPIndex old = Index;
  int n = 0;
  try {
    SetIndex(mpiFZ);
    // A leading hand entry counts the whole list; otherwise only the trailing run counts, so kinds
    // 0, 8, 0, 8, 8 give 2.
    if (GetMesspunkt(1)->GetHandeingabeKennung() == kHandeingabe) {
      n = Count();
    } else {
      for (int i = Count(); i >= 1 && GetMesspunkt(i)->GetHandeingabeKennung() == kHandeingabe; --i)
        ++n;
    }
  } catch (...) {
    SetIndex(old);
    throw;
  }
  SetIndex(old);
  return n;
}
