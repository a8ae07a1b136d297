/*
 * Keeps the form classes sorted by their 16-bit data-class number and answers lookups down the
 * chain from class to type to version. KeyOf supplies the sort key, FindClass searches on it, and
 * the other queries build on FindClass. FillVersionList produces display lines that point back at
 * the versions. InitAfterLoad passes ownership links down once loading is done.
 */
#include "dataengine/formularclasslist.h"

#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/forms/printingversion.h"

const void* tFormularClassList::KeyOf(const tStreamable* item) const {
  auto* c = dynamic_cast<const tFormularClass*>(item);
  // The key is the address of the item's ClassID, which the sorted collection compares as a word;
  // an item that is not a form class has no key.
  return c ? &c->ClassID : nullptr;
}

tFormularClass* tFormularClassList::ClassAt(int i) const {
  return dynamic_cast<tFormularClass*>(At(i));
}

tFormularClass* tFormularClassList::FindClass(uint16_t classNo) const {
  int i = 0;
  // search finds the class by its number on the sorted collection and sets i to the match.
  if (!search(&classNo, i)) return nullptr;
  return ClassAt(i);
}

tFormularVersion* tFormularClassList::FindVersion(uint16_t classNo, const QString& typeName,
                                                  uint16_t versionNo) const {
  tFormularClass* c = FindClass(classNo);
  return c ? c->FindVersion(typeName, versionNo) : nullptr;
}

bool tFormularClassList::HasTypeKind(uint16_t classNo, uint8_t kind) const {
  tFormularClass* c = FindClass(classNo);
  if (!c) return false;
  for (int i = 0; i < c->Count(); ++i)
    if (auto* t = c->TypeAt(i); t && t->Kind == kind) return true;
  return false;
}

void tFormularClassList::FillVersionList(tFormularVersionLines* lines, uint16_t classNo,
                                         uint8_t typeKind, bool withClassName,
                                         bool withPageFormat) const {
  if (!lines) return;
  tFormularClass* c = FindClass(classNo);
  if (!c || c->Count() == 0) return;
  for (int i = 0; i < c->Count(); ++i) {
    tFormularType* t = c->TypeAt(i);
    // Types of any other kind are skipped, so a class without a matching type adds no lines.
    if (!t || t->Kind != typeKind) continue;
    for (int j = 0; j < t->Count(); ++j) {
      tFormularVersion* v = t->VersionAt(j);
      if (!v) continue;
      QString line;
      if (withClassName) {
        line = c->Name;
        if (withPageFormat) {
          line += u'\t';
          // Only printing versions have a page format; every other version gets a blank, so each
          // line keeps the same number of tabs.
          if (auto* p = dynamic_cast<tPrintingVersion*>(v)) {
            QString format;
            p->GetPageFormatStr(format);
            line += format;
          } else {
            line += u' ';
          }
        }
        line += u'\t';
      }
      line += v->Name;
      // The pointer is not owned by the line; it stays valid only as long as the version stays in
      // its type.
      lines->emplace_back(line, v);
    }
  }
}

void tFormularClassList::InitAfterLoad() {
  for (int i = 0; i < Count(); ++i)
    if (auto* c = ClassAt(i)) c->InitAfterLoad();
}
