#pragma once
// Shared set-up of the study-model tests: the stored classes registered once, the language
// file open, the messages shown so far.
#include <QByteArray>
#include <QStringList>

#include "base/tvstream.h"

namespace studymodel {

void PrepareOnce();
// Every message text shown since the last call; clears the record.
QStringList TakeMessages();

// The bytes written by `store` into a memory stream.
template <class F>
QByteArray Written(F store) {
  tTVMemoryStream s;
  store(s);
  return s.Data();
}

}  // namespace studymodel
