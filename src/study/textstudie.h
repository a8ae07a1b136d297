#pragma once
// The readers of studies kept in the old text formats (files written in the DOS code page):
//  - "TALU 6/a": a first line "TALU 6/a" and sections 1 to 7 (header, points, section
//    workers, remarks, sequence texts, surcharges, additional times). A file whose name ends
//    in "V" (any case) is an unchanged raw-data protocol: its marked numbers are stored
//    scrambled (each character shifted up by the field's key byte plus its 0-based position
//    plus 1) and after the data follow a byte 0xFF and a scrambled check number, the 32-bit
//    sum of all bytes before the 0xFF without the line ends.
//  - "NIVO" (the oldest formats, any case): see textstudienivo.cpp.
// LoadTextStudie (zeitstudie.h) tells them apart by the first line.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class tTextDatei;
class tZeitstudie;

// The key bytes of the scrambled numbers of V files, one per field.
namespace vschluessel {
inline constexpr uint8_t kFZ = 0x21;
inline constexpr uint8_t kLG = 0x2C;
inline constexpr uint8_t kFrei = 0x37;
inline constexpr uint8_t kAANr = 0x42;
inline constexpr uint8_t kBemerkungNr = 0x4D;
inline constexpr uint8_t kKennung = 0x58;
inline constexpr uint8_t kHandeingabe = 0x63;
inline constexpr uint8_t kFlags = 0x1E;
inline constexpr uint8_t kBZM = 0x29;
inline constexpr uint8_t kAK = 0x34;
inline constexpr uint8_t kPruefzahl = 0x3F;
}  // namespace vschluessel

// The marker before the check number of a V file.
inline constexpr uint8_t kVDateiMarke = 0xFF;

// A number text of a V file: every character shifted up by key + its position + 1.
QByteArray VVerschluesseln(const QByteArray& text, uint8_t key);
QByteArray VEntschluesseln(const QByteArray& text, uint8_t key);

// The check of a V file: sum of the bytes before the first 0xFF (without CR and LF) and the
// stored check number after it. ok is false when the file could not be read or the number
// is missing or unreadable.
void PruefeVDatei(const QString& fileName, uint32_t& summe, int64_t& gespeichert, bool& ok);

// The readers themselves (LoadTextStudie without its test seam): fills the study (a new one
// with own sequence texts when none is given) from the file and returns it, or nullptr when
// the file could not be read (the study is freed). quiet suppresses every message box.
std::unique_ptr<tZeitstudie> LeseTextStudie(std::unique_ptr<tZeitstudie> studie, const QString& fileName,
                                            bool quiet);

// Reads a file of the oldest formats from its second line into the study; firstLine is its
// first line (raw bytes). True on success.
bool LoadTextStudieNIVO(const QByteArray& firstLine, tZeitstudie& studie, tTextDatei& datei, bool quiet);
