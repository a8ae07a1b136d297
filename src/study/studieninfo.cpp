/*
 * Stores and loads the three study-information texts, passing each text's bytes through a per-text
 * XOR scrambler, and offers search and 1-based get and set. Store writes each text into a memory
 * stream to get its length-prefixed bytes, then scrambles them and copies them out. Load must
 * first read the length byte and unscramble it alone to learn how many bytes follow. It then
 * unscrambles the whole run from its start, so that the key sequence lines up.
 */
#include "study/studieninfo.h"


#include "base/stream/streamregistry.h"
#include "base/text/codepage.h"
#include "base/stream/tvstream.h"

namespace {

// Key table of the scrambler. Each text starts at its own offset and with its own running
// key, so that equal texts give different bytes.
constexpr uint8_t kSchluessel[16] = {0x4B, 0xA7, 0x19, 0xE2, 0x6D, 0x30, 0xC5, 0x8F,
                                     0x52, 0xD9, 0x07, 0x7E, 0xB4, 0x21, 0xF6, 0x9A};
constexpr int kAltLaenge = 255;

}  // namespace

void tStudienInfo::Scramble(QByteArray& bytes, int text) {
  // Each byte is XORed with a value that depends only on the text index and the byte's position,
  // so applying Scramble twice restores the input.
  uint8_t key = static_cast<uint8_t>(0x3C + 0x55 * text);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uint8_t k = static_cast<uint8_t>(kSchluessel[(i + 5 * text) % 16] ^ key);
    bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ k);
    key = static_cast<uint8_t>(key * 13 + 7);
  }
}

void tStudienInfo::Store(tTVStream& s) const {
  // Store always writes the new layout's flag; the old layout is only ever read.
  s.WriteU8(1);
  for (int t = 0; t < kStudienInfoTexte; ++t) {
    tTVMemoryStream m;
    m.ConvertOem = s.ConvertOem;
    m.WriteStr(Texte[static_cast<size_t>(t)]);
    QByteArray bytes = m.Data();
    // The text index selects the key, so Load must unscramble each text with the same index, in
    // the same order.
    Scramble(bytes, t);
    s.WriteBytes(bytes);
  }
}

void tStudienInfo::Load(tTVStream& s) {
  for (auto& t : Texte) t.clear();
  const uint8_t flag = s.ReadU8();
  if (flag == 0) {
    // The old layout's bytes are skipped, and its texts stay empty.
    s.ReadBytes(kAltLaenge);
    return;
  }
  for (int t = 0; t < kStudienInfoTexte && s.GetStatus() == 0; ++t) {
    // The length byte and the characters are scrambled as one run.
    QByteArray run = s.ReadBytes(1);
    if (run.size() != 1) {
      s.SetError(streamstatus::ReadError, 0);
      return;
    }
    QByteArray laenge = run;
    // Only the copy is unscrambled here; run stays scrambled, so the later pass over the whole run
    // starts at position 0 with the matching key.
    Scramble(laenge, t);
    const int n = static_cast<uint8_t>(laenge[0]);
    run += s.ReadBytes(n);
    if (run.size() != n + 1) {
      s.SetError(streamstatus::ReadError, 0);
      return;
    }
    Scramble(run, t);
    tTVMemoryStream m;
    m.ConvertOem = s.ConvertOem;
    m.SetData(run);
    Texte[static_cast<size_t>(t)] = m.ReadStr();
  }
}

int16_t tStudienInfo::SearchText(const QString& pattern, bool ignoreCase) {
  const QString p = ignoreCase ? UpperCaseGerman(pattern) : pattern;
  for (const QString& t : Texte)
    if ((ignoreCase ? UpperCaseGerman(t) : t).contains(p)) return 0;
  return -1;
}

QString tStudienInfo::GetText(int i) const {
  if (i < 1 || i > kStudienInfoTexte) return QString();
  return Texte[static_cast<size_t>(i - 1)];
}

void tStudienInfo::SetText(int i, const QString& text) {
  if (i < 1 || i > kStudienInfoTexte) return;
  Texte[static_cast<size_t>(i - 1)] = i == 1 ? UpperCaseGerman(text) : text;
}

void RegisterStudienInfoClasses() {
  RegisterStreamClass({kStudienInfoClassID, &CreateFromStream<tStudienInfo>});
}
