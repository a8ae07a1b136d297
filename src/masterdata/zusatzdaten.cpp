/*
 * Writes and reads extra data prefixed with its length. Store writes the body length from
 * GetDatenLaenge and then the body through StoreDaten. Load reads the length, notes where the body
 * starts, lets LoadDaten read the part the class knows, and then moves to the body's end. Load can
 * only find that end if GetDatenLaenge equals what StoreDaten writes.
 */
#include "masterdata/zusatzdaten.h"

#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

void tZusatzDaten::Store(tTVStream& s) const {
  s.WriteI32(GetDatenLaenge());
  StoreDaten(s);
}

void tZusatzDaten::Load(tTVStream& s) {
  Laenge = s.ReadI32();
  Start = static_cast<int32_t>(s.GetPosition());
  LoadDaten(s);
  // A stream already in error, or a length of 0 or less, stops here, so the position stays where
  // LoadDaten left it.
  if (s.Status != 0 || Laenge <= 0) return;
  const int64_t end = static_cast<int64_t>(Start) + Laenge;
  if (end > s.GetSize()) {
    s.SetError(streamstatus::ReadError, 0);
    return;
  }
  // This only seeks forward. For example, with Start 100, Laenge 20 and 12 bytes read, it seeks to
  // 120. If LoadDaten read past the end, the position stays where it is.
  if (s.GetPosition() < end) s.SetPosition(end);
}

int32_t tZusatzDaten::GetGelesen(tTVStream& s) const {
  return static_cast<int32_t>(s.GetPosition()) - Start;
}

tZusatzAAErgaenzung::tZusatzAAErgaenzung() : Bem(std::make_unique<tBeschreibung>()) {}

void tZusatzAAErgaenzung::LoadDaten(tTVStream& s) {
  // A length of 0 means the stored remark wrote no bytes, so nothing is read from the stream.
  if (Laenge != 0) {
    Bem = std::make_unique<tBeschreibung>(kLoading);
    Bem->Load(s);
  } else if (Bem->GetCapacity() != 0) {
    // An empty remark keeps the text object it has unless that ever held text.
    Bem = std::make_unique<tBeschreibung>();
  }
}

void tZusatzAAErgaenzung::StoreDaten(tTVStream& s) const { Bem->Store(s); }

int32_t tZusatzAAErgaenzung::GetDatenLaenge() const { return Bem->GetStoreSize(); }

int16_t tZusatzAAErgaenzung::SearchText(const QString& text, bool ignoreCase) {
  return Bem->SearchText(text, ignoreCase);
}

void tZusatzAAErgaenzung::SetBem(std::unique_ptr<tBeschreibung> bem) {
  if (!bem)
    throw EDevException(QStringLiteral("Ungültige Bemerkungsinstanz."),
                        QStringLiteral("tZusatzAAErgaenzung.SetBem"));
  Bem = std::move(bem);
}

void RegisterZusatzDatenClasses() {
  RegisterStreamClass({kZusatzDatenClassID, &CreateFromStream<tZusatzDaten>});
  RegisterStreamClass({kZusatzAAErgaenzungClassID, &CreateFromStream<tZusatzAAErgaenzung>});
}
