/*
 * Answers the sheet's questions from a study and an optional keyboard layout, reading standard
 * remarks through a handle of its own. The constructor opens the remark file read-only and keeps
 * the open result, and the destructor closes it only when that open succeeded. Every per-entry
 * query goes through TextOf, which turns a page index into a sequence number. Missing texts, keys
 * or remarks give empty values instead of errors.
 */
#include "study/taluerfassbogen.h"

#include <array>

#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/btrvoperations.h"
#include "study/ablauftext.h"
#include "study/tastatur.h"
#include "study/zeitstudie.h"

namespace {
// The read-only open mode of the record manager (the byte 254).
constexpr int8_t kReadOnly = -2;
constexpr int kKeyLength = 8;  // length byte and 7 characters
}  // namespace

tTALUErfassbogen::tTALUErfassbogen(tZeitstudie* study, tTastatur* tastatur) : Studie(study), Tastatur(tastatur) {
  if (!study) throw EDevException(QStringLiteral("Ungültige Studieninstanz."), QStringLiteral("tTALUErfassbogen.Create"));
  // openResult_ gates GetBemerkung and the destructor, so a failed open is never read from or
  // closed.
  OpenStdBemerkungDatei(kReadOnly, bemerkungDatei_.data(), openResult_);
}

tTALUErfassbogen::~tTALUErfassbogen() {
  if (openResult_ != sbOk) return;
  int result = sbOk;
  CloseStdBemerkungDatei(bemerkungDatei_.data(), result);
}

tAblauftext* tTALUErfassbogen::TextOf(int32_t index) const {
  // Done in 64 bits so a large index plus EntryOffset cannot overflow; e.g. index 3 with
  // EntryOffset 20 asks for sequence text 23, while a sum below 0 or above 65535 gives nullptr.
  const int64_t nr = static_cast<int64_t>(index) + EntryOffset;
  if (nr < 0 || nr > 0xFFFF) return nullptr;
  return Studie->GetAblauftext(static_cast<uint16_t>(nr));
}

QString tTALUErfassbogen::GetDateiname() { return Studie->GetDateiname(); }

QString tTALUErfassbogen::GetCode(int32_t index) {
  const tAblauftext* t = TextOf(index);
  return t ? t->GetCode() : QString();
}

QString tTALUErfassbogen::GetText(int32_t index) {
  const tAblauftext* t = TextOf(index);
  return t ? t->GetText() : QString();
}

int32_t tTALUErfassbogen::GetZeitart(int32_t timeKindList, int32_t index) {
  const tAblauftext* t = TextOf(index);
  if (!t || timeKindList < 0 || timeKindList >= static_cast<int32_t>(t->GetZeitarten().size())) return 0;
  return t->GetZeitarten()[static_cast<size_t>(timeKindList)];
}

QString tTALUErfassbogen::GetBemerkung(int32_t index) {
  if (openResult_ != sbOk) return {};
  const tAblauftext* t = TextOf(index);
  if (!t) return {};
  // The record key holds 7 characters, matching the 8-byte key (length byte included) compared
  // below.
  const QString key = BuildStdBemerkungKey(t->GetCodeKey()).left(7);
  tStdBemerkung bemerkung(key);
  std::array<uint8_t, kKeyLength> keyBytes{};
  // The key bytes are taken from the record built from the key, so the search uses exactly the
  // stored key form.
  std::copy_n(bemerkung.Satz().begin(), kKeyLength, keyBytes.begin());

  // A remark that does not exist is no error: the record manager stays quiet.
  const bool reports = BtrvErrorReports;
  // The previous reporting setting is restored on every path below, including the throw.
  BtrvErrorReports = false;
  BtrvGetKeyEqual(bemerkungDatei_.data(), keyBytes.data(), kKeyLength, 0);
  if (!BtrvOk()) {
    BtrvErrorReports = reports;
    return {};
  }
  int result = sbOk;
  bemerkung.Read(bemerkungDatei_.data(), result);
  // Captured before the settings are restored so the message shows the status of the failed read.
  const int32_t status = BtrvLastStatus;
  BtrvErrorReports = reports;
  if (result != sbOk)
    throw EDevException(DelphiFormat(QStringLiteral("Fehler (%D) beim Lesen der Bemerkung zu \"%S\"."), {status, key}),
                        QStringLiteral("tTALUErfassbogen.GetBemerkung"));
  return bemerkung.GetText();
}

QString tTALUErfassbogen::GetEFG(int32_t number, int32_t index) {
  const tAblauftext* t = TextOf(index);
  return t ? t->GetEFGCode(number).trimmed() : QString();
}

QString tTALUErfassbogen::GetMakroKuerzel(bool running, int32_t index) {
  // The keyboard decides between first and second level and applies EntryOffset; with no layout
  // every macro is empty.
  const tTaste* taste = Tastatur ? Tastatur->GetTaste(index, running, EntryOffset) : nullptr;
  return taste ? taste->GetText() : QString();
}

QString tTALUErfassbogen::GetMakroBeschreibung(bool running, int32_t index) {
  const tTaste* taste = Tastatur ? Tastatur->GetTaste(index, running, EntryOffset) : nullptr;
  return taste ? taste->GetName() : QString();
}

// Without a sequence-text list the sheet has no entries, whatever the highest sequence number
// says.
int32_t tTALUErfassbogen::GetAnzahlEintraege() { return Studie->GetAblauftextListe() ? Studie->GetMaxAblaufNr() : 0; }
