#pragma once
// The data-entry sheet of a study: the sheet's entries are the study's own sequence texts
// (code, text, time kinds, standard remark, EFG codes), its macros the keys of the recorder's
// keyboard layout. Entry i of the page being printed stands for sequence number
// i + EntryOffset. The standard remarks are read through a read-only handle of "bemerk.dat"
// that the sheet opens for itself.
#include <QString>
#include <cstdint>

#include "dataengine/sheets/erfassbogen.h"
#include "masterdata/stdbemerkung.h"

class tAblauftext;
class tTastatur;
class tZeitstudie;

class tTALUErfassbogen : public tErfassbogen {
 public:
  // A nil study raises "Ungültige Studieninstanz." (routine "tTALUErfassbogen.Create"). The
  // keyboard layout may be nil (no macros). Neither is owned. Make it with MakeStreamable.
  tTALUErfassbogen(tZeitstudie* study, tTastatur* tastatur);
  ~tTALUErfassbogen() override;

  QString GetDateiname() override;
  QString GetCode(int32_t index) override;
  QString GetText(int32_t index) override;
  int32_t GetZeitart(int32_t timeKindList, int32_t index) override;
  // The standard remark under the sequence text's code key; empty when the remark file is
  // not open, the text or the remark does not exist. A remark that exists but cannot be read
  // raises "Fehler (<status>) beim Lesen der Bemerkung zu "<key>".".
  QString GetBemerkung(int32_t index) override;
  QString GetEFG(int32_t number, int32_t index) override;
  QString GetMakroKuerzel(bool running, int32_t index) override;
  QString GetMakroBeschreibung(bool running, int32_t index) override;
  int32_t GetAnzahlEintraege() override;

  // 0 when the remark file is open, else the result of opening it.
  int GetBemerkungDateiStatus() const { return openResult_; }

 private:
  tAblauftext* TextOf(int32_t index) const;
  tZeitstudie* Studie;   // not owned
  tTastatur* Tastatur;   // not owned, may be nil
  tBemerkungDatei bemerkungDatei_{};
  int openResult_ = sbOeffnen;
};
