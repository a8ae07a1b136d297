#include "masterdata/grundwerte.h"

#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/finitefloat.h"
#include "masterdata/stammappaccess.h"
#include "base/stream/tvstream.h"

tGrundwerte::tGrundwerte() {
  if (IsEditionVariant2()) Flags |= 1;
}

std::unique_ptr<tStreamable> tGrundwerte::LoadGrundwerte(tTVStream* s) {
  auto g = std::make_unique<tGrundwerte>();
  if (s) g->Load(*s);
  return g;
}

void tGrundwerte::Store(tTVStream& s) const {
  s.WriteU16(Wert0);
  s.WriteU16(Wert1);
  s.WriteU16(Modus);
  s.WriteU8(Byte0);
  s.WriteU8(Byte1);
  s.WriteU8(Byte2);
  s.WriteU8(Flags);
  s.WriteU16(Wert2);
  s.WriteU16(Optionen);
  s.WriteU16(Wert3);
  s.WriteU16(AnzahlVorgabe);
  s.WriteSingle(MengeVorgabe);
}

void tGrundwerte::Load(tTVStream& s) {
  // Each field is taken only while the stream is sound, so that a short stream leaves the
  // fields it did not deliver as they were.
  auto u16 = [&s](uint16_t& f) {
    const uint16_t v = s.ReadU16();
    if (s.Status == 0) f = v;
  };
  auto u8 = [&s](uint8_t& f) {
    const uint8_t v = s.ReadU8();
    if (s.Status == 0) f = v;
  };
  u16(Wert0);
  u16(Wert1);
  u16(Modus);
  u8(Byte0);
  u8(Byte1);
  u8(Byte2);
  u8(Flags);
  u16(Wert2);
  u16(Optionen);
  u16(Wert3);
  u16(AnzahlVorgabe);
  // The basic quantity becomes the BZM of new points and the sections' default quantity: NaN
  // or an infinity fails the read (and the quantity stays as it was).
  const float m = ReadFiniteSingle(s, kStreamFehlerKeineZahlGrundwerte);
  if (s.Status == 0) MengeVorgabe = m;
}

void tGrundwerte::Assign(const tGrundwerte& other) {
  Wert0 = other.Wert0;
  Wert1 = other.Wert1;
  Modus = other.Modus;
  Byte0 = other.Byte0;
  Byte1 = other.Byte1;
  Byte2 = other.Byte2;
  Flags = other.Flags;
  Wert2 = other.Wert2;
  Optionen = other.Optionen;
  Wert3 = other.Wert3;
  AnzahlVorgabe = other.AnzahlVorgabe;
  MengeVorgabe = other.MengeVorgabe;
}

void tGrundwerte::SetOptionBit2(bool on) {
  Optionen = static_cast<uint16_t>(on ? (Optionen | 4) : (Optionen & ~4u));
}

void tGrundwerte::SetOptionBit3(bool on) {
  Optionen = static_cast<uint16_t>(on ? (Optionen | 8) : (Optionen & ~8u));
}

void tGrundwerte::SetOhneEpsilon(bool on) {
  Flags = static_cast<uint8_t>(on ? (Flags | 1) : (Flags & ~1u));
}

bool tGrundwerte::CheckZAKlasse(uint8_t klasse) const {
  if (Modus != 2 || !GetOptionBit2()) return false;
  return klasse == 4 || klasse == 5 || klasse == 9 || klasse == 10 || klasse == 14;
}

void LoadDefaultGrundwerte(tGrundwerte* values) {
  tStammAppAccess* app = StammAppAccess();
  if (!values || !app) return;
  const QString fileName = FindFileAnyCase(app->GetExePath() + QStringLiteral("TALU.ZS"));
  if (FileExistsEx(fileName)) {
    tTVFileStream s(fileName, tTVFileStream::ModeRead);
    std::unique_ptr<tStreamable> read;
    if (s.Status == 0) read = tGrundwerte::LoadGrundwerte(&s);
    // The stream does not raise: an open failure or a file shorter than the stored form
    // shows up in its status and is reported, never taken as the values.
    if (s.Status != 0 || !read) ShowError(GetLanguageText(1349));
    else values->Assign(static_cast<const tGrundwerte&>(*read));
    s.CloseFile();
  }
  if (IsEditionVariant2()) values->Flags |= 1;
}
