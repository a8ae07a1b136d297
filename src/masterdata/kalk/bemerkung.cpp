/*
 * Stores, loads, compares and fills a remark and its font. The remark's stream form writes the
 * text and then the font's own fields inline, with no class id, so Load always builds a fresh font
 * and reads those fields into it. A remark without a font still writes a default font's fields,
 * which keeps the layout readable. The modification state joins the remark's own flag with the
 * font's.
 */
#include "masterdata/kalk/bemerkung.h"

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"

tBemFont::tBemFont() : Name(QStringLiteral("Arial")), Groesse(10), Stil(0) {}

void tBemFont::Store(tTVStream& s) const {
  s.WriteStr(Name);
  s.WriteI32(Groesse);
  s.WriteU8(Stil);
}

void tBemFont::Load(tTVStream& s) {
  Name = s.ReadStr();
  Groesse = s.ReadI32();
  Stil = s.ReadU8();
}

bool tBemFont::IsEqual(const tBemFont* Other) const {
  return Other && Name == Other->Name && Groesse == Other->Groesse && Stil == Other->Stil;
}

tBemerkung::tBemerkung() : Font(MakeStreamable<tBemFont>()) {}

tBemerkung::tBemerkung(LoadingTag t) : tStreamable(t) {}

tBemerkung::~tBemerkung() = default;

void tBemerkung::Store(tTVStream& s) const {
  s.WritePChar(Text);
  // Without a font, a default font's fields are written so that Load, which always reads a font,
  // stays in step.
  if (Font)
    Font->Store(s);
  else
    tBemFont().Store(s);
}

void tBemerkung::Load(tTVStream& s) {
  Text = s.ReadPChar();
  Font = std::make_unique<tBemFont>(kLoading);
  Font->Load(s);
}

bool tBemerkung::IsModified() const { return tStreamable::IsModified() || (Font && Font->IsModified()); }

void tBemerkung::ClearModified() {
  tStreamable::ClearModified();
  if (Font) Font->ClearModified();
}

void tBemerkung::SetText(const QString& T) {
  if (T == Text) return;
  Text = T;
  SetModified(true);
}

void tBemerkung::SetFromRecord(const uint8_t* R, int RecordSize) {
  if (!R || RecordSize < 132) return;
  // The length is a signed 16-bit little-endian value in bytes 130 and 131. For example, bytes
  // 0x05 0x00 give 5, and a high byte of 0x80 or more makes it negative, so nothing is taken.
  const int len = static_cast<int16_t>(R[130] | (R[131] << 8));
  if (len <= 0) return;
  // The record size bounds the copy: with RecordSize 135 and len 10, only the 3 bytes from 132 to
  // 134 are read.
  const int n = std::min(len, RecordSize - 132);
  SetText(AnsiToUnicode(QByteArray(reinterpret_cast<const char*>(R + 132), n)));
}

bool tBemerkung::IsEqual(const tBemerkung* Other) const {
  if (!Other) return false;
  // Fonts count as equal when both are present and equal, or when both are missing.
  const bool fonts = (Font && Other->Font) ? Font->IsEqual(Other->Font.get()) : (!Font && !Other->Font);
  return fonts && Text == Other->Text;
}

void RegisterBemerkungClasses() {
  RegisterStreamClass({kBemFontClassID, &CreateFromStream<tBemFont>});
  RegisterStreamClass({kBemerkungClassID, &CreateFromStream<tBemerkung>});
}
