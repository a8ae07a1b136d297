#pragma once
// What the change-protocol viewer needs of a study: its work places as tab lines, choosing
// one of them, the position of the current one and the current work place itself. The study
// document implements it.
#include <QStringList>

class tAPlatz;

class tProtokollStudie {
 public:
  virtual ~tProtokollStudie() = default;
  // One line per work place (with nurMitDaten only those holding sequence sections): text
  // 1023, the number, ": ", the name.
  virtual void FillAPlatzListe(QStringList& lines, bool nurMitDaten) = 0;
  // Makes the n-th (1-based) work place current, with nurMitDaten counting only those holding
  // sections; false when there is none.
  virtual bool SelectAPlatzIndex(int n, bool nurMitDaten) = 0;
  // The current work place's position among those holding sections; 0 when it has none.
  virtual int GetAktAPlatzDatenIndex() = 0;
  // The current work place; nullptr when there is none.
  virtual tAPlatz* GetAktAPlatz() = 0;
};
