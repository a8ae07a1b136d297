/*
 * Supplies the sheet printers' texts from the study and the keyboard: sequence texts, time-kind
 * codes, code and text pairs, the text objects, and key letters with labels and names. Each getter
 * returns empty strings, a 0 character or null when its source is missing or the number is out of
 * range. MakeInfo fills a record's counts from the keyboard and the study and binds its callbacks
 * to a shared copy of these sources.
 */
#include "reports/erfassbogenquellen.h"

#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/studyaccess.h"
#include "study/tastatur.h"
#include "study/zeitstudie.h"

#include <memory>

namespace {

// Sequence numbers are 16-bit; any other number has no sequence text.
bool ValidNr(int32_t nr) { return nr >= 0 && nr <= 0xFFFF; }

}  // namespace

// 1 -> 'A', 26 -> 'Z', 30 -> ' ', then 31 -> 'A' again; below 1 gives 0 (no key). It uses the same
// order as NextDeviceKey.
QChar DeviceKeyLetter(int32_t position) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ:*. ");
  if (position < 1) return QChar(0);
  return letters.at((position - 1) % letters.size());
}

QString tErfassbogenQuellen::GetSequenceText(int32_t nr) const {
  if (!Studie || !ValidNr(nr)) return QString();
  return Studie->GetAblauftextText(static_cast<uint16_t>(nr));
}

QString tErfassbogenQuellen::GetSequenceTimeKindCode(int32_t nr) const {
  const tAblauftext* t = GetSequenceTextObject(nr);
  const tZAListe* kinds = StudyZeitarten();
  if (!t || !kinds) return QString();
  // Only the sequence's first time kind is shown.
  return kinds->GetCode(0, t->GetZeitarten()[0]);
}

void tErfassbogenQuellen::GetSequenceCodeAndText(int32_t nr, bool& found, QString& code, QString& text) const {
  const tAblauftext* t = GetSequenceTextObject(nr);
  found = t != nullptr;
  code = t ? t->GetCode() : QString();
  text = t ? t->GetText() : QString();
}

const tAblauftext* tErfassbogenQuellen::GetSequenceTextObject(int32_t nr) const {
  if (!Studie || !ValidNr(nr)) return nullptr;
  return Studie->GetAblauftext(static_cast<uint16_t>(nr));
}

void tErfassbogenQuellen::GetKeyInfo(int32_t key, QChar& character, QString& label, QString& name) const {
  // Outputs are cleared first so a rejected key reads as no key (character 0), which the key cell
  // treats as empty.
  character = QChar(0);
  label.clear();
  name.clear();
  if (!Tastatur || key < 1 || key > Tastatur->Anzahl) return;
  const tTaste* taste = Tastatur->GetTasten().GetTaste(key);
  if (!taste) return;
  character = DeviceKeyLetter(key);
  label = taste->GetText();
  name = taste->GetName();
}

tErfassbogenInfo tErfassbogenQuellen::MakeInfo() const {
  tErfassbogenInfo info;
  if (Tastatur) {
    info.EintraegeProBogen = Tastatur->Anzahl;
    info.ErsteZelle = Tastatur->Erste;
    info.LetzteZelle = Tastatur->Letzte;
  }
  // The highest sequence number serves as the sequence count from which the page count is derived.
  info.AnzahlAblaeufe = Studie ? Studie->GetMaxAblaufNr() : 0;
  // The callbacks own a copy of the sources: the record outlives the object that made it (a
  // print dialog's local), and the sources are two pointers to objects of the main window.
  const auto quellen = std::make_shared<const tErfassbogenQuellen>(*this);
  info.DoGetText = [quellen](int32_t nr) { return quellen->GetSequenceText(nr); };
  info.DoGetZA = [quellen](int32_t nr) { return quellen->GetSequenceTimeKindCode(nr); };
  info.DoGetExtText = [quellen](int32_t nr, bool& found, QString& code, QString& text) {
    quellen->GetSequenceCodeAndText(nr, found, code, text);
  };
  info.DoGetAblauftext = [quellen](int32_t nr) { return quellen->GetSequenceTextObject(nr); };
  info.DoGetMakro = [quellen](int32_t key, QChar& c, QString& label, QString& name) {
    quellen->GetKeyInfo(key, c, label, name);
  };
  return info;
}
