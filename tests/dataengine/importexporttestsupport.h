#pragma once
// Fixtures of the export and import definition tests: a data class "Artikel" with one field
// of each kind the columns treat differently, a data object that keeps the values written
// into it by field, and the registrations.
#include <QString>
#include <map>
#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/fields/fieldtestsupport.h"
#include "base/stream/tvstream.h"
#include "base/text/decimalseparator.h"
#include "dataengine/dbsettings.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/importexport/registerimportexport.h"

namespace ietest {

inline constexpr uint16_t kArtikel = 30100;
// Field numbers of Artikel.
inline constexpr uint16_t fName = 1, fPreis = 2, fAktiv = 3, fDatum = 4, fMenge = 5, fIntern = 6, fNotiz = 7;

inline std::unique_ptr<tClassField> Field(uint16_t nr, const char* name, tDataType type, uint16_t width,
                                          bool visible = true) {
  auto f = MakeStreamable<tClassField>(kArtikel, nr, QString::fromUtf8(name), type, width, false);
  f->SetVisible(visible);
  return f;
}

inline std::unique_ptr<tClassInfo> ArtikelInfo() {
  auto ci = std::make_unique<tClassInfo>(kArtikel, QStringLiteral("Artikel"), false);
  ci->AddField(Field(fName, "Name", dtShortString, 20));
  ci->AddField(Field(fPreis, "Preis", dtDouble, 8));
  ci->AddField(Field(fAktiv, "Aktiv", dtBoolean, 0));
  ci->AddField(Field(fDatum, "Datum", dtDatum, 0));
  ci->AddField(Field(fMenge, "Menge", dtInt32, 6));
  ci->AddField(Field(fIntern, "Intern", dtShortString, 10, false));
  ci->AddField(Field(fNotiz, "Notiz", dtFliesstext, 0));
  return ci;
}

inline std::unique_ptr<tFieldPath> ArtikelPath(uint16_t nr) {
  return fieldtest::Path(kArtikel, {fieldtest::Fid(kArtikel, nr)});
}

// Keeps the values written into it by the last field id of the path.
class tRecordObject : public tStreamable {
 public:
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int) override {
    if (!path || !value || path->Count() == 0) return false;
    const uint32_t id = path->GetFieldID(path->Count() - 1);
    tDataValue* v = value;
    if (auto* list = dynamic_cast<tListDataValue*>(value)) v = list->ElementValue.get();
    if (!v) return false;
    if (toObject) {
      auto copy = MakeStreamable<tDataValue>(v->DataType);
      copy->Assign(*v);
      Values[id] = std::move(copy);
    } else if (auto it = Values.find(id); it != Values.end()) {
      v->Assign(*it->second);
    }
    return true;
  }
  template <class T>
  void Set(uint16_t nr, tDataType type, const T& value) {
    auto v = MakeStreamable<tDataValue>(type);
    v->Set<T>(value);
    Values[fieldtest::Fid(kArtikel, nr)] = std::move(v);
  }
  tDataValue* Get(uint16_t nr) {
    auto it = Values.find(fieldtest::Fid(kArtikel, nr));
    return it == Values.end() ? nullptr : it->second.get();
  }
  std::map<uint32_t, std::unique_ptr<tDataValue>> Values;
};

// Registrations and the class dictionary of a test; the system decimal separator is put back.
struct Fixture {
  fieldtest::Registry registry;
  fieldtest::Dictionary dictionary;
  tClassInfo* Artikel = nullptr;
  QChar oldSeparator = DecimalSeparator();
  Fixture() {
    RegisterDBSettingsClasses();
    RegisterFormularClasses();
    RegisterImportExportClasses();
    Artikel = dictionary.Add(ArtikelInfo());
  }
  ~Fixture() { SetDecimalSeparator(oldSeparator); }
};

}  // namespace ietest
