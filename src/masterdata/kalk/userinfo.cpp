/*
 * Streams and exposes who last touched an object and when: a name, a date and a time. Two
 * extensions add to that: PPS data (an identification byte and a transfer count) and a release
 * flag. Each subclass stores and loads its base's fields first and then appends its own. It also
 * extends the base's field catalogue with its own class ID. In field transfer, each class handles
 * only IDs of its own class and hands every other ID down to its base.
 */
#include "masterdata/kalk/userinfo.h"

#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/stringroutines.h"
#include "dataengine/objectdb/dbobject.h"

namespace {

void WriteDatum(tTVStream& s, const tDatumRec& d) { s.Write(&d, 4); }
void WriteZeit(tTVStream& s, const tUhrzeitRec& t) { s.Write(&t, 4); }
void ReadDatum(tTVStream& s, tDatumRec& d) {
  d = {};
  // The record is cleared first, so a short read leaves zeros. ReadError is set only if the stream
  // was fine before and after a read that returned fewer than 4 bytes, which keeps an earlier
  // error code intact.
  if (s.GetStatus() == 0 && s.Read(&d, 4) != 4 && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
}
void ReadZeit(tTVStream& s, tUhrzeitRec& t) {
  t = {};
  if (s.GetStatus() == 0 && s.Read(&t, 4) != 4 && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
}

void AddField(tClassInfo& ci, uint16_t cls, uint16_t nr, const char* caption, tDataType type, uint16_t len = 0) {
  ci.AddField(MakeStreamable<tClassField>(cls, nr, QString::fromUtf8(caption), type, len, true));
}

}  // namespace

void tUserInfo::Store(tTVStream& s) const {
  s.WriteStr(Name);
  WriteDatum(s, Datum);
  WriteZeit(s, Zeit);
}

void tUserInfo::Load(tTVStream& s) {
  Name = s.ReadStr();
  ReadDatum(s, Datum);
  ReadZeit(s, Zeit);
}

std::unique_ptr<tClassInfo> tUserInfo::CreateClassInfo() const {
  auto ci = tStreamable::CreateClassInfo();
  if (!ci) return ci;
  AddField(*ci, kUserInfoClassID, 1, "Name", dtPShortString, 255);
  AddField(*ci, kUserInfoClassID, 2, "Datum", dtDatum);
  AddField(*ci, kUserInfoClassID, 3, "Uhrzeit", dtUhrzeit);
  return ci;
}

bool tUserInfo::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  // A null path gives ID 0, and both that and a missing value fall through to the base class.
  if (FieldIDClass(id) != kUserInfoClassID || !value)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  // The fields are read-only: they only go to the value.
  switch (FieldIDNr(id)) {
    case 1: {
      QString n = Name;
      value->TransferData(&n, false);
      return false;
    }
    case 2: {
      tDatumRec d = Datum;
      value->TransferData(&d, false);
      return false;
    }
    case 3: {
      tUhrzeitRec t = Zeit;
      value->TransferData(&t, false);
      return false;
    }
    default: return false;
  }
}

// A null Other is never equal.
bool tUserInfo::IsEqual(const tUserInfo* Other) const {
  return Other && Name == Other->Name && Zeit == Other->Zeit && Datum == Other->Datum;
}

// Only an actual change marks the object modified, and the time is left untouched.
void tUserInfo::SetName(const QString& S) {
  if (S == Name) return;
  Name = S;
  SetModified(true);
}

void tUserInfo::SetDatum(const tDatumRec& D) {
  if (D == Datum) return;
  Datum = D;
  SetModified(true);
}

// Stamp fills name, date and time from the current user and clock but does not mark the object
// modified; callers such as SetFreigabe do that.
void tUserInfo::Stamp() {
  Name = dbimage::CurrentUserName();
  GetCurrentDatumRec(Datum);
  GetCurrentUhrzeitRec(Zeit);
}

// The stored form is tUserInfo's, then Kennung as one byte, then the transfer count as a 32-bit
// integer.
void tPPSInfo::Store(tTVStream& s) const {
  tUserInfo::Store(s);
  s.WriteU8(Kennung);
  s.WriteI32(PPSUebertragungen);
}

void tPPSInfo::Load(tTVStream& s) {
  tUserInfo::Load(s);
  Kennung = s.ReadU8();
  PPSUebertragungen = s.ReadI32();
}

std::unique_ptr<tClassInfo> tPPSInfo::CreateClassInfo() const {
  auto ci = tUserInfo::CreateClassInfo();
  if (!ci) return ci;
  AddField(*ci, kPPSInfoClassID, 1, "PPS geändert", dtBoolean);
  AddField(*ci, kPPSInfoClassID, 2, "PPS Übertragungen", dtInt32);
  return ci;
}

bool tPPSInfo::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  if (FieldIDClass(id) != kPPSInfoClassID || !value) return tUserInfo::TransferFieldData(path, value, toObject, level);
  switch (FieldIDNr(id)) {
    case 1: {
      // Field 1 is computed from the container's change stamp, not from Kennung, and is never
      // written back.
      uint8_t b = IsGeaendert() ? 1 : 0;
      value->TransferData(&b, false);
      return false;
    }
    // Only the transfer count can be written from the value into the object.
    case 2: return value->TransferData(&PPSUebertragungen, toObject);
    default: return false;
  }
}

// True when either the date or the time of the container's change stamp differs from the stamped
// Datum or Zeit. Without a container it is false.
bool tPPSInfo::IsGeaendert() const {
  if (!Container) return false;
  return !(dbimage::StampDatum(Container->ChangeStamp()) == Datum) ||
         !(dbimage::StampUhrzeit(Container->ChangeStamp()) == Zeit);
}

void tFreigabeInfo::Store(tTVStream& s) const {
  tUserInfo::Store(s);
  s.WriteU8(Freigabe);
}

void tFreigabeInfo::Load(tTVStream& s) {
  tUserInfo::Load(s);
  Freigabe = s.ReadU8();
}

std::unique_ptr<tClassInfo> tFreigabeInfo::CreateClassInfo() const {
  auto ci = tUserInfo::CreateClassInfo();
  if (!ci) return ci;
  AddField(*ci, kFreigabeInfoClassID, 1, "Freigabe", dtBoolean);
  return ci;
}

bool tFreigabeInfo::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  if (FieldIDClass(id) != kFreigabeInfoClassID || !value)
    return tUserInfo::TransferFieldData(path, value, toObject, level);
  if (FieldIDNr(id) != 1) return false;
  uint8_t b = Freigabe;
  value->TransferData(&b, false);
  return false;
}

bool tFreigabeInfo::IsEqual(const tUserInfo* Other) const {
  // Any other type, including a plain tUserInfo, compares unequal.
  const auto* o = dynamic_cast<const tFreigabeInfo*>(Other);
  return o && tUserInfo::IsEqual(o) && Freigabe == o->Freigabe;
}

void tFreigabeInfo::SetFreigabe(bool Flag) {
  // The flag is normalized to 0 or 1. A real change re-stamps user, date and time before marking
  // the object modified.
  const uint8_t f = Flag ? 1 : 0;
  if (f == Freigabe) return;
  Freigabe = f;
  Stamp();
  SetModified(true);
}

void RegisterUserInfoClasses() {
  RegisterStreamClass({kPPSInfoClassID, &CreateFromStream<tPPSInfo>});
  RegisterStreamClass({kUserInfoClassID, &CreateFromStream<tUserInfo>});
  RegisterStreamClass({kFreigabeInfoClassID, &CreateFromStream<tFreigabeInfo>});
}
