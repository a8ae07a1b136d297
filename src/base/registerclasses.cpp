#include "base/registerclasses.h"

#include "base/fields/beschreibung.h"
#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datalink.h"
#include "base/fields/fieldpath.h"
#include "base/text/codepage.h"
#include "base/collections/collection.h"
#include "base/collections/itemcollection.h"
#include "base/collections/markierungen.h"
#include "base/collections/stringcollection.h"
#include "base/stream/streamdirectory.h"
#include "base/stream/streamregistry.h"
#include "base/lang/languagefile.h"
#include "base/lang/languageproject.h"
#include "base/collections/tablegenerator.h"
#include "base/settings/tracelog.h"
#include "base/fields/datavalue.h"

namespace {

// Classes that load into an object made by their ordinary constructor (limit 0, delta 0).
template <class T>
std::unique_ptr<tStreamable> CreateFromStreamPlain(tTVStream* s) {
  auto p = std::make_unique<T>(0, 0);
  if (s) p->Load(*s);
  return p;
}

}  // namespace

void RegisterCollectionClasses() {
  RegisterStreamClass({kCollectionClassID, &CreateFromStream<tCollection>});
  RegisterStreamClass({kStringCollectionClassID, &CreateFromStreamPlain<tStringCollection>});
  RegisterStreamClass({kItemCollectionClassID, &CreateFromStreamPlain<tItemCollection>});
  RegisterStreamClass({kExItemCollectionClassID, &CreateFromStream<TExItemCollection>});
  RegisterStreamClass({kStrUnsortedCollectionClassID, &CreateFromStream<tStrUnsortedCollection>});
  RegisterStreamClass({kMarkierungenClassID, &CreateFromStream<tMarkierungen>});
  RegisterStreamClass({kSortedItemCollectionClassID, &CreateFromStream<tSortedItemCollection>});
  RegisterStreamClass({kStreamItemClassID, &CreateFromStream<tStreamItem>});
  RegisterStreamClass({kStringCollectionExClassID, &CreateFromStream<tStringCollectionEx>});
}

void RegisterBaseClasses() {
  // The object-stream unit: code pages, its own stored classes and the data-link dispatcher.
  WriteLog(QStringLiteral("\u00B7 TVObject (initialization) ..."), tracelog::kBegin, true);
  SetOemCodePage(0);
  RegisterCollectionClasses();
  RegisterDataValueClasses();
  RegisterClassFieldClasses();
  RegisterClassInfoClasses();
  RegisterFieldPathClasses();
  RegisterDataLinkClasses();
  // The data-link dispatcher lives from the start of the object streams to their end
  // (DoneDataLinks at shutdown); database units add their handlers after this.
  InitDataLinks();
  WriteLog(QStringLiteral("\u00B7 ... TVobject (initialization)"), tracelog::kEnd, true);
  // The other units of this folder.
  RegisterBeschreibungClasses();
  RegisterTableGeneratorClasses();
  RegisterLanguageProjectClasses();
  RegisterLanguageFileClasses();
}
