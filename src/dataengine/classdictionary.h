#pragma once
// The data-description dictionary: which data classes exist, which fields they have and
// which forms belong to them. It joins the class information that the registered classes
// report about themselves with the user's definitions and the form class list stored in
// "brelox.ddd" in the master-data folder. One dictionary serves the whole run
// (ClassDictionary); it is absent while the master-data folder holds no dictionary file.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/cachedstream.h"
#include "base/fields/classinfo.h"
#include "base/collections/collection.h"
#include "base/stream/exceptions.h"
#include "dataengine/formularclasslist.h"

inline constexpr uint16_t kDataClassListClassID = 27006;

// Name and number of one data class; never stored.
class tDataClass : public tStreamable {
 public:
  tDataClass(const QString& name, uint16_t classNo);
  QString GetName() const { return Name; }
  void SetName(const QString& name) { Name = name.left(255); }
  const QByteArray& NameKey() const { return NameKey_; }

  QString Name;
  uint16_t ClassNo = 0;

 private:
  QByteArray NameKey_;
};

// The data classes by name (index 1, German upper case) and by class number (index 2).
class tDataClassList : public tMultiIndexCollection {
 public:
  tDataClassList() : tMultiIndexCollection(5, 5) {}
  uint16_t GetClassID() const override { return kDataClassListClassID; }
  int GetMaxIndexNr() const override { return 2; }
  int compare(const void* const& k1, const void* const& k2) const override;
  const void* KeyOf(const tStreamable* item) const override;
  tDataClass* ClassAt(int i) const { return AtAs<tDataClass>(i); }
  // Selects index 2 (it stays selected) and gives the name of classNo, or the empty text.
  QString FindClassName(uint16_t classNo);
  tDataClass* FindClass(uint16_t classNo);
};

// The messages of a failed open or creation of the dictionary file: they carry only the text.
TALU_DECLARE_EXCEPTION(EClassDictionary)

class tClassDictionary {
 public:
  inline static const QString kFileName = QStringLiteral("brelox.ddd");

  // Loads the dictionary from directory; a failed load leaves the constructor with the
  // exception.
  tClassDictionary(const QString& directory, bool writable);
  ~tClassDictionary();
  tClassDictionary(const tClassDictionary&) = delete;
  tClassDictionary& operator=(const tClassDictionary&) = delete;

  // Loads or reloads from the folder; a failure leaves the dictionary as it was.
  void ReadDictionaryFile(const QString& directory);
  QString GetDirectory() const { return Directory; }
  tClassInfo* GetClassInfo(uint16_t classNo) const;
  void GetDataClassName(uint16_t classNo, QString& name);
  // The dictionary file of Directory, its name found in any case (FindFileAnyCase).
  QString FileName() const;

  QString Directory;
  uint8_t Writable = 0;
  std::unique_ptr<tCachedStream> DictionaryFile;
  std::unique_ptr<tClassInfoList> ClassInfos;
  std::unique_ptr<tDataClassList> DataClasses;
  std::unique_ptr<tFormularClassList> FormularClasses;

 private:
  void BuildClassInfos();
  // The lock that keeps other writers out while a writable dictionary holds the file.
  int LockHandle_ = -1;
};

// The one dictionary of the run; nullptr while none is loaded.
extern tClassDictionary* ClassDictionary;
// Replaces the global dictionary (freeing the previous one) and installs it as the class
// look-up of streamable objects.
void SetClassDictionary(std::unique_ptr<tClassDictionary> dictionary);
void FreeClassDictionary();
// Brings the global dictionary in line with the master-data folder: reloaded or created when
// the folder holds the dictionary file, freed when it does not. A failed load passes to the
// caller and keeps what was there.
void UpdateClassDictionaryFor(const QString& folder, bool writable);

// Registers the class information list (27007) in the class registry.
void InitClassDictionaryUnit();
