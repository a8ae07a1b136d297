/*
 * Implements the file settings, substitutions and column walks that the text export and text
 * import versions share.
 */
#include "dataengine/importexport/txtcommon.h"

// A new version starts with an empty substitution list, while the loading constructor leaves it
// null until LoadSubstitutions sets it.
tTxtVersionBase::tTxtVersionBase() : Substitutions(std::make_unique<tTxtSubstitutions>()) {}
tTxtVersionBase::tTxtVersionBase(LoadingTag t) : tFormularVersion(t) {}
tTxtVersionBase::~tTxtVersionBase() = default;

void tTxtVersionBase::StoreSettings(tTVStream& s) const {
  WriteRawPStr(FileName, s);
  s.WriteU8(CharSet);
  WriteRawPStr(Separator, s);
  WriteRawPStr(DecimalSign, s);
  WriteRawPStr(LineBreak, s);
  WriteRawPStr(Quote, s);
  s.WriteU8(Flag1);
}

void tTxtVersionBase::LoadSettings(tTVStream& s) {
  FileName = ReadRawPStr(s);
  CharSet = s.ReadU8();
  Separator = ReadRawPStr(s);
  DecimalSign = ReadRawPStr(s);
  LineBreak = ReadRawPStr(s);
  Quote = ReadRawPStr(s);
  Flag1 = s.ReadU8();
}

void tTxtVersionBase::StoreSubstitutions(tTVStream& s) const {
  if (Substitutions) {
    Substitutions->Store(s);
  } else {
    // A null list is stored as an empty one, so the stream layout here does not depend on whether
    // the list exists.
    tTxtSubstitutions().Store(s);
  }
}

void tTxtVersionBase::LoadSubstitutions(tTVStream& s, bool stored) {
  if (stored) {
    Substitutions = std::make_unique<tTxtSubstitutions>(kLoading);
    Substitutions->Load(s);
  } else {
    Substitutions = std::make_unique<tTxtSubstitutions>();
  }
}

void tTxtVersionBase::RefreshFieldPaths() {
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i))) o->RefreshFieldPath();
}

// Visits every object without stopping at the first match, and reports whether any of them
// replaced the ID.
bool tTxtVersionBase::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i)))
      if (o->ReplaceFieldID(oldID, newID)) any = true;
  return any;
}
