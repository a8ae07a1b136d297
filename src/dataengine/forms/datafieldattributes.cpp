/*
 * Builds, stores and completes the per-field overrides of a layout object. The constructor starts
 * from empty values of the field's data type and copies from a source only those overrides that
 * the field description offers and that narrow the field or change a format. Each copied override
 * sets its Mask bit. Store writes the scalars named by Mask and then four objects. Load and
 * LoadOld read the mask in their own layout and share LoadValues, which must read in the same
 * order. Prepare later fills every attribute that is not overridden from the field and lets a
 * stricter field value win over an override.
 */
#include "dataengine/forms/datafieldattributes.h"

#include "base/fields/classfield.h"
#include "base/stream/exceptions.h"
#include "dataengine/formvalueconvert.h"
#include "base/stream/tvstream.h"

namespace {

// A value counts only when it is present and holds a value, so a nil pointer counts as empty.
bool HasValue(const tDataValue* v) { return v && v->HasValue(); }

// A value read from a stream where a typed value must stand; anything else is dropped.
std::unique_ptr<tDataValue> ReadValue(tTVStream& s) {
  // Ownership moves to the result only when the cast succeeds. Otherwise o is destroyed on return,
  // so a stored object of another class leaves the attribute nil.
  std::unique_ptr<tStreamable> o = s.Get();
  if (auto* v = dynamic_cast<tDataValue*>(o.get())) {
    o.release();
    return std::unique_ptr<tDataValue>(v);
  }
  return nullptr;
}

// A copy of source of the same data type; nil when the types differ (values of another
// field type cannot be compared or assigned).
std::unique_ptr<tDataValue> SameTypeCopy(const tDataValue& source, tDataType type) {
  // Example: a date default offered for a numeric field yields nil, so the constructor keeps its
  // empty value and leaves the bit clear.
  if (source.DataType != type) return nullptr;
  auto v = MakeStreamable<tDataValue>(type);
  v->Assign(source);
  return v;
}

// Re-typed to source's type and assigned from it.
void AssignRetyped(std::unique_ptr<tDataValue>& target, const tDataValue& source) {
  // A nil target gets a fresh value of the source type, and an existing one is re-typed first, so
  // Assign always sees equal types.
  if (!target) target = MakeStreamable<tDataValue>(source.DataType);
  if (target->DataType != source.DataType) target->SetDataType(source.DataType);
  target->Assign(source);
}

}  // namespace

tDataFieldAttributes::tDataFieldAttributes(const tBasicClassField* f,
                                           const tDataFieldAttributes* src) {
  if (!f)
    throw EDevException(QStringLiteral("Ungültiges Datenfeld."),
                        QStringLiteral("tDataFieldAttributes.Create"));
  const tDataType type = f->DataType;
  DefaultValue = MakeStreamable<tDataValue>(type);
  MinValue = MakeStreamable<tDataValue>(type);
  MaxValue = MakeStreamable<tDataValue>(type);
  ValueList = MakeStreamable<tCollection>(1, 1);
  // With no source, or a source whose mask is empty, the attributes keep their defaults with Mask
  // 0, and Prepare later takes everything from the field.
  if (!src || src->Mask == 0) return;

  const uint16_t a = f->GetAttributeMask();
  // An override is considered only when the field's own attribute mask reports the attribute and
  // the source overrides it. take records it in this object's Mask so that Store writes it.
  auto offered = [&](uint16_t bit) { return (a & bit) && (src->Mask & bit); };
  auto take = [&](uint16_t bit) { Mask |= bit; };

  // Flags are taken only in the stricter direction: upper case or read-only switched on where the
  // field has them off, or hiding a field that is visible. A source asking for the opposite is
  // dropped.
  if (offered(fieldattr::UpperCase) && !f->IsUpperCase() && src->UpperCase)
    UpperCase = src->UpperCase, take(fieldattr::UpperCase);
  if (offered(fieldattr::ReadOnly) && !f->IsReadOnly() && src->ReadOnly)
    ReadOnly = src->ReadOnly, take(fieldattr::ReadOnly);
  if (offered(fieldattr::Visible) && f->IsVisible() && !src->Visible)
    Visible = src->Visible, take(fieldattr::Visible);
  // Display formats are taken whenever they differ from the field, in either direction. ShowZero
  // compares as a truth value, so 2 and 1 count as equal.
  if (offered(fieldattr::ShowZero) && (src->ShowZero != 0) != f->IsShowZero())
    ShowZero = src->ShowZero, take(fieldattr::ShowZero);
  if (offered(fieldattr::Decimals) && src->Decimals != f->GetDecimals())
    Decimals = src->Decimals, take(fieldattr::Decimals);
  if (offered(fieldattr::ZeitFormat) && src->ZeitFormat != f->GetZeitFormat())
    ZeitFormat = src->ZeitFormat, take(fieldattr::ZeitFormat);
  if (offered(fieldattr::AdditionFormat) && src->AdditionFormat != f->GetAdditionFormat())
    AdditionFormat = src->AdditionFormat, take(fieldattr::AdditionFormat);
  if (offered(fieldattr::ExtraText)) {
    QString own;
    f->GetExtraText(own);
    if (src->ExtraText != own) ExtraText = src->ExtraText, take(fieldattr::ExtraText);
  }
  if (offered(fieldattr::DateFormat)) {
    QString own;
    f->GetDateFormat(own);
    if (src->DateFormat != own) DateFormat = src->DateFormat, take(fieldattr::DateFormat);
  }
  // The default is taken when the field has none, or when both have the same type and differ.
  // SameTypeCopy then rejects a source whose type differs from the field's.
  if (offered(fieldattr::DefaultValue) && HasValue(src->DefaultValue.get())) {
    const tDataValue* fd = f->GetDefaultValue();
    if (!HasValue(fd) || (fd->DataType == src->DefaultValue->DataType &&
                          src->DefaultValue->CompareValue(*fd, false) != 0))
      if (auto v = SameTypeCopy(*src->DefaultValue, type))
        DefaultValue = std::move(v), take(fieldattr::DefaultValue);
  }
  // Limits only tighten. A minimum is taken when it is greater than the field's: field 0 and
  // source 5 gives 5, while source -3 is dropped. A maximum below the field's is taken in the same
  // way.
  if (offered(fieldattr::MinValue) && HasValue(src->MinValue.get())) {
    const tDataValue* fm = f->GetMinValue();
    if (!HasValue(fm) || (fm->DataType == src->MinValue->DataType &&
                          src->MinValue->CompareValue(*fm, false) > 0))
      if (auto v = SameTypeCopy(*src->MinValue, type))
        MinValue = std::move(v), take(fieldattr::MinValue);
  }
  if (offered(fieldattr::MaxValue) && HasValue(src->MaxValue.get())) {
    const tDataValue* fm = f->GetMaxValue();
    if (!HasValue(fm) || (fm->DataType == src->MaxValue->DataType &&
                          src->MaxValue->CompareValue(*fm, false) < 0))
      if (auto v = SameTypeCopy(*src->MaxValue, type))
        MaxValue = std::move(v), take(fieldattr::MaxValue);
  }
  if (offered(fieldattr::ValueList) && src->ValueList) {
    // The list is cloned, not shared. A clone that is not a collection leaves the empty list made
    // above and the bit clear.
    std::unique_ptr<tStreamable> copy = src->ValueList->Clone();
    if (auto* list = dynamic_cast<tCollection*>(copy.get())) {
      copy.release();
      ValueList.reset(list);
      take(fieldattr::ValueList);
    }
  }
  // Only a narrower width is kept: a source of 20 against a field of 30 is taken, and 40 is not.
  if (offered(fieldattr::Width) && src->Width < f->GetWidth())
    Width = src->Width, take(fieldattr::Width);
}

tDataFieldAttributes::~tDataFieldAttributes() = default;

void tDataFieldAttributes::Store(tTVStream& s) const {
  // The mask comes first because LoadValues decides from it which scalars follow. The order of the
  // writes below must match LoadValues exactly.
  s.WriteSizedWord(Mask);
  if (Overrides(fieldattr::ReadOnly)) s.WriteU8(ReadOnly);
  if (Overrides(fieldattr::UpperCase)) s.WriteU8(UpperCase);
  if (Overrides(fieldattr::Visible)) s.WriteU8(Visible);
  if (Overrides(fieldattr::ShowZero)) s.WriteU8(ShowZero);
  if (Overrides(fieldattr::Decimals)) s.WriteI16(Decimals);
  if (Overrides(fieldattr::Width)) s.WriteU16(Width);
  if (Overrides(fieldattr::ZeitFormat)) s.WriteU8(ZeitFormat);
  if (Overrides(fieldattr::DateFormat)) s.WriteStr(DateFormat);
  if (Overrides(fieldattr::AdditionFormat)) s.WriteU8(AdditionFormat);
  if (Overrides(fieldattr::ExtraText)) s.WriteStr(ExtraText);
  // The four objects are written whatever the mask, so a reader always reads four objects here.
  s.Put(DefaultValue.get());
  s.Put(MinValue.get());
  s.Put(MaxValue.get());
  s.Put(ValueList.get());
}

void tDataFieldAttributes::Load(tTVStream& s) {
  Mask = s.ReadSizedWord();
  LoadValues(s, true);
}

void tDataFieldAttributes::LoadOld(tTVStream& s) {
  // The old layout has no date format, so its bit is cleared even when the file sets it. Otherwise
  // Overrides would report a format that was never read, and Store would later write it.
  Mask = s.ReadU16() & ~fieldattr::DateFormat;
  LoadValues(s, false);
}

void tDataFieldAttributes::LoadValues(tTVStream& s, bool withDateFormat) {
  if (Overrides(fieldattr::ReadOnly)) ReadOnly = s.ReadU8();
  if (Overrides(fieldattr::UpperCase)) UpperCase = s.ReadU8();
  if (Overrides(fieldattr::Visible)) Visible = s.ReadU8();
  if (Overrides(fieldattr::ShowZero)) ShowZero = s.ReadU8();
  if (Overrides(fieldattr::Decimals)) Decimals = s.ReadI16();
  if (Overrides(fieldattr::Width)) Width = s.ReadU16();
  if (Overrides(fieldattr::ZeitFormat)) ZeitFormat = s.ReadU8();
  // Only the current layout carries this string; LoadOld passes false.
  if (withDateFormat && Overrides(fieldattr::DateFormat)) DateFormat = s.ReadStr();
  if (Overrides(fieldattr::AdditionFormat)) AdditionFormat = s.ReadU8();
  if (Overrides(fieldattr::ExtraText)) ExtraText = s.ReadStr();
  // Each object is read whatever the mask. A stored object that is not a value, or not a
  // collection for the list, becomes nil.
  DefaultValue = ReadValue(s);
  MinValue = ReadValue(s);
  MaxValue = ReadValue(s);
  std::unique_ptr<tStreamable> list = s.Get();
  if (auto* l = dynamic_cast<tCollection*>(list.get())) {
    list.release();
    ValueList.reset(l);
  } else {
    ValueList.reset();
  }
}

void tDataFieldAttributes::Prepare(const tBasicClassField* f, bool readOnly) {
  if (!f) return;
  // A read-only field or the readOnly argument forces 1, even over an override. Otherwise an
  // override stands, and without one the value becomes 0.
  const bool strictReadOnly = f->IsReadOnly() || readOnly;
  if (!Overrides(fieldattr::ReadOnly) || strictReadOnly) ReadOnly = strictReadOnly;

  const uint16_t a = f->GetAttributeMask();
  auto reported = [&](uint16_t bit) { return (a & bit) != 0; };
  // Upper case and hidden from the field win over the layout. A field that is visible or not upper
  // case leaves an override in place, so field visible with override Visible 0 stays 0.
  if (reported(fieldattr::UpperCase) && (!Overrides(fieldattr::UpperCase) || f->IsUpperCase()))
    UpperCase = f->IsUpperCase();
  if (reported(fieldattr::Visible) && (!Overrides(fieldattr::Visible) || !f->IsVisible()))
    Visible = f->IsVisible();
  // Formats take the field's value only where no override exists, because the constructor kept
  // only overrides that differ from the field.
  if (reported(fieldattr::ShowZero) && !Overrides(fieldattr::ShowZero))
    ShowZero = f->IsShowZero();
  if (reported(fieldattr::Decimals) && !Overrides(fieldattr::Decimals))
    Decimals = f->GetDecimals();
  if (reported(fieldattr::ZeitFormat) && !Overrides(fieldattr::ZeitFormat))
    ZeitFormat = f->GetZeitFormat();
  if (reported(fieldattr::DateFormat) && !Overrides(fieldattr::DateFormat))
    f->GetDateFormat(DateFormat);
  if (reported(fieldattr::AdditionFormat) && !Overrides(fieldattr::AdditionFormat))
    AdditionFormat = f->GetAdditionFormat();
  // The smaller width wins: an override of 40 against a field of 30 becomes 30.
  if (reported(fieldattr::Width) && (!Overrides(fieldattr::Width) || f->GetWidth() < Width))
    Width = f->GetWidth();

  // The field's default replaces the stored one only when there is no override, and it takes the
  // field's type.
  if (const tDataValue* fd = f->GetDefaultValue(); fd && !Overrides(fieldattr::DefaultValue))
    AssignRetyped(DefaultValue, *fd);
  if (const tDataValue* fm = f->GetMinValue()) {
    // The field's minimum counts as stricter when it holds a value and either the stored one is
    // empty or both share a type and the field's is greater. Without an override it is assigned
    // even when empty. The maximum below mirrors this with less than.
    const bool stricter =
        HasValue(fm) && (!HasValue(MinValue.get()) || (MinValue->DataType == fm->DataType &&
                                                       fm->CompareValue(*MinValue, false) > 0));
    if (stricter || !Overrides(fieldattr::MinValue)) AssignRetyped(MinValue, *fm);
  }
  if (const tDataValue* fm = f->GetMaxValue()) {
    const bool stricter =
        HasValue(fm) && (!HasValue(MaxValue.get()) || (MaxValue->DataType == fm->DataType &&
                                                       fm->CompareValue(*MaxValue, false) < 0));
    if (stricter || !Overrides(fieldattr::MaxValue)) AssignRetyped(MaxValue, *fm);
  }
}

// ---- Conversion options (declared with the value conversions) --------------------------------

void InitConvertOptionsFromAttributes(tDataValueConvertOptions& options,
                                      const tDataFieldAttributes* attributes) {
  // Defaults come first, so a nil attribute set yields plain defaults. Then six display settings
  // are copied, with ShowZero and UpperCase reduced to truth values.
  InitDataValueConvertOptions(options);
  if (!attributes) return;
  options.ShowZero = attributes->ShowZero != 0;
  options.Decimals = attributes->Decimals;
  options.Width = attributes->Width;
  options.ZeitFormat = attributes->ZeitFormat;
  options.AdditionFormat = attributes->AdditionFormat;
  options.UpperCase = attributes->UpperCase != 0;
}
