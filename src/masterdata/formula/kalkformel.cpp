/*
 * Compiles and evaluates formulas whose variables are fields of a data class. tClassFormel
 * resolves each identifier into a field path, walking captions, sub-objects and list indices, and
 * creates a tClassFormelVariable that reads that field. The variables hold the address of the
 * formula's Data member, so tClassFormelBerechnung::Calc sets the data object, evaluates, converts
 * the result to the target field's type and resets the pointer. Compile must succeed before Calc;
 * otherwise Calc reports the missing target or formula.
 */
#include "masterdata/formula/kalkformel.h"

#include <cmath>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "base/text/pascalstr.h"
#include "dataengine/formroutines.h"
#include "masterdata/formula/formelfehler.h"

namespace {

// Null when there is no class dictionary or the dictionary doesn't know the class.
tClassInfo* LookupClassInfo(uint16_t classNo) {
  tClassDictionaryAccess* dictionary = ClassDictionaryAccess();
  return dictionary ? dictionary->FindClassInfo(classNo) : nullptr;
}

// The field whose caption is the longest match of name extended by the characters of text
// from pos on; pos moves to the end of that match. The name grows only while some caption
// of the class begins with it.
tBasicClassField* LongestFieldMatch(QString name, const QString& text, int& pos, tClassInfo* ci) {
  if (!ci) return nullptr;
  tBasicClassField* candidate = ci->FindFieldByName(name);
  int end = pos;
  // Example: name "Menge", captions "Menge" and "Menge netto", text from pos " netto + 1": the
  // name grows to "Menge netto", pos ends after it, and the next blank stops the loop because no
  // caption begins with "Menge netto ". A longer prefix that never completes a caption moves
  // neither the candidate nor pos.
  for (int p = pos; p < text.size(); ++p) {
    const QString longer = name + text[p];
    if (!ci->HasFieldWithPrefix(longer)) break;
    name = longer;
    if (tBasicClassField* f = ci->FindFieldByName(name)) {
      candidate = f;
      end = p + 1;
    }
  }
  pos = end;
  return candidate;
}

// The list index of "[n]." at the start of rest: the characters between the first one and
// the one before the first "." (the brackets themselves are not checked).
bool ReadListIndex(const QString& rest, int& dot, int32_t& index) {
  dot = static_cast<int>(rest.indexOf(u'.'));
  if (dot < 0) return false;
  // Example: rest "[12].Menge" gives dot 4 and digits "12"; an index with extra characters or
  // outside the int32 range is rejected.
  const QString digits = dot >= 2 ? rest.mid(1, dot - 2) : QString();
  int64_t value = 0;
  int32_t code = 0;
  if (!PascalValInt(digits, value, code) || code != 0) return false;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  index = static_cast<int32_t>(value);
  return true;
}

bool FitsInt32(long double x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

}  // namespace

uint16_t FormelTypeOfDataType(tDataType dataType) {
  switch (dataType) {
    case dtByte: case dtWord: case dtInt16: case dtInt32:
      return ftInteger;
    case dtSingle: case dtDouble: case dtExtended: case dtZeit8: case dtZeit10:
      return ftReal;
    case dtShortString: case dtPShortString: case dtPChar: case dtFliesstext: case dtChar:
      return ftString;
    case dtBoolean:
      return ftBoolean;
    default:
      return ftNone;
  }
}

// ---------------------------------------------------------------- tClassFormelVariable

tClassFormelVariable::tClassFormelVariable(std::unique_ptr<tFieldPath> path,
                                           tStreamable* const* dataRef)
    : tCustomClassFormel(ftNone, 1), Path(std::move(path)), DataRef(dataRef) {
  // Without a path the variable keeps type ftNone and Evaluate reports feNoData.
  if (Path) {
    DataType = Path->GetDataType();
    Value.reset(CreateFieldPathDataValue(Path.get(), 0));
  }
  Type = FormelTypeOfDataType(DataType);
}

tClassFormelVariable::~tClassFormelVariable() = default;

void tClassFormelVariable::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  resultType = Type;
  tStreamable* data = DataRef ? *DataRef : nullptr;
  // DataRef is read on every evaluation, so the variable sees whatever object the owning formula
  // holds at that moment; a null object gives a zero buffer and feNoData.
  if (!data || !Value || !Path) {
    buffer = tFormelWert();
    error = feNoData;
    return;
  }
  auto* list = dynamic_cast<tListDataValue*>(Value.get());
  // Has-value flags are cleared first, so a field the transfer does not fill reads as absent and
  // leaves the zeroed buffer, not a previous object's value.
  Value->SetHasValue(false);
  if (list) list->GetSubValue(DataType)->SetHasValue(false);
  else Value->SetDataType(DataType);
  data->TransferFieldData(Path.get(), Value.get(), false, 0);
  tDataValue* v = Value.get();
  // For a list field the element at the path's index is moved into the sub-value, which is then
  // read instead of the list.
  if (list) {
    list->TransferSubData(Path.get(), false);
    v = list->GetSubValue(DataType);
  }
  buffer = tFormelWert();
  switch (Type) {
    case ftInteger:
      v->SetDataType(dtInt32);
      if (v->HasValue()) buffer.Int = v->Get<int32_t>();
      break;
    case ftReal:
      v->SetDataType(dtExtended);
      if (v->HasValue()) buffer.Real = v->Get<long double>();
      break;
    case ftString:
      // A single character is taken as one byte decoded from the Windows code page; other string
      // types are read as text even without a value.
      if (v->DataType == dtChar) {
        if (v->HasValue()) buffer.Str = AnsiToUnicode(QByteArray(1, static_cast<char>(v->Get<uint8_t>())));
      } else {
        v->SetDataType(dtPChar);
        buffer.Str = v->GetText();
      }
      break;
    case ftBoolean:
      if (v->HasValue()) buffer.Bool = v->Get<uint8_t>() ? 1 : 0;
      break;
    default:
      break;
  }
  // An absent field value is not an error: the result is the zero or empty value of the type.
  error = feOk;
}

// ---------------------------------------------------------------- tClassFormel

tClassFormel::tClassFormel(tDataType dataType, uint16_t classNo, tStreamable* data)
    : tCustomClassFormel(FormelTypeOfDataType(dataType)),
      ClassNo(classNo),
      ClassInfo(LookupClassInfo(classNo)),
      Data(data) {}

std::unique_ptr<tFormel> tClassFormel::FindVariable(const QString& name, const QString& text,
                                                    int& pos, uint16_t, int& error,
                                                    int& errPos) {
  // Preset so that each early return reports an unknown identifier.
  error = feUnknownIdent;
  if (!ClassInfo) return nullptr;
  auto path = MakeStreamable<tFieldPath>(ClassNo);
  QString current = name;
  tClassInfo* ci = ClassInfo;
  int p = pos;
  // Every step consumes text, so the walk ends with the text.
  while (p <= text.size()) {
    // ci is null once a field without a sub-class is followed by ".", which makes the match fail.
    tBasicClassField* field = LongestFieldMatch(current, text, p, ci);
    if (!field) return nullptr;
    if (field->IsValueField()) {
      path->AddField(field->GetFieldID(), false, false, -1);
      pos = p;
      error = feOk;
      // The variable gets the address of Data, not its current value, so later SetData calls reach
      // it.
      return std::make_unique<tClassFormelVariable>(std::move(path), &Data);
    }
    // Example: "Position[2].Menge": the list field Position records index 2, p moves past the ".",
    // and "Menge" is matched in the element class.
    if (field->IsListField()) {
      errPos = p;
      int dot = 0;
      int32_t index = 0;
      if (!ReadListIndex(text.mid(p), dot, index)) return nullptr;
      path->AddField(field->GetFieldID(), true, true, index);
      p += dot + 1;
    } else {
      path->AddField(field->GetFieldID(), false, false, -1);
      if (p >= text.size() || text[p] != u'.') return nullptr;
      ++p;
    }
    // The next name: whatever one token of the lexer consumes.
    tFormelToken token;
    int length = 0;
    if (ReadToken(text, p, length, token) != feOk || length == 0) return nullptr;
    // errPos marks the start of the name whose match may fail next.
    errPos = p;
    current = text.mid(p, length);
    p += length;
    ci = field->GetSubClassInfo();
  }
  return nullptr;
}

// ---------------------------------------------------------------- tClassFormelBerechnung

tClassFormelBerechnung::tClassFormelBerechnung(uint16_t classNo)
    : ClassNo(classNo), ClassInfo(LookupClassInfo(classNo)) {}

tClassFormelBerechnung::~tClassFormelBerechnung() = default;

void tClassFormelBerechnung::Clear() {
  TargetValue.reset();
  TargetPath.reset();
  Formula.reset();
}

int tClassFormelBerechnung::Compile(const QString& targetFieldName, const QString& formulaText,
                                    int& errPos, int& errEnd) {
  // Cleared first so a failed compile leaves no formula or target behind and Calc answers
  // cfeNoTarget.
  Clear();
  errPos = 0;
  errEnd = 0;
  tBasicClassField* target =
      ClassInfo ? ClassInfo->FindFieldByName(targetFieldName.trimmed()) : nullptr;
  if (!target) return cfeTargetUnknown;
  TargetValue = target->CreateDataValue();
  TargetPath = MakeStreamable<tFieldPath>(ClassNo);
  TargetPath->AddField(target->GetFieldID(), false, false, -1);
  // The data object is null here; it is set only during Calc.
  Formula = std::make_unique<tClassFormel>(target->DataType, ClassNo, nullptr);
  int error = feOk;
  Formula->Compile(formulaText, error, errPos);
  if (error) {
    tFormelToken token;
    int length = 0;
    // errPos is 1-based, so errPos - 1 is the token's index; the appended blank ends a token at
    // the very end of the text. Example: errPos 5 and a 3-character token give errEnd 7.
    tFormel::ReadToken(formulaText + u' ', errPos - 1, length, token);
    errEnd = errPos - 1 + length;
    Clear();
  }
  return error;
}

int tClassFormelBerechnung::Calc(tDataValue* value, tStreamable* data) {
  if (!value)
    throw EDevException(QStringLiteral("Ungültige tDataValue-Instanz."),
                        QStringLiteral("tClassFormelBerechnung.Calc"));
  if (!TargetPath) return cfeNoTarget;
  if (!Formula) return cfeNoFormula;
  if (!data) return cfeNoData;
  value->SetHasValue(false);
  Formula->SetData(data);
  tFormelWert w;
  uint16_t resultType = 0;
  int error = feOk;
  // Each case sets the value's data type before evaluating, so after an error the value keeps that
  // type but has no value.
  switch (Formula->Type) {
    case ftInteger:
      value->SetDataType(dtInt32);
      Formula->Evaluate(w, resultType, error);
      if (error) break;
      // Example: 2.9 gives 2, -2.9 gives -2, and 3e9 gives feOverflow.
      if (resultType == ftReal) {
        // A real result of an integer formula is truncated toward zero, never reinterpreted.
        const long double t = std::trunc(w.Real);
        if (!FitsInt32(t)) {
          error = feOverflow;
          break;
        }
        w.Int = static_cast<int32_t>(t);
      } else if (resultType != ftInteger) {
        error = feTypeMismatch;
        break;
      }
      value->Set<int32_t>(w.Int);
      break;
    case ftReal:
      value->SetDataType(dtExtended);
      Formula->Evaluate(w, resultType, error);
      if (error) break;
      if (resultType == ftInteger) w.Real = w.Int;
      else if (resultType != ftReal) {
        error = feTypeMismatch;
        break;
      }
      value->Set<long double>(w.Real);
      break;
    case ftString:
      value->SetDataType(dtPChar);
      Formula->Evaluate(w, resultType, error);
      if (error) break;
      if (resultType != ftString) {
        error = feTypeMismatch;
        break;
      }
      value->Set<QString>(w.Str);
      break;
    case ftBoolean:
      value->SetDataType(dtBoolean);
      Formula->Evaluate(w, resultType, error);
      if (error) break;
      if (resultType != ftBoolean) {
        error = feTypeMismatch;
        break;
      }
      value->Set<uint8_t>(w.Bool);
      break;
    default:
      error = feBadFormulaType;
      break;
  }
  // The formula keeps no reference to an object that may be gone by its next use.
  Formula->SetData(nullptr);
  return error;
}

// ---------------------------------------------------------------- error texts

void GetClassFormelFehlerText(int code, QString& text) {
  // Codes from 0x8000 are the class formula's own; all others go to the formula language's texts.
  switch (code) {
    case cfeTargetUnknown: text = QStringLiteral("Das Zielfeld ist unbekannt."); break;
    case cfeNoTarget: text = QStringLiteral("Es ist kein Zielfeld vorhanden."); break;
    case cfeNoFormula: text = QStringLiteral("Es ist keine Formel vorhanden."); break;
    case cfeNoData: text = QStringLiteral("Es sind keine Daten zum Testen der Formel vohanden."); break;
    default: GetFormelFehlerText(code, text); break;
  }
}

void GetClassFormelFehlerKurz(int code, QString& text) {
  switch (code) {
    case cfeTargetUnknown:
    case cfeNoTarget: text = QStringLiteral("ZIEL"); break;
    case cfeNoFormula: text = QStringLiteral("FORMEL"); break;
    case cfeNoData: text = QStringLiteral("DATEN"); break;
    default: GetFormelFehlerKurz(code, text); break;
  }
}
