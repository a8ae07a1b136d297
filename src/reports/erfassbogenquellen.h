#pragma once
// What the data-entry sheets ask of the current study and the recorder's keyboard layout: the
// five callbacks of the information record, answered from a study (not owned) and a layout
// (not owned, may be missing), and the record itself as the print command fills it.
#include <QChar>
#include <QString>
#include <cstdint>

#include "reports/erfassbogenprinting.h"

class tAblauftext;
class tTastatur;
class tZeitstudie;

// The device letter of a key position 1..30: A..Z, ":", "*", ".", " " (repeating beyond 30).
QChar DeviceKeyLetter(int32_t position);

class tErfassbogenQuellen {
 public:
  tErfassbogenQuellen(const tZeitstudie* study, const tTastatur* layout) : Studie(study), Tastatur(layout) {}

  // The descriptive text of the sequence text; empty when there is none.
  QString GetSequenceText(int32_t nr) const;
  // The code (time-kind list 0) of the sequence text's human time kind; empty when the
  // sequence text or the time-kind list is missing.
  QString GetSequenceTimeKindCode(int32_t nr) const;
  // Found with the code and text of the sequence text, else not found.
  void GetSequenceCodeAndText(int32_t nr, bool& found, QString& code, QString& text) const;
  // The sequence text or nullptr.
  const tAblauftext* GetSequenceTextObject(int32_t nr) const;
  // For 1 <= key <= the layout's key count and an existing key: the key's device letter, its
  // label and its name; otherwise character 0 and empty texts.
  void GetKeyInfo(int32_t key, QChar& character, QString& label, QString& name) const;

  // The record: the layout's key count, the first and last key of its first level, the study's
  // highest own sequence number, and the callbacks above bound to a copy of this object, so the
  // record stays usable after this object is gone (the study and layout must outlive it).
  tErfassbogenInfo MakeInfo() const;

 private:
  const tZeitstudie* Studie;
  const tTastatur* Tastatur;
};
