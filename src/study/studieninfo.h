#pragma once
// The study information (class id 21013): three texts, the first kept in German upper case.
// Stored as a flag byte 1 and the three texts, each a length byte and its characters (DOS
// code page), every byte of them scrambled by this program's own reversible scrambler, keyed
// per text. An older layout has the flag byte 0 and 255 bytes that are read and ignored.
#include <QByteArray>
#include <QString>
#include <array>

#include "base/stream/streamable.h"

inline constexpr uint16_t kStudienInfoClassID = 21013;
inline constexpr int kStudienInfoTexte = 3;

class tStudienInfo : public tStreamable {
 public:
  tStudienInfo() = default;
  explicit tStudienInfo(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kStudienInfoClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // 0 when one of the texts holds the pattern (both upper-cased with ignoreCase), else -1.
  int16_t SearchText(const QString& pattern, bool ignoreCase) override;

  // i = 1..3; empty outside.
  QString GetText(int i) const;
  // The first text is upper-cased (German); nothing outside 1..3.
  void SetText(int i, const QString& text);

  // The scrambler: the same call scrambles and unscrambles the bytes of text i (0..2).
  static void Scramble(QByteArray& bytes, int text);

 private:
  std::array<QString, kStudienInfoTexte> Texte;
};

void RegisterStudienInfoClasses();
