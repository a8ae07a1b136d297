#pragma once
// Extra data that older readers can skip: a 32-bit body length followed by the body. The
// base class has an empty body; tZusatzAAErgaenzung carries the remark text of a sequence
// section.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/beschreibung.h"
#include "base/stream/streamable.h"

inline constexpr uint16_t kZusatzDatenClassID = 21008;
inline constexpr uint16_t kZusatzAAErgaenzungClassID = 21030;

class tZusatzDaten : public tStreamable {
 public:
  tZusatzDaten() = default;
  explicit tZusatzDaten(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kZusatzDatenClassID; }
  // GetDatenLaenge as 32 bits, then the body.
  void Store(tTVStream& s) const override;
  // The length into Laenge, the position into Start, then the body. Body bytes that the
  // class does not know (written by a newer version) are skipped; a body that reaches past
  // the end of the stream sets the read error.
  void Load(tTVStream& s) override;

  // Body bytes read so far.
  virtual int32_t GetGelesen(tTVStream& s) const;
  virtual void LoadDaten(tTVStream&) {}
  virtual void StoreDaten(tTVStream&) const {}
  virtual int32_t GetDatenLaenge() const { return 0; }

  int32_t Start = 0;   // stream position where the body begins; not stored
  int32_t Laenge = 0;  // body length as read
};

class tZusatzAAErgaenzung : public tZusatzDaten {
 public:
  tZusatzAAErgaenzung();
  explicit tZusatzAAErgaenzung(LoadingTag t)
      : tZusatzDaten(t), Bem(std::make_unique<tBeschreibung>()) {}

  uint16_t GetClassID() const override { return kZusatzAAErgaenzungClassID; }
  void LoadDaten(tTVStream& s) override;
  void StoreDaten(tTVStream& s) const override;
  int32_t GetDatenLaenge() const override;
  int16_t SearchText(const QString& text, bool ignoreCase) override;

  // Takes ownership of the new text; nil raises "Ungültige Bemerkungsinstanz." and keeps the
  // old one.
  void SetBem(std::unique_ptr<tBeschreibung> bem);
  tBeschreibung& GetBem() const { return *Bem; }

 private:
  std::unique_ptr<tBeschreibung> Bem;
};

void RegisterZusatzDatenClasses();
