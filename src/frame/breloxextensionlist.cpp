#include "frame/breloxextensionlist.h"

#include <QFileInfo>

#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/stream/objectfile.h"

namespace {

std::unique_ptr<tBreloxExtensionList>& registry() {
  static std::unique_ptr<tBreloxExtensionList> list;
  return list;
}

// The file of the folder could not be read (damaged: cut, zeros after its content, another
// kind): the session works with the built-ins, and the file is left as it is at shutdown, never
// replaced by a shorter list.
bool& damagedFileKept() {
  static bool kept = false;
  return kept;
}

struct BuiltIn {
  const char* extension;
  uint8_t kind;
};

constexpr BuiltIn kBuiltIns[] = {
    {"*", 0},   {"APL", 1}, {"VPL", 1}, {"GZS", 3},  {"GDA", 3},  {"KWS", 5},  {"NVO", 6},  {"BDP", 7},
    {"SAV", 8}, {"MMS", 9}, {"MDA", 10}, {"MMD", 11}, {"MPR", 12}, {"MDD", 13}, {"MRD", 14}, {"TKT", 15},
};

QString fileIn(const QString& directory) {
  QString dir = directory;
  AddTrailingBackslash(dir);
  return FindFileAnyCase(dir + QLatin1String(kBreloxExtFileName));
}

// The list of the file, or nullptr when it cannot be read completely (a missing file, a
// read error, or items that are no file kinds).
std::unique_ptr<tBreloxExtensionList> readFile(const QString& fileName) {
  // The file holds the list's fields without a class id.
  tObjectFileLayout layout;
  layout.WholeFile = true;
  layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> {
    auto list = std::make_unique<tBreloxExtensionList>(kLoading);
    list->Load(s);
    return list;
  };
  tObjectFileResult r = LoadObjectFile(fileName, layout, [](const tStreamable& o) {
    const auto* list = dynamic_cast<const tBreloxExtensionList*>(&o);
    if (!list) return false;
    for (int i = 0; i < list->Count(); ++i)
      if (!list->ExtensionAt(i)) return false;
    return true;
  });
  return TakeRoot<tBreloxExtensionList>(r);
}

}  // namespace

tBreloxExtensionList::tBreloxExtensionList() : tCollection(10, 5) {
  for (const BuiltIn& b : kBuiltIns)
    Insert(MakeStreamable<tBreloxExtension>(b.kind, QString::fromLatin1(b.extension)));
}

std::unique_ptr<tStreamable> tBreloxExtensionList::GetItem(tTVStream& s) {
  if (s.GetStatus() != 0) return nullptr;
  const uint16_t id = s.ReadU16();
  if (s.GetStatus() != 0 || id == 0) return nullptr;
  if (id != kBreloxExtensionClassID) {
    s.SetError(streamstatus::UnregisteredClass, id);
    return nullptr;
  }
  return s.GetObjectByID(id);
}

tBreloxExtension* tBreloxExtensionList::ExtensionAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return AtAs<tBreloxExtension>(index);
}

tBreloxExtension* tBreloxExtensionList::FindExtension(const QString& extension) const {
  const QString key = UpperCaseGerman(extension);
  for (int i = 0; i < Count(); ++i) {
    tBreloxExtension* e = ExtensionAt(i);
    if (e && UpperCaseGerman(e->Extension) == key) return e;
  }
  return nullptr;
}

int32_t tBreloxExtensionList::GetGroup(const QString& extension, int32_t& group) const {
  const tBreloxExtension* e = FindExtension(extension);
  group = e ? GetKindGroup(e->Kind) : 0;
  return group;
}

int32_t tBreloxExtensionList::GetGroup(const QString& extension) const {
  int32_t group = 0;
  return GetGroup(extension, group);
}

tBreloxExtensionList* BreloxExtList() { return registry().get(); }

void LoadBreloxExtList(const QString& directory) {
  auto& reg = registry();
  reg.reset();
  damagedFileKept() = false;
  if (DirectoryExistsEx(directory)) {
    try {
      reg = readFile(fileIn(directory));
    } catch (const std::exception&) {
      reg.reset();
    }
    damagedFileKept() = !reg && QFileInfo(fileIn(directory)).isFile() && QFileInfo(fileIn(directory)).size() > 0;
  }
  if (!reg) reg = MakeStreamable<tBreloxExtensionList>();
}

void StoreBreloxExtList(const QString& directory) {
  auto& reg = registry();
  if (!reg) return;
  try {
    if (DirectoryExistsEx(directory) && !(damagedFileKept() && QFileInfo(fileIn(directory)).isFile())) {
      const tBreloxExtensionList& list = *reg;
      SaveStreamFile(fileIn(directory), [&list](tTVStream& s) { list.Store(s); });
    }
  } catch (const std::exception&) {
  }
  reg.reset();
}
