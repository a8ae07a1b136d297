#include "study/zyklusdefinition.h"

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

void tZyklusDefinition::Store(tTVStream& s) const {
  tItemCollection::Store(s);
  s.WriteStr(Name);
}

void tZyklusDefinition::Load(tTVStream& s) {
  tItemCollection::Load(s);
  Name = s.ReadStr();
  UseCount = 0;
}

uint16_t tZyklusDefinition::GetVon(int i) const {
  if (i < 0 || i >= Count()) return 1;
  return GetLoWord(i);
}

uint16_t tZyklusDefinition::GetBis(int i) const {
  if (i < 0 || i >= Count()) return 1;
  return GetHiWord(i);
}

void RegisterZyklusDefinitionClasses() {
  RegisterStreamClass({kZyklusDefinitionClassID, &CreateFromStream<tZyklusDefinition>});
}
