/*
 * Keeps the database connection of a user data class as part of its class information. The
 * settings subclass adds a table name after a presence byte. The class info writes the base class
 * information and then the settings as a streamed object. Two older stored forms are read by
 * dedicated readers that rebuild the settings with bracket name quotes and double-quote literals,
 * and all four class IDs are registered with the stream registry.
 */
#include "dataengine/dbuserclassinfo.h"

#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

// ------------------------------------------------------------------ tDBUserClassInfoSettings

void tDBUserClassInfoSettings::Store(tTVStream& s) const {
  tDBSettings::Store(s);
  // Store always writes the presence byte 1, so a table name always follows; Load also accepts 0
  // and then clears the name.
  s.WriteU8(1);
  s.WriteLongStr(TableName);
}

void tDBUserClassInfoSettings::Load(tTVStream& s) {
  tDBSettings::Load(s);
  if (s.ReadU8() != 0)
    TableName = s.ReadLongStr();
  else
    TableName.clear();
}

std::unique_ptr<tStreamable> tDBUserClassInfoSettings::Clone() const {
  auto copy = std::make_unique<tDBUserClassInfoSettings>(kLoading);
  copy->Assign(this);
  return copy;
}

void tDBUserClassInfoSettings::Assign(const tDBSettings* source) {
  tDBSettings::Assign(source);
  // The table name is copied only from another tDBUserClassInfoSettings; a plain tDBSettings
  // source leaves it unchanged.
  if (auto* s = dynamic_cast<const tDBUserClassInfoSettings*>(source)) TableName = s->TableName;
}

// ------------------------------------------------------------------ tDBUserClassInfo

tDBUserClassInfo::tDBUserClassInfo(uint16_t classID, const QString& name)
    : tUserClassInfo(classID, name, true), Settings(std::make_unique<tDBUserClassInfoSettings>()) {}

// The loading constructor leaves Settings null until Load or one of the old readers fills it.
tDBUserClassInfo::tDBUserClassInfo(LoadingTag t) : tUserClassInfo(t) {}

tDBUserClassInfo::~tDBUserClassInfo() = default;

void tDBUserClassInfo::Store(tTVStream& s) const {
  tClassInfo::Store(s);
  // The settings go in as a whole streamable object, so Load gets them back through their class
  // ID.
  s.Put(Settings.get());
}

void tDBUserClassInfo::Load(tTVStream& s) {
  tClassInfo::Load(s);
  // Nil when the stream held no settings object (or one of another class).
  Settings = s.GetAs<tDBUserClassInfoSettings>();
}

// The old forms store no quoting, so brackets around names and double quotes around literals are
// assumed, with the other settings at their defaults.
void tDBUserClassInfo::MakeOldSettings() {
  Settings = std::make_unique<tDBUserClassInfoSettings>();
  Settings->NameStartChars = QStringLiteral("[");
  Settings->NameEndChars = QStringLiteral("]");
  Settings->LiteralStartChars = QStringLiteral("\"");
  Settings->LiteralEndChars = QStringLiteral("\"");
}

// The 27041 form holds an option byte, the connection string and the table name after the class
// information, read as short strings.
void tDBUserClassInfo::LoadOld27041(tTVStream& s) {
  tClassInfo::Load(s);
  MakeOldSettings();
  Settings->OptionByte = s.ReadU8();
  Settings->ConnectionString = s.ReadStr();
  Settings->TableName = s.ReadStr();
}

void tDBUserClassInfo::LoadOld27037(tTVStream& s) {
  tClassInfo::Load(s);
  MakeOldSettings();
  (void)s.ReadStr();
  Settings->TableName = s.ReadStr();
}

std::unique_ptr<tStreamable> tDBUserClassInfo::Clone() const {
  auto copy = std::make_unique<tDBUserClassInfo>(kLoading);
  CopyInto(*copy);
  return copy;
}

namespace {

// One factory per old reader. A null stream yields an unloaded object whose Settings stay null.
template <void (tDBUserClassInfo::*Reader)(tTVStream&)>
std::unique_ptr<tStreamable> CreateOldDBUserClassInfo(tTVStream* s) {
  auto obj = std::make_unique<tDBUserClassInfo>(kLoading);
  if (s) (obj.get()->*Reader)(*s);
  return obj;
}

}  // namespace

void RegisterDBUserClassInfoClasses() {
  RegisterStreamClass({kDBUserClassInfoOld1ClassID,
                       &CreateOldDBUserClassInfo<&tDBUserClassInfo::LoadOld27037>});
  RegisterStreamClass({kDBUserClassInfoOld2ClassID,
                       &CreateOldDBUserClassInfo<&tDBUserClassInfo::LoadOld27041>});
  RegisterStreamClass({kDBUserClassInfoSettingsClassID, &CreateFromStream<tDBUserClassInfoSettings>});
  RegisterStreamClass({kDBUserClassInfoClassID, &CreateFromStream<tDBUserClassInfo>});
}
