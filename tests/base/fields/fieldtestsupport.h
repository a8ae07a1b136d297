#pragma once
// A small object graph for the field-description tests, a class dictionary over its class
// information, a simple value-text conversion and a byte builder for stored layouts.
//
//   Auftrag (30000): 1 Nummer dtInt32, 2 Bezeichnung dtShortString, 3 Kunde -> Kunde,
//                    4 Positionen list of Position, 5 Erledigt dtBoolean,
//                    6 Prüfer read-only sub-object -> Kunde
//   Kunde (30001):   1 Name dtShortString, 2 Ort dtShortString
//   Position (30002): 1 Text dtShortString, 2 Menge dtExtended, 3 Auftrag (parent),
//                    4 Teile list of Teil
//   Teil (30003):    1 Wert dtInt32

#include <QString>
#include <memory>
#include <vector>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datalink.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/text/numbertexts.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/fields/valuetext.h"
#include "base/stream/tvstream.h"

namespace fieldtest {

inline constexpr uint16_t kAuftrag = 30000;
inline constexpr uint16_t kKunde = 30001;
inline constexpr uint16_t kPosition = 30002;
inline constexpr uint16_t kTeil = 30003;

inline uint32_t Fid(uint16_t cls, uint16_t nr) { return MakeFieldID(cls, nr); }

// Little-endian bytes as the stored layouts give them.
struct Bytes {
  QByteArray b;
  Bytes& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& str(const char* latin) {
    const QByteArray t(latin);
    u8(static_cast<int>(t.size()));
    b.append(t);
    return *this;
  }
  Bytes& raw(const QByteArray& r) { b.append(r); return *this; }
};

inline QByteArray Stored(const tStreamable* o) {
  tTVMemoryStream s;
  s.Put(o);
  return s.Data();
}

inline std::unique_ptr<tStreamable> Loaded(const QByteArray& bytes) {
  tTVMemoryStream s;
  s.SetData(bytes);
  return s.Get();
}

template <class T>
std::unique_ptr<T> LoadedAs(const QByteArray& bytes) {
  std::unique_ptr<tStreamable> o = Loaded(bytes);
  T* t = dynamic_cast<T*>(o.get());
  if (t) o.release();
  return std::unique_ptr<T>(t);
}

inline std::unique_ptr<tClassInfo> KundeInfo() {
  auto ci = std::make_unique<tClassInfo>(kKunde, QStringLiteral("Kunde"), false);
  ci->AddField(MakeStreamable<tClassField>(kKunde, 1, QStringLiteral("Name"), dtShortString, 30, false));
  ci->AddField(MakeStreamable<tClassField>(kKunde, 2, QStringLiteral("Ort"), dtShortString, 30, false));
  return ci;
}

inline std::unique_ptr<tClassInfo> AuftragInfo() {
  auto ci = std::make_unique<tClassInfo>(kAuftrag, QStringLiteral("Auftrag"), false);
  ci->AddField(MakeStreamable<tClassField>(kAuftrag, 1, QStringLiteral("Nummer"), dtInt32, 0, false));
  ci->AddField(MakeStreamable<tClassField>(kAuftrag, 2, QStringLiteral("Bezeichnung"), dtShortString, 40, false));
  ci->AddField(MakeStreamable<tClassClassField>(kAuftrag, 3, QStringLiteral("Kunde"), kKunde, false));
  ci->AddField(MakeStreamable<tListClassField>(kAuftrag, 4, QStringLiteral("Positionen"), kPosition, false));
  ci->AddField(MakeStreamable<tClassField>(kAuftrag, 5, QStringLiteral("Erledigt"), dtBoolean, 0, false));
  ci->AddField(MakeStreamable<tClassClassField>(kAuftrag, 6, QStringLiteral("Prüfer"), kKunde, true));
  return ci;
}

inline std::unique_ptr<tClassInfo> PositionInfo() {
  auto ci = std::make_unique<tClassInfo>(kPosition, QStringLiteral("Position"), false);
  ci->AddField(MakeStreamable<tClassField>(kPosition, 1, QStringLiteral("Text"), dtShortString, 0, false));
  ci->AddField(MakeStreamable<tClassField>(kPosition, 2, QStringLiteral("Menge"), dtExtended, 0, false));
  ci->AddField(MakeStreamable<tParentClassField>(kPosition, 3, QStringLiteral("Auftrag"), kAuftrag, false));
  ci->AddField(MakeStreamable<tListClassField>(kPosition, 4, QStringLiteral("Teile"), kTeil, false));
  return ci;
}

inline std::unique_ptr<tClassInfo> TeilInfo() {
  auto ci = std::make_unique<tClassInfo>(kTeil, QStringLiteral("Teil"), false);
  ci->AddField(MakeStreamable<tClassField>(kTeil, 1, QStringLiteral("Wert"), dtInt32, 0, false));
  return ci;
}

// The class dictionary of the tests: a class-information list, installed while it lives.
struct Dictionary : tClassDictionaryAccess {
  tClassInfoList List;
  explicit Dictionary(bool withGraph = true) {
    if (withGraph) {
      Add(AuftragInfo());
      Add(KundeInfo());
      Add(PositionInfo());
      Add(TeilInfo());
    }
    SetClassDictionaryAccess(this);
  }
  ~Dictionary() override { SetClassDictionaryAccess(nullptr); }
  tClassInfo* Add(std::unique_ptr<tClassInfo> ci) {
    tClassInfo* raw = ci.get();
    List.Insert(std::unique_ptr<tStreamable>(std::move(ci)));
    return raw;
  }
  tClassInfo* FindClassInfo(uint16_t id) override { return List.FindClassInfo(id); }
};

// A path from the first class through the given fields (no list indexes).
inline std::unique_ptr<tFieldPath> Path(uint16_t first, std::initializer_list<uint32_t> ids) {
  auto p = MakeStreamable<tFieldPath>(first);
  for (uint32_t id : ids) p->AddField(id, false, true, -1);
  return p;
}

// A plain text conversion in place of the form engine's: integers and texts as they are,
// extended values with the given decimals (two by default).
inline void InstallSimpleValueText() {
  SetValueTextConversions(
      [](const tDataValue& v, const tValueTextFormat& f) -> QString {
        if (!v.HasValue()) return {};
        if (IsTextDataType(v.DataType)) return v.GetText();
        if (v.DataType == dtInt32) return QString::number(v.Get<int32_t>());
        if (v.DataType == dtBoolean) return v.Get<uint8_t>() ? QStringLiteral("Ja") : QStringLiteral("Nein");
        if (v.DataType == dtExtended)
          return QString::number(static_cast<double>(v.Get<long double>()), 'f',
                                 f.DefaultOptions ? 2 : f.Decimals);
        return {};
      },
      [](tDataValue& v, const QString& text, const tValueTextFormat&) {
        if (IsTextDataType(v.DataType)) {
          v.Set<QString>(text);
          return true;
        }
        bool ok = false;
        const int n = text.toInt(&ok);
        if (ok && v.DataType == dtInt32) v.Set<int32_t>(n);
        return ok;
      });
}

// Registers the base classes for the lifetime of a test and removes the seams afterwards.
struct Registry {
  Registry() {
    ClearStreamRegistry();
    DoneDataLinks();
    RegisterBaseClasses();  // with a fresh, empty data-link dispatcher
  }
  ~Registry() {
    ClearStreamRegistry();
    DoneDataLinks();
    SetValueTextConversions(nullptr, nullptr);
  }
};

}  // namespace fieldtest
