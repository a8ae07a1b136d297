#pragma once
// Helpers of the study-model tests: class registration and the language file, the access
// point filled without the master-data application object, and byte helpers.
#include <QByteArray>
#include <QString>

#include "base/stream/tvstream.h"
#include "masterdata/einstkalk.h"
#include "masterdata/zaliste.h"
#include "study/studyaccess.h"

namespace studysupport {

// Registers the stored classes of base, frame, master data and the study model once for the
// whole test program and loads the shipped German language file.
void PrepareOnce();

// The access point with its own time-kind list (the default kinds), calculation settings
// and rating switch; installed while it lives.
class TestAccess : public tStudyAccess {
 public:
  TestAccess();
  ~TestAccess() override;
  TestAccess(const TestAccess&) = delete;
  TestAccess& operator=(const TestAccess&) = delete;

  tZAListe* GetZeitarten() const override { return zeitarten; }
  const tEinstKalk* GetEinstKalk() const override { return &einstKalk; }
  bool GetLGWirktAufTw() const override { return lgWirktAufTw; }

  tZAListe ownList{true};
  tZAListe* zeitarten = &ownList;
  tEinstKalk einstKalk;
  bool lgWirktAufTw = false;
};

// The bytes of a Store call (no class id) and of a Put call (class id first).
template <class T>
QByteArray StoreBytes(const T& obj) {
  tTVMemoryStream s;
  obj.Store(s);
  return s.Data();
}
template <class T>
QByteArray PutBytes(const T& obj) {
  tTVMemoryStream s;
  s.Put(&obj);
  return s.Data();
}

// Little-endian pieces for writing expected layouts.
QByteArray u8(int v);
QByteArray u16(int v);
QByteArray u32(int64_t v);
QByteArray f32(float v);

}  // namespace studysupport
