#pragma once
// Runs the stream-directory and cached-file readers over arbitrary bytes, the way a program
// meets a damaged, truncated or foreign file: it must end with a status, never crash or
// loop. A stored object may refuse its data with the system's exception (an unknown data type
// claiming a value): that is a clear error its caller reports, so it ends the walk like a
// status does. Shared by the randomized test and the libFuzzer target (fuzz/).
#include <QByteArray>
#include <QFile>
#include <QString>

#include "base/stream/cachedstream.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamdirectory.h"

namespace readerexercise {

// Walks objects until the stream stops (status, no progress, or a bound).
inline void WalkObjects(tTVStream& s) {
  for (int i = 0; i < 64 && s.GetStatus() == 0; ++i) {
    const int64_t before = s.GetPosition();
    if (tStreamDirectory::IsAtDirectory(s)) break;
    try {
      auto obj = s.Get();
      if (obj) obj->Clone();  // stores and reloads what was read
    } catch (const Exception&) {
      break;
    }
    if (s.GetPosition() == before) break;
  }
  s.ReadStr();
  s.ReadLongStr();
}

inline void ReadNamedParts(tTVStream& s) {
  tStreamDirectory dir;
  dir.Load(s);
  for (int i = 0; i < dir.Count(); ++i) {
    const tStreamItem* entry = dir.Entry(i);
    if (!entry || s.GetStatus() != 0) continue;
    dir.Find(entry->Name);
    s.SetPosition(entry->Position);
    try {
      s.GetObjectByID(entry->ClassID);
    } catch (const Exception&) {
      continue;
    }
  }
}

inline void Exercise(const QByteArray& data, const QString& scratchFile) {
  {
    tTVMemoryStream s;
    s.SetData(data);
    ReadNamedParts(s);
    s.SetPosition(0);
    WalkObjects(s);
  }
  {
    // A fresh file each time: truncating one on some file systems waits for the disk.
    QFile::remove(scratchFile);
    QFile f(scratchFile);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(data);
  }
  tCachedStream s(scratchFile, tTVFileStream::ModeRead, true, false);
  if (s.GetStatus() == 0) {
    ReadNamedParts(s);
    s.SetPosition(0);
    WalkObjects(s);
  }
  s.Close();
}

}  // namespace readerexercise
