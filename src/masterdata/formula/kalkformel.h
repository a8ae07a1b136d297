#pragma once
// Formulas over the fields of a data class: variables are the captions of the class's fields
// (a caption may contain blanks) and paths through sub-objects ("Kopf.Datum") and list
// elements ("Position[2].Menge"). tClassFormelBerechnung binds such a formula to its target
// field, compiles it and calculates it on one data object into a typed value.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamable.h"
#include "masterdata/formula/formel.h"

class tClassInfo;

// Error codes of the class formulas, beside those of the formula language.
inline constexpr int cfeTargetUnknown = 0x8000;
inline constexpr int cfeNoTarget = 0x8001;
inline constexpr int cfeNoFormula = 0x8002;
inline constexpr int cfeNoData = 0x8003;

// The formula type of a data type: integer, real, string or boolean; 0 for the others.
uint16_t FormelTypeOfDataType(tDataType dataType);

class tCustomClassFormel : public tFormel {
 public:
  using tFormel::tFormel;
};

// A variable: the field at Path of the object the owning formula is calculated for.
class tClassFormelVariable : public tCustomClassFormel {
 public:
  // DataRef refers to the Data member of the formula that created the variable.
  tClassFormelVariable(std::unique_ptr<tFieldPath> path, tStreamable* const* dataRef);
  ~tClassFormelVariable() override;
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;

  std::unique_ptr<tFieldPath> Path;
  tStreamable* const* DataRef;
  std::unique_ptr<tDataValue> Value;
  tDataType DataType = 0;
};

class tClassFormel : public tCustomClassFormel {
 public:
  // A formula of the formula type of dataType over class classNo; ClassInfo comes from the
  // class dictionary (nullptr for an unknown class).
  tClassFormel(tDataType dataType, uint16_t classNo, tStreamable* data);
  void SetData(tStreamable* data) { Data = data; }
  std::unique_ptr<tFormel> FindVariable(const QString& name, const QString& text, int& pos,
                                        uint16_t typeMask, int& error, int& errPos) override;

  uint16_t ClassNo = 0;
  tClassInfo* ClassInfo = nullptr;
  tStreamable* Data = nullptr;
};

// Never stored; has no class id.
class tClassFormelBerechnung : public tStreamable {
 public:
  explicit tClassFormelBerechnung(uint16_t classNo);
  ~tClassFormelBerechnung() override;

  // Compiles formulaText for the field captioned targetFieldName. ErrPos and ErrEnd mark the
  // first and the last character (1-based) of the offending token; both 0 on success.
  int Compile(const QString& targetFieldName, const QString& formulaText, int& errPos,
              int& errEnd);
  // Calculates the compiled formula on data into value. Raises EDevException without value.
  int Calc(tDataValue* value, tStreamable* data);
  void Clear();

  uint16_t ClassNo = 0;
  tClassInfo* ClassInfo = nullptr;
  std::unique_ptr<tClassFormel> Formula;
  std::unique_ptr<tFieldPath> TargetPath;
  std::unique_ptr<tDataValue> TargetValue;
};

void GetClassFormelFehlerText(int code, QString& text);
void GetClassFormelFehlerKurz(int code, QString& text);
