#pragma once
// Standard remarks: free texts of several lines that explain a standard text. All remarks
// live in the record-manager file "bemerk.dat" of the master-data folder, keyed by the
// 7-character key of work-method code, number and addition. A remark is held as the file's
// record image of 4050 bytes:
//   0    8     key: length byte + up to 7 characters (record-manager key 0)
//   8    40    zero
//   48   2     text length in bytes, unsigned, at most 4000
//   50   4000  text, lines ended by CR LF; DOS code page in the file, Windows in memory
// When "bemerk.dat" is created, the remarks of the older per-work-method files are imported.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tGrepProgress;
struct tGrepProgressParams;

inline constexpr int kStdBemerkungSatzLaenge = 4050;
inline constexpr int kStdBemerkungTextMax = 4000;
inline constexpr int kStdBemerkungTextOffset = 50;
inline constexpr int kStdBemerkungLaengeOffset = 48;
// The buffer CopyText fills: the text and room for a terminating zero.
inline constexpr int kStdBemerkungTextPuffer = 4002;

// The position block of an open record-manager file.
using tBemerkungDatei = std::array<uint8_t, 128>;

// Result codes of the file operations.
enum tStdBemerkungResult : int {
  sbOk = 0,
  sbAnlegen = 1,
  sbOeffnen = 2,
  sbSchliessen = 3,
  sbLesen = 4,
  sbSchreiben = 5,
};

class tStdBemerkung {
 public:
  // Sets the key by the key rule, in the object and in record bytes 0-7; the rest is zero.
  explicit tStdBemerkung(const QString& code);

  const QString& GetKey() const { return Key; }
  // Get equal on key 0 into the record image; the text is converted to the Windows code
  // page. Result 0, or 4 when the record manager reports a failure.
  void Read(void* posBlock, int& result);
  // Inserts or updates the whole record image; a failure is shown (code 5). True on success.
  bool Write(void* posBlock);

  bool HasText() const { return GetLength() != 0; }
  int GetLineCount() const;
  // Line n (1-based) without its line end; empty outside 1..GetLineCount.
  QString GetLine(int n) const;
  // Length 0 and all text bytes zero.
  void Clear();
  // A null buffer becomes 4002 zero bytes; any buffer is brought to 4002 bytes, the text
  // bytes are copied to its start and the rest is zero.
  void CopyText(QByteArray& buffer) const;
  // Clear, then the text up to a zero character, at most 4000 bytes.
  void SetText(const QString& text);
  // The text (Windows code page).
  QString GetText() const;

  uint16_t GetLength() const;
  const std::vector<uint8_t>& Satz() const { return Satz_; }

 private:
  void SetLength(uint16_t length);
  void ConvertText(int direction);
  QString Key;
  std::vector<uint8_t> Satz_;
};

// All blanks and full stops removed, at most 7 characters, padded with blanks to 7.
QString BuildStdBemerkungKey(const QString& text);
// The master-data folder + "bemerk.dat".
QString GetStdBemerkungDatei();
// The older remark file of a work method: "bemerk.t" + code, or "bem" + four-character code
// + ".dat"; empty when the trimmed code does not have 2 characters.
QString GetAltBemerkungDatei(const QString& code);

// Opens "bemerk.dat" with the open mode (the readers pass the read-only mode -2). A missing
// file is created and filled from the older remark files first, through a writable handle
// of its own. Result 0, 1 (creating failed) or 2 (opening failed), shown.
void OpenStdBemerkungDatei(int8_t openMode, void* posBlock, int& result);
// Result 0, or 3 (shown).
void CloseStdBemerkungDatei(void* posBlock, int& result);
// Error box: text 1045, the last record-manager status, the text of the code (1046..).
void ShowStdBemerkungFehler(int code);
// Error box with text 1036 + code.
void ShowAltBemerkungFehler(int code);

// The progress window of the import; the frame's progress dialog unless replaced (an empty
// function restores it).
void SetStdBemerkungProgressFactory(std::function<std::unique_ptr<tGrepProgress>(const tGrepProgressParams&)> f);
