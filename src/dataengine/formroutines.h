#pragma once
// Small routines of the form engine's layouts: page formats and the page of a form type,
// system-field names, field-path captions, attribute sets and raw short strings in object
// streams. No routine keeps state between calls.

#include <QString>
#include <cstdint>
#include <initializer_list>

class tTVStream;
class tDataValue;
class tFieldPath;
class tFormularType;

// ---- Page formats and form types ----------------------------------------------------------
// 1 A5 portrait 148 x 210, 2 A5 landscape, 3 A4 portrait 210 x 297, 4 A4 landscape,
// 5 A3 portrait 297 x 420, 6 A3 landscape; 0 for any other size (millimetres).
int GetPageFormat(int width, int height);
void GetPageFormatStr(int format, QString& text);  // raises "Unbekanntes Seitenformat %D."
// The page orientation (1 portrait, 2 landscape) and paper size (1 A3, 2 A4, 3 A5) of a page
// given in tenths of a millimetre; a size that is no page format raises "Ungültiges
// Seitenformat (%D)." naming the routine.
int GetFormularOrientation(uint16_t pageWidth, uint16_t pageHeight);
int GetFormularPaperSize(uint16_t pageWidth, uint16_t pageHeight);
// The same for a form type's page (nil raises "Ungültige Formulartyp-Instanz."). Defined with
// the form types.
int GetFormularOrientation(const tFormularType* formType);
int GetFormularPaperSize(const tFormularType* formType);

// ---- System fields ------------------------------------------------------------------------
// Only the low 7 bits of the kind count; 15..127 raise "Unbekanntes Systemfeld.".
void GetSystemFieldName(uint8_t kind, QString& text);

// ---- Field paths --------------------------------------------------------------------------
// Defined with the field paths and class information.
void GetFieldPathCaption(tFieldPath* path, QString& text);
void GetFieldPathText(tFieldPath* path, bool withClassName, QString& text);
tDataValue* CreateFieldPathDataValue(tFieldPath* path, int32_t start);
bool CanExpandFieldPath(tFieldPath* path, bool allowFirstClass, bool allowNestedList,
                        int32_t level);
uint32_t GetFieldAttributeMask(tFieldPath* path);

// ---- Attribute sets and raw short strings in streams ----------------------------------------
// A set of the attribute numbers 0..63: number n is bit n mod 8 of byte n div 8.
struct tAttributeSet {
  uint8_t Bytes[8] = {};
  bool Contains(int n) const { return n >= 0 && n < 64 && (Bytes[n / 8] >> (n % 8)) & 1; }
  void Include(int n) {
    if (n >= 0 && n < 64) Bytes[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
  }
  void Exclude(int n) {
    if (n >= 0 && n < 64) Bytes[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
  }
  void Clear() { *this = tAttributeSet(); }
  bool operator==(const tAttributeSet&) const = default;
};
tAttributeSet MakeAttributeSet(std::initializer_list<int> numbers);
// A length byte n and n bytes, of which the first min(n, 8) are kept (the rest zero).
void ReadAttributeSet(tTVStream& stream, tAttributeSet& set);
void WriteAttributeSet(tTVStream& stream, const tAttributeSet& set);  // 8 and the 8 bytes
// True when one of the numbers (0..63) is in the set.
bool SetContainsAny(std::initializer_list<uint8_t> elements, const tAttributeSet& set);
// A length byte and the bytes, with no code-page conversion; the empty text is one 0 byte
// and reads back as empty. In memory the bytes are the Windows code page.
QString ReadRawPStr(tTVStream& stream);
void WriteRawPStr(const QString& text, tTVStream& stream);
