/*
 * Stores standard remarks in one record-manager file and carries remarks over from the older
 * per-work-method files. OpenStdBemerkungDatei finds the file in the master-data folder and, when
 * it is missing, creates it and runs the import through a writable handle of its own. It then
 * opens the file on the caller's position block in the caller's mode. tStdBemerkung holds one
 * record image: the constructor writes the key into its first bytes, Read and Write move the whole
 * image through that block, and the text accessors change the length field and text bytes in
 * between. Failures of the new file are shown through ShowStdBemerkungFehler, those of the older
 * files through ShowAltBemerkungFehler.
 */
#include "masterdata/stdbemerkung.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/numbertexts.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "frame/grepbase.h"
#include "platform/hooks.h"
#include "masterdata/grundliste.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"

namespace {

constexpr uint16_t kOpCreate = 14;
constexpr uint8_t kOpOpen = 200;
constexpr int8_t kOpenNormal = 0;
constexpr int8_t kOpenReadOnly = -2;
constexpr int kKeyLaenge = 8;
// Records of the older remark files: 10 bytes not read, then ten lines of 78 bytes.
constexpr int kAltSatzLaenge = 790;
constexpr int kAltZeilen = 10;
constexpr int kAltZeileLaenge = 78;
constexpr int kAltZeileOffset = 10;

// One function object shared by the whole process, created empty on first use.
// SetStdBemerkungProgressFactory replaces it and CreateProgress reads it.
std::function<std::unique_ptr<tGrepProgress>(const tGrepProgressParams&)>& progressFactory() {
  static std::function<std::unique_ptr<tGrepProgress>(const tGrepProgressParams&)> f;
  return f;
}

// Uses the installed factory when one is set; an empty function falls back to
// MakeDefaultGrepProgress. The caller checks the result for null before stepping it.
std::unique_ptr<tGrepProgress> CreateProgress(const tGrepProgressParams& p) {
  if (progressFactory()) return progressFactory()(p);
  return MakeDefaultGrepProgress(p);
}

// File layout of "bemerk.dat": record length 48, page size 1024, one key, variable
// records with compression; key 0 at position 1, 8 bytes, modifiable, extended type 10.
std::array<uint8_t, 32> BemerkungFileLayout() {
  // Bytes not set below stay zero; multi-byte values are stored low byte first, as the 1024 at
  // bytes 2 and 3 shows.
  std::array<uint8_t, 32> layout{};
  layout[0] = 48;
  layout[2] = 0x00;
  layout[3] = 0x04;  // 1024
  layout[4] = 1;
  layout[10] = 9;
  layout[16] = 1;
  layout[18] = kKeyLaenge;
  layout[20] = 0x02;
  layout[21] = 0x01;  // 0x102
  layout[26] = 10;
  return layout;
}

// The position block is only needed for the create call, since the file is opened again
// afterwards. Returns true only for status 0; the status stays in BtrvLastStatus for the error
// box.
bool CreateStdBemerkungDatei(const QString& fileName) {
  std::array<uint8_t, 32> layout = BemerkungFileLayout();
  tBemerkungDatei pb{};
  QByteArray name = QFile::encodeName(fileName);
  uint16_t len = static_cast<uint16_t>(layout.size());
  // Key number -1: the create fails when the file exists.
  BtrvLastStatus = BtrvCall(kOpCreate, pb.data(), layout.data(), len, name.data(), NameKeyLength(name), -1);
  return BtrvLastStatus == 0;
}

// The older key: number and addition without blanks, right-aligned to 5, with its length byte.
std::array<uint8_t, 6> AltKey(const tStandardtext& text) {
  QString k = text.Nummer + text.Zusatz;
  k.remove(u' ');
  // Keeps the last five characters and pads on the left: Nummer "12 3" and Zusatz "A" give "123A",
  // then " 123A", stored after the length byte 5.
  k = k.right(5).rightJustified(5, u' ');
  const QByteArray b = UnicodeToAnsi(k);
  std::array<uint8_t, 6> key{};
  key[0] = 5;
  // The copy stops at the converted size, so a conversion giving fewer than five bytes leaves zero
  // bytes at the end of the key.
  for (int i = 0; i < 5 && i < b.size(); ++i) key[i + 1] = static_cast<uint8_t>(b[i]);
  return key;
}

// Imports the remarks of one work method. For each standard text of its file it looks up the older
// record by the text's older key, reads it and writes its ten lines as one new remark through
// posBlock. Texts without an older record are skipped silently; a failed read shows an error and
// goes on with the next text.
void ImportAltBemerkungen(const QString& code, void* posBlock) {
  tBemerkungDatei alt{};
  BtrvOpen(alt.data(), GetAltBemerkungDatei(code), kOpenReadOnly, kOpOpen);
  if (!BtrvOk()) {
    ShowAltBemerkungFehler(sbOeffnen);
    return;
  }
  tStandardliste texts(100, 50);
  bool ok = true;
  // When loading the standard texts reports failure nothing is imported, but the older file is
  // still closed below.
  texts.LoadFromFile(StammApp() ? StammApp()->GetStdTextDatei(code) : QString(), ok);
  if (ok) {
    for (int i = 1; i <= texts.Count(); ++i) {
      const tStandardtext& text = *texts.GetItem(i);
      std::array<uint8_t, 6> key = AltKey(text);
      // This first call only tests whether an older record exists; texts without one are skipped.
      BtrvGetKeyEqual(alt.data(), key.data(), static_cast<uint16_t>(key.size()), 0);
      if (!BtrvOk()) continue;
      std::array<uint8_t, kAltSatzLaenge> satz{};
      uint16_t len = kAltSatzLaenge;
      BtrvGet(alt.data(), satz.data(), len, key.data(), static_cast<uint16_t>(key.size()), 0, 0);
      if (!BtrvOk()) {
        ShowAltBemerkungFehler(sbLesen);
        continue;
      }
      // The new remark is keyed by the text's own key, which the constructor passes through the
      // key rule.
      tStdBemerkung remark(text.GetKey());
      QString body;
      for (int z = 0; z < kAltZeilen; ++z) {
        const uint8_t* line = satz.data() + kAltZeileOffset + z * kAltZeileLaenge;
        // The first byte of each line is its length, capped at 77 so the copy never reaches into
        // the next line: a length byte of 200 still gives 77 bytes.
        const int n = std::min<int>(line[0], kAltZeileLaenge - 1);
        QByteArray bytes(reinterpret_cast<const char*>(line + 1), n);
        while (!bytes.isEmpty() && bytes.endsWith(' ')) bytes.chop(1);
        // Every one of the ten lines, empty ones too, gets CR LF, so each imported body ends with
        // ten line ends.
        body += OemToUnicode(bytes) + QStringLiteral("\r\n");
      }
      remark.SetText(body);
      // Write updates a remark that already exists, so an import over existing remarks overwrites
      // them.
      remark.Write(posBlock);
    }
  }
  BtrvClose(alt.data());
  if (!BtrvOk()) ShowAltBemerkungFehler(sbSchliessen);
}

// Runs the import for each catalogue entry whose older remark file exists, stepping the progress
// window once per entry. Returns without importing when there is no application, no catalogue file
// or no loaded catalogue.
void ImportAlleAltBemerkungen(void* posBlock) {
  tStammApp* app = StammApp();
  if (!app || !QFile::exists(app->GetAVKatalogDatei()) || !app->AVKatalog) return;
  const tAVListe& katalog = *app->AVKatalog;
  QString count;
  // The entry count, formatted with width 3, is put in front of language text 1044 as the progress
  // text.
  IntToStrWidth(katalog.Count(), 3, count);
  tGrepProgressParams params;
  params.Min = 0;
  params.Max = katalog.Count();
  params.Caption = GetLanguageText(1043);
  params.Text = count + GetLanguageText(1044);
  params.Step = 1;
  params.CancelVisible = false;
  std::unique_ptr<tGrepProgress> progress = CreateProgress(params);
  for (int i = 1; i <= katalog.Count(); ++i) {
    if (progress) progress->StepIt();
    const QString code = katalog.GetItem(i)->Code;
    const QString file = GetAltBemerkungDatei(code);
    // GetAltBemerkungDatei is empty for codes that do not trim to two characters, so such entries
    // are skipped; ImportAltBemerkungen works out the same name again.
    if (!file.isEmpty() && QFile::exists(file)) ImportAltBemerkungen(code, posBlock);
  }
}

}  // namespace

// An empty function makes later imports use the default progress window again; the hook note
// records whether a factory was set.
void SetStdBemerkungProgressFactory(std::function<std::unique_ptr<tGrepProgress>(const tGrepProgressParams&)> f) {
  platform::noteHook("SetStdBemerkungProgressFactory", static_cast<bool>(f));
  progressFactory() = std::move(f);
}

// ---------------------------------------------------------------- names and keys

QString BuildStdBemerkungKey(const QString& text) {
  QString k = text;
  k.remove(u' ');
  k.remove(u'.');
  // Cuts to seven characters and pads on the right: "01.2 A" becomes "012A" and then "012A"
  // followed by three blanks.
  return k.left(7).leftJustified(7, u' ');
}

QString GetStdBemerkungDatei() {
  const QString folder = StammApp() ? StammApp()->GetStammdatenPfad() : QString();
  // The folder is joined without a separator, so the master-data path has to end with one.
  return FindFileAnyCase(folder + QStringLiteral("bemerk.dat"));
}

QString GetAltBemerkungDatei(const QString& code) {
  // Only codes that trim to exactly two characters have an older file; the first two untrimmed
  // characters form the name.
  if (TrimKatalogText(code).size() != 2) return {};
  tStammApp* app = StammApp();
  const QString folder = app ? app->GetStammdatenPfad() : QString();
  // With long codes the two-character code is converted to four characters for "bem" + code +
  // ".dat"; otherwise code "AB" gives the name "bemerk.tAB".
  if (app && app->GetLongCodes()) {
    QString code4;
    ConvertCode2ToCode4(code.left(2), code4);
    return FindFileAnyCase(folder + QStringLiteral("bem") + code4 + QStringLiteral(".dat"));
  }
  return FindFileAnyCase(folder + QStringLiteral("bemerk.t") + code.left(2));
}

// ---------------------------------------------------------------- messages and file

void ShowStdBemerkungFehler(int code) {
  // Code 0 shows nothing, so callers pass their result unchecked. The code picks text 1045 + code:
  // sbSchreiben (5) uses text 1050.
  if (code == 0) return;
  // The box names the file's folder and why it could not be made or used.
  ShowError(GetLanguageText(1045) + QString::number(BtrvLastStatus) + GetLanguageText(1045 + code) + u'\r' +
            BtrvFileReason(GetStdBemerkungDatei(), BtrvLastStatus));
}

void ShowAltBemerkungFehler(int code) {
  if (code == 0) return;
  // sbOeffnen, sbSchliessen and sbLesen pick texts 1038, 1039 and 1040.
  ShowError(GetLanguageText(1036 + code));
}

// Turns BtrvErrorReports off for the calls that follow; a failure is reported once, at the end, by
// ShowStdBemerkungFehler with the result code.
void OpenStdBemerkungDatei(int8_t openMode, void* posBlock, int& result) {
  result = sbOk;
  BtrvErrorReports = false;
  const QString fileName = GetStdBemerkungDatei();
  // A missing file is created and filled before the caller's open; an existing file is opened
  // directly, without an import.
  if (!QFile::exists(fileName)) {
    if (CreateStdBemerkungDatei(fileName)) {
      // The import writes, so it runs on a writable handle of its own, whatever the caller
      // opens the file for.
      tBemerkungDatei writable{};
      BtrvOpen(writable.data(), fileName, kOpenNormal, kOpOpen);
      if (BtrvOk()) {
        ImportAlleAltBemerkungen(writable.data());
        BtrvClose(writable.data());
      } else {
        result = sbOeffnen;
      }
    } else {
      // A failed create skips both the import and the caller's open, so posBlock is not opened.
      result = sbAnlegen;
    }
  }
  if (result == sbOk) {
    BtrvOpen(posBlock, fileName, openMode, kOpOpen);
    if (!BtrvOk()) result = sbOeffnen;
  }
  // Shows one box for whichever step failed; nothing for sbOk.
  ShowStdBemerkungFehler(result);
}

// result is always set; the box appears only when the close fails.
void CloseStdBemerkungDatei(void* posBlock, int& result) {
  result = sbOk;
  BtrvClose(posBlock);
  if (!BtrvOk()) {
    result = sbSchliessen;
    ShowStdBemerkungFehler(result);
  }
}

// ---------------------------------------------------------------- tStdBemerkung

tStdBemerkung::tStdBemerkung(const QString& code) : Key(BuildStdBemerkungKey(code)), Satz_(kStdBemerkungSatzLaenge, 0) {
  const QByteArray k = UnicodeToAnsi(Key).left(7);
  Satz_[0] = static_cast<uint8_t>(k.size());
  std::memcpy(Satz_.data() + 1, k.constData(), static_cast<size_t>(k.size()));
}

uint16_t tStdBemerkung::GetLength() const {
  // The length sits low byte first at bytes 48 and 49; a value above 4000 is reported as 4000, so
  // the text accessors never read past the image: bytes 0x10, 0x27 (10000) give 4000.
  const uint16_t n = static_cast<uint16_t>(Satz_[kStdBemerkungLaengeOffset] | (Satz_[kStdBemerkungLaengeOffset + 1] << 8));
  return std::min<uint16_t>(n, kStdBemerkungTextMax);
}

void tStdBemerkung::SetLength(uint16_t length) {
  Satz_[kStdBemerkungLaengeOffset] = static_cast<uint8_t>(length & 0xFF);
  Satz_[kStdBemerkungLaengeOffset + 1] = static_cast<uint8_t>(length >> 8);
}

// Direction 0 turns the text bytes from the DOS code page to Windows, any other value does the
// reverse; only the first GetLength bytes change.
void tStdBemerkung::ConvertText(int direction) {
  uint8_t* text = Satz_.data() + kStdBemerkungTextOffset;
  const int n = GetLength();
  for (int i = 0; i < n; ++i) text[i] = direction == 0 ? OemToAnsiByte(text[i]) : AnsiToOemByte(text[i]);
}

// Only the first eight bytes, the key set by the constructor, go into the lookup. On success the
// whole image is replaced by the file's record; on failure the object stays as it was and result
// is sbLesen.
void tStdBemerkung::Read(void* posBlock, int& result) {
  std::array<uint8_t, kKeyLaenge> key{};
  std::copy_n(Satz_.begin(), kKeyLaenge, key.begin());
  std::vector<uint8_t> buffer(kStdBemerkungSatzLaenge, 0);
  uint16_t len = kStdBemerkungSatzLaenge;
  BtrvGet(posBlock, buffer.data(), len, key.data(), kKeyLaenge, 0, 0);
  if (!BtrvOk()) {
    result = sbLesen;
    return;
  }
  Satz_ = std::move(buffer);
  // A stored length beyond the text capacity is cut to it.
  SetLength(GetLength());
  // The file holds DOS text. The conversion runs after the length is capped, so it stays inside
  // the image.
  ConvertText(0);
  result = sbOk;
}

// The text is turned to the DOS code page in place, stored and turned back, so the object holds
// Windows text again even after a failed call.
bool tStdBemerkung::Write(void* posBlock) {
  BtrvErrorReports = false;
  std::array<uint8_t, kKeyLaenge> key{};
  std::copy_n(Satz_.begin(), kKeyLaenge, key.begin());
  // The get-equal result decides between update and insert.
  BtrvGetKeyEqual(posBlock, key.data(), kKeyLaenge, 0);
  const bool exists = BtrvOk();
  ConvertText(1);
  if (exists) {
    // The read positions the file on the record; the whole image replaces it.
    std::vector<uint8_t> scratch(kStdBemerkungSatzLaenge, 0);
    uint16_t len = kStdBemerkungSatzLaenge;
    BtrvGet(posBlock, scratch.data(), len, key.data(), kKeyLaenge, 0, 0);
    // When the positioning read fails the update is skipped, and ok below takes that read's
    // failure.
    if (BtrvOk()) BtrvUpdate(posBlock, Satz_.data(), kStdBemerkungSatzLaenge, key.data(), kKeyLaenge, 0);
  } else {
    BtrvInsert(posBlock, Satz_.data(), kStdBemerkungSatzLaenge, key.data(), kKeyLaenge, 0);
  }
  // ok is taken before the conversion back, so it is the status of the file call.
  const bool ok = BtrvOk();
  ConvertText(0);
  if (!ok) ShowStdBemerkungFehler(sbSchreiben);
  return ok;
}

// Counts CRs plus one: "a\r\nb" gives 2. A text ending in CR LF counts an empty last line, so an
// imported ten-line remark gives 11. An empty text gives 0.
int tStdBemerkung::GetLineCount() const {
  const int n = GetLength();
  if (n == 0) return 0;
  const uint8_t* text = Satz_.data() + kStdBemerkungTextOffset;
  return static_cast<int>(std::count(text, text + n, uint8_t{'\r'})) + 1;
}

QString tStdBemerkung::GetLine(int n) const {
  if (n < 1 || n > GetLineCount()) return {};
  const uint8_t* text = Satz_.data() + kStdBemerkungTextOffset;
  const int len = GetLength();
  int line = 1;
  int start = 0;
  for (int i = 0; i <= len; ++i) {
    if (i == len || text[i] == '\r') {
      if (line == n) return AnsiToUnicode(QByteArray(reinterpret_cast<const char*>(text + start), i - start));
      ++line;
      start = i + 1;
      // Advancing i as well keeps the loop from testing the skipped LF again.
      if (start < len && text[start] == '\n') ++start, ++i;
    }
  }
  return {};
}

// Zeroes only the length field and the text; the key bytes stay.
void tStdBemerkung::Clear() {
  SetLength(0);
  std::fill(Satz_.begin() + kStdBemerkungTextOffset, Satz_.end(), uint8_t{0});
}

void tStdBemerkung::CopyText(QByteArray& buffer) const {
  // Any buffer, null or of another size, ends at 4002 bytes and is zeroed first. At most 4000 text
  // bytes are copied, so at least two zero bytes follow the text.
  if (buffer.isNull() || buffer.size() != kStdBemerkungTextPuffer) buffer.resize(kStdBemerkungTextPuffer);
  buffer.fill('\0');
  std::memcpy(buffer.data(), Satz_.data() + kStdBemerkungTextOffset, GetLength());
}

// Clearing first keeps no bytes of a longer old text. The text is cut at its first zero byte and
// then to 4000 bytes: 4500 bytes without a zero keep the first 4000.
void tStdBemerkung::SetText(const QString& text) {
  Clear();
  QByteArray b = UnicodeToAnsi(text);
  const int zero = static_cast<int>(b.indexOf('\0'));
  if (zero >= 0) b.truncate(zero);
  b.truncate(kStdBemerkungTextMax);
  std::memcpy(Satz_.data() + kStdBemerkungTextOffset, b.constData(), static_cast<size_t>(b.size()));
  SetLength(static_cast<uint16_t>(b.size()));
}

QString tStdBemerkung::GetText() const {
  // Only GetLength bytes are used, so the zero bytes after the text never reach the result.
  return AnsiToUnicode(QByteArray(reinterpret_cast<const char*>(Satz_.data() + kStdBemerkungTextOffset), GetLength()));
}
