/*
 * Default behaviour for every stored class. The modified flag can only be set by SetModified and
 * reset by ClearModified. A class without its own id throws when asked for one. Clone makes a deep
 * copy by writing the object with Put into a memory stream and reading it back with Get.
 */
#include "base/stream/streamable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

tStreamable::~tStreamable() = default;

void tStreamable::AfterConstruction() {
  if (!Loading) SetDefaultValues();
}

void tStreamable::SetModified(bool value) {
  // SetModified(false) changes nothing; only ClearModified resets the flag.
  if (value) Modified = 1;
}

bool tStreamable::IsModified() const { return Modified != 0; }

uint16_t tStreamable::GetClassID() const {
  // Put, Clone and PutNamed all ask for the id, so any class that is stored must override this or
  // those calls throw.
  throw Exception(
      QStringLiteral("Für die Klasse %1 wurde keine ClassID definiert.").arg(ClassName()));
}

uint16_t tStreamable::GetClassInfoID() const { return GetClassID(); }

void tStreamable::Store(tTVStream&) const {}
void tStreamable::Load(tTVStream&) {}

std::unique_ptr<tStreamable> tStreamable::Clone() const {
  tTVMemoryStream s(4096);
  // With conversion off, short strings go out and come back as Windows bytes, so the copy holds
  // the same text.
  s.ConvertOem = false;
  s.Put(this);
  s.SetPosition(0);
  // Get looks the id up in the registry and runs that class's loading constructor and Load; for an
  // unregistered class it sets UnregisteredClass and Clone returns nullptr.
  return s.Get();
}

bool tStreamable::IsUserClass() const { return false; }

QString tStreamable::GetClassCaption() const { return {}; }

void tStreamable::CheckFieldData(tFieldPath*, tDataValue*, int) {}

void tStreamable::ClearModified() { Modified = 0; }

QString tStreamable::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  std::free(demangled);
  const qsizetype colon = name.lastIndexOf(u':');
  // Everything up to the last colon is dropped, so a demangled "ns::tFoo" becomes "tFoo".
  if (colon >= 0) name = name.mid(colon + 1);
  return name;
}
