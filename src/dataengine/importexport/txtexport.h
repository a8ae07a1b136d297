#pragma once
// Text export definitions: a form version that describes how the data of a user class are
// written to a text file (file, character set, separator, decimal sign, line break, quote,
// substitutions), with one container per data level that writes one line per record: an
// optional record identifier, the columns, the line break. Columns are constant texts or data
// fields, delimited by the separator, of fixed length, or enclosed between start and end
// characters.
//
// Stored layouts:
//  version (26050): the form-version layout, a layout byte V (written 3); V >= 1 FileName
//    (raw short string), CharSet (byte), Separator, DecimalSign, LineBreak, Quote (raw short
//    strings), Flag1 (byte); V >= 2 WriteRecordIds (byte); V >= 3 the substitutions
//    (collection layout, items with class id). Layouts 0 and 1 held the columns directly in
//    the version: on load they become the columns of one main-level container.
//  container (26053): Level (object), Columns (collection layout), RecordId (long string).
//  text column (26054): attribute set, then [54] LengthOption (byte), [55] Length (32-bit),
//    [56] Start, [57] End, [58] Title, [12] Text (long strings) for the numbers in the set.
//  data column (26052): attribute set, Path and FieldAttributes (objects), then [54], [55],
//    [56], [57], [29] TrueText, [34] FalseText, [58] Title.
#include <QByteArray>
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

inline constexpr uint16_t kTxtExportVersionClassID = 26050;
inline constexpr uint16_t kTxtExportFieldClassID = 26052;
inline constexpr uint16_t kTxtExportContainerClassID = 26053;
inline constexpr uint16_t kTxtExportTextClassID = 26054;

// Length options of export columns.
inline constexpr uint8_t kExportDelimited = 0;
inline constexpr uint8_t kExportFixed = 1;
inline constexpr uint8_t kExportEnclosed = 2;

class tTxtExportVersion : public tTxtVersionBase {
 public:
  tTxtExportVersion() = default;
  explicit tTxtExportVersion(LoadingTag t) : tTxtVersionBase(t) {}

  uint16_t GetClassID() const override { return kTxtExportVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t WriteRecordIds = 0;  // 1: containers write their record identifier
};

// The base of containers and columns.
class tTxtExportObject : public tFormularObjectEx {
 public:
  using tFormularObjectEx::tFormularObjectEx;

  tTxtExportVersion* ExportVersion() const;
  // The header part in the file's bytes (a column's title, a container's whole line).
  virtual void GetHeaderText(QByteArray& text);
  // Whether the part is usable; one line per problem into messages (nil adds nothing).
  virtual bool Check(QStringList* messages);
  // Writes the part for the current record of dataObject at path level `level`.
  virtual void Export(tStreamable* dataObject, tTVStream* stream, int32_t level);
  // The length option that decides whether a separator follows (columns only).
  virtual uint8_t GetLengthOption() const { return kExportDelimited; }

 protected:
  // Writes the bytes (nothing when empty); a status other than 0 afterwards raises the
  // message made of format with the status, the arguments and the file name.
  void WriteChecked(tTVStream& stream, const QByteArray& bytes, const QString& format,
                    const QString& argument, bool withArgument) const;
};

class tTxtExportContainer : public tTxtContainerOf<tTxtExportObject> {
 public:
  // Without parent the main level; with a parent container a sub-level below its level.
  tTxtExportContainer(tFormularVersion* version, const tTxtExportContainer* parent)
      : tTxtContainerOf(version, parent ? parent->Level.get() : nullptr) {}
  explicit tTxtExportContainer(LoadingTag t) : tTxtContainerOf(t) {}
  ~tTxtExportContainer() override;

  uint16_t GetClassID() const override { return kTxtExportContainerClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void GetHeaderText(QByteArray& text) override;
  bool Check(QStringList* messages) override;
  void Export(tStreamable* dataObject, tTVStream* stream, int32_t level) override;
};

class tTxtExportText : public tTxtExportObject {
 public:
  explicit tTxtExportText(tFormularVersion* version);
  explicit tTxtExportText(LoadingTag t) : tTxtExportObject(t) {}

  uint16_t GetClassID() const override { return kTxtExportTextClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;

  void GetHeaderText(QByteArray& text) override;
  bool Check(QStringList* messages) override;
  void Export(tStreamable* dataObject, tTVStream* stream, int32_t level) override;
  uint8_t GetLengthOption() const override { return LengthOption; }

  // The Title, or "Textspalte" when it is empty.
  QString GetName() const;

  QString Title, Text;
  uint8_t LengthOption = kExportDelimited;
  int32_t Length = 10;
  QString Start, End;

 private:
  tStoredAttributeSet storedSet_;
};

class tTxtExportField : public tTxtFieldColumnOf<tTxtExportObject> {
 public:
  explicit tTxtExportField(tFormularVersion* version);
  explicit tTxtExportField(LoadingTag t);
  ~tTxtExportField() override;

  uint16_t GetClassID() const override { return kTxtExportFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetDialogAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;

  void GetHeaderText(QByteArray& text) override;
  bool Check(QStringList* messages) override;
  void Export(tStreamable* dataObject, tTVStream* stream, int32_t level) override;
  uint8_t GetLengthOption() const override { return LengthOption; }

  // The Title, or the caption of the path's last field when it is empty.
  QString GetName() const;

  QString Title;
};
