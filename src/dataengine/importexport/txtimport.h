#pragma once
// Text import definitions: a form version that describes how the lines of a text file are
// read into the data of a user class, with one container per data level that reads one
// line: its columns in order, then the line break. A data column parses its text into a
// field of the data object; an empty column reads its text and throws it away. Columns are
// delimited by the separator (length option 0), enclosed between start and end characters
// (1) or of fixed length (2).
//
// Stored layouts:
//  version (26060): the form-version layout, a layout byte V (written 2); V >= 1 FileName
//    (raw short string), CharSet (byte), Separator, DecimalSign, LineBreak, Quote (raw short
//    strings), Flag1, Flag2 (bytes); V >= 2 the substitutions (collection layout).
//  container (26062): Level (object), Columns (collection layout), RecordId (short string).
//  data column (26063): attribute set, Path and FieldAttributes (objects), then [50]
//    LengthOption (byte), [51] Start, [52] End (short strings), [53] Length (32-bit),
//    [29] TrueText, [34] FalseText (long strings) for the numbers in the set.
//  empty column (26064): attribute set, then [50] LengthOption, [51] Start, [52] End (long
//    strings), [53] Length.
//
// The readers take the bytes of the line from the stream in blocks (never more than the file
// has left) and leave the stream's position right behind what the column used.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "dataengine/forms/formularobject.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/importexport/importexportcommon.h"
#include "dataengine/importexport/txtcommon.h"

class tDataFieldAttributes;
class tDataFields;
class tFieldPath;

inline constexpr uint16_t kTxtImportVersionClassID = 26060;
inline constexpr uint16_t kTxtImportContainerClassID = 26062;
inline constexpr uint16_t kTxtImportFieldClassID = 26063;
inline constexpr uint16_t kTxtImportEmptyClassID = 26064;

// Length options of import columns (numbered unlike the export's).
inline constexpr uint8_t kImportDelimited = 0;
inline constexpr uint8_t kImportEnclosed = 1;
inline constexpr uint8_t kImportFixed = 2;

class tTxtImportVersion : public tTxtVersionBase {
 public:
  tTxtImportVersion() = default;
  explicit tTxtImportVersion(LoadingTag t) : tTxtVersionBase(t) {}

  uint16_t GetClassID() const override { return kTxtImportVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Flag2 = 0;
};

class tTxtImportObject : public tFormularObjectEx {
 public:
  using tFormularObjectEx::tFormularObjectEx;

  tTxtImportVersion* ImportVersion() const;
  virtual bool Check(QStringList* messages);
  // Reads the part from stream (standing at its start) into dataObject at path level `level`.
  virtual void Import(tStreamable* dataObject, tTVStream* stream, int32_t level);
};

class tTxtImportContainer : public tTxtContainerOf<tTxtImportObject> {
 public:
  // Without parent the main level; with a parent container a sub-level below its level.
  tTxtImportContainer(tFormularVersion* version, const tTxtImportContainer* parent)
      : tTxtContainerOf(version, parent ? parent->Level.get() : nullptr) {}
  explicit tTxtImportContainer(LoadingTag t) : tTxtContainerOf(t) {}
  ~tTxtImportContainer() override;

  uint16_t GetClassID() const override { return kTxtImportContainerClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  bool Check(QStringList* messages) override;
  void Import(tStreamable* dataObject, tTVStream* stream, int32_t level) override;
};

class tTxtImportEmpty : public tTxtImportObject {
 public:
  explicit tTxtImportEmpty(tFormularVersion* version) : tTxtImportObject(version) {}
  explicit tTxtImportEmpty(LoadingTag t) : tTxtImportObject(t) {}

  uint16_t GetClassID() const override { return kTxtImportEmptyClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;

  bool Check(QStringList* messages) override;
  void Import(tStreamable* dataObject, tTVStream* stream, int32_t level) override;

  uint8_t LengthOption = kImportDelimited;
  QString Start, End;
  int32_t Length = 10;

 private:
  tStoredAttributeSet storedSet_;
};

class tTxtImportField : public tTxtFieldColumnOf<tTxtImportObject> {
 public:
  explicit tTxtImportField(tFormularVersion* version);
  explicit tTxtImportField(LoadingTag t);
  ~tTxtImportField() override;

  uint16_t GetClassID() const override { return kTxtImportFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetDialogAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;

  bool Check(QStringList* messages) override;
  void Import(tStreamable* dataObject, tTVStream* stream, int32_t level) override;

  // The caption of the path's last field (its name when the caption is empty); empty
  // without a path.
  QString GetName() const;

};
