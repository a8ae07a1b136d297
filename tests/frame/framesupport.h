#pragma once
// Helpers of the frame tests.
#include <QByteArray>

#include "base/stream/tvstream.h"

namespace framesupport {

// Registers the stored classes of base and frame once for the whole test program.
void RegisterClassesOnce();

// The bytes an object writes with Put (class id first) on a converting memory stream.
template <class T>
QByteArray PutBytes(const T& obj) {
  tTVMemoryStream s;
  s.Put(&obj);
  return s.Data();
}

// The bytes written by a Store call (no class id).
template <class T>
QByteArray StoreBytes(const T& obj) {
  tTVMemoryStream s;
  obj.Store(s);
  return s.Data();
}

}  // namespace framesupport
