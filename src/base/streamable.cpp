/*
 * Default behaviour of tStreamable and the one process-wide class dictionary pointer it reads.
 * SetClassDictionaryAccess stores that pointer; GetClassInfo throws until it is set, and
 * SetDefaultValues returns early without it. Clone copies an object by sending it through a memory
 * stream with Put and Get, so it needs the class's Store and Load and an id that GetClassID
 * provides and the stream can resolve. ClassName derives a name from the runtime type.
 */
#include "base/streamable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "base/classinfo.h"
#include "base/exceptions.h"

namespace {
tClassDictionaryAccess* gDictionary = nullptr;
}

void SetClassDictionaryAccess(tClassDictionaryAccess* access) { gDictionary = access; }
tClassDictionaryAccess* ClassDictionaryAccess() { return gDictionary; }

tStreamable::~tStreamable() = default;

void tStreamable::AfterConstruction() {
  // An object being built by a stream reader (Loading set) keeps what Load reads instead of taking
  // defaults.
  if (!Loading) SetDefaultValues();
}

void tStreamable::SetModified(bool value) {
  // Only sets the flag; passing false does nothing, and only ClearModified resets it.
  if (value) Modified = 1;
}

bool tStreamable::IsModified() const { return Modified != 0; }

uint16_t tStreamable::GetClassID() const {
  // The base has no id, so putting an object whose class does not override this throws here.
  throw Exception(
      QStringLiteral("Für die Klasse %1 wurde keine ClassID definiert.").arg(ClassName()));
}

uint16_t tStreamable::GetClassInfoID() const { return GetClassID(); }

void tStreamable::Store(tTVStream&) const {}
void tStreamable::Load(tTVStream&) {}

int16_t tStreamable::SearchText(const QString&, bool) {
  // Without class information there are no value fields to search.
  return -1;
}

std::unique_ptr<tStreamable> tStreamable::Clone() const {
  tTVMemoryStream s(4096);
  // Strings are copied byte for byte, with no DOS code page step on the way out or back.
  s.ConvertOem = false;
  s.Put(this);
  // Get reads from the current position, so the stream must be rewound after Put.
  s.SetPosition(0);
  return s.Get();
}

bool tStreamable::IsUserClass() const { return false; }

tClassInfo* tStreamable::GetClassInfo() const {
  if (!gDictionary)
    throw Exception(QStringLiteral("Das Klassenverzeichnis wurde nicht initialisiert."));
  return gDictionary->FindClassInfo(GetClassInfoID());
}

QString tStreamable::GetClassCaption() const { return {}; }

std::unique_ptr<tClassInfo> tStreamable::CreateClassInfo() const { return nullptr; }

void tStreamable::SetDefaultValues() {
  if (!gDictionary || GetClassCaption().isEmpty()) return;
}

void tStreamable::CheckFieldData(tFieldPath*, tDataValue*, int) {}

bool tStreamable::TransferFieldData(tFieldPath*, tDataValue*, bool, int) { return false; }

void tStreamable::UpdateLinkFields(tFieldPath*) {}

void tStreamable::ClearModified() { Modified = 0; }

QString tStreamable::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // Falls back to the mangled name when demangling fails.
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  std::free(demangled);
  // Keeps only the part after the last colon, so "ns::tFoo" becomes "tFoo".
  const qsizetype colon = name.lastIndexOf(u':');
  if (colon >= 0) name = name.mid(colon + 1);
  return name;
}
