// libFuzzer target for the loader of user data: random bytes are read as the stored form of
// a user-class object whose class info declares user fields of every kind, and whatever
// loaded is stored again, searched and read field by field.
#include <cstddef>
#include <cstdint>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/registerclasses.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/installhooks.h"
#include "dataengine/registerclasses.h"
#include "dataengine/userdata.h"
#include "media/registerclasses.h"

namespace {

constexpr uint16_t kFuzzClass = 40100;

class tFuzzUser : public tUserClass {
 public:
  explicit tFuzzUser(LoadingTag t) : tUserClass(t) {}
  uint16_t GetClassID() const override { return kFuzzClass; }
};

class tFuzzDictionary : public tClassDictionaryAccess {
 public:
  tFuzzDictionary() : info(kFuzzClass, QStringLiteral("Fuzz"), false) {
    uint16_t nr = 1;
    for (tDataType t : {dtInt32, dtDouble, dtExtended, dtPChar, dtMediaItems, dtBoolean,
                        dtUhrzeit, dtDatum, dtZeit8, dtZeit10, dtFliesstext}) {
      auto f = MakeStreamable<tClassField>(kFuzzClass, nr, QStringLiteral("F%1").arg(nr), t, 0,
                                           false);
      ++nr;
      f->SetUserField(true);
      info.AddField(std::move(f));
    }
  }
  tClassInfo* FindClassInfo(uint16_t id) override { return id == kFuzzClass ? &info : nullptr; }
  tClassInfo info;
};

bool Init() {
  RegisterBaseClasses();
  RegisterMediaClasses();
  RegisterDataengineClasses();
  RegisterStreamClass({kFuzzClass, &CreateFromStream<tFuzzUser>});
  InstallDataengineHooks();
  static tFuzzDictionary dictionary;
  SetClassDictionaryAccess(&dictionary);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Init();
  (void)ready;
  tTVMemoryStream in;
  in.SetData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  try {
    tFuzzUser user(kLoading);
    user.Load(in);
    tTVMemoryStream out;
    user.Store(out);
    user.SearchText(QStringLiteral("x"), true);
    for (int i = 0; i < user.UserData().Count(); ++i) {
      tUserDataField* f = user.UserData().FieldAt(i);
      tDataValue reader(dtDouble);
      auto path = MakeStreamable<tFieldPath>(kFuzzClass);
      path->AddField(f->FieldID, false, true, -1);
      user.TransferFieldData(path.get(), &reader, false, 0);
    }
  } catch (const Exception&) {
    // Guard failures of damaged data are reported as exceptions; that is the expected end.
  }
  return 0;
}
