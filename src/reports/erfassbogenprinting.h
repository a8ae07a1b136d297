#pragma once
// Blank data-entry sheets for the handheld recorders. Each sheet kind is a landscape printing
// document that draws in page units of 0.1 mm relative to the printable area's corner (margin
// mode 0). The texts come from the caller through the five callbacks of the information
// record, so the sheets know nothing of the study.
//
// Family tree: tErfassbogenPrinting (logo, 180 degrees, first page, file name)
//   - tErfassbogenPrnZLHand                   ZENTRALOG sheet for recording by hand
//   - tErfassbogenPrnEx (information record)
//       - tErfassbogenPrnZL (key grid)        3x10, 3x20, 3x30, 1x10 with remarks
//       - tErfassbogenPrnTP                   TRAXPAD list
//       - tErfassbogenPrnTPEx                 TRAXPAD grid (also the continuous ZENTRALOG sheet)
//       - tErfassbogenPrnHand                 table for recording by hand
#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "masterdata/stdbemerkung.h"
#include "printing/printing.h"

class tAblauftext;
class tEFGListe;

// The information record: the four numbers and the five callbacks. The sheets keep a copy.
struct tErfassbogenInfo {
  int32_t EintraegeProBogen = 0;  // sequence entries per sheet (0: key labels only)
  int32_t ErsteZelle = 0;         // first key cell used for sequence numbers
  int32_t LetzteZelle = 0;        // last key cell used for sequence numbers
  int32_t AnzahlAblaeufe = 0;     // sequences to print (the highest sequence number)
  // (number) -> text
  std::function<QString(int32_t)> DoGetText;
  // (number) -> time-kind code
  std::function<QString(int32_t)> DoGetZA;
  // (number, var exists, var sequence code, var sequence text)
  std::function<void(int32_t, bool&, QString&, QString&)> DoGetExtText;
  // (number) -> the sequence text or nullptr
  std::function<const tAblauftext*(int32_t)> DoGetAblauftext;
  // (key cell, var key character (0: no key), var key label, var key name)
  std::function<void(int32_t, QChar&, QString&, QString&)> DoGetMakro;
};

// Landscape, A4 2970 x 2100; the sheet areas below are in these units.
inline constexpr int kErfassbogenZLBreite = 2830;   // ZENTRALOG key sheet width
inline constexpr int kErfassbogenTPBreite = 2610;   // list and grid area
inline constexpr int kErfassbogenTPHoehe = 1800;
inline constexpr int kErfassbogenHandBreite = 2660;  // manual table area
inline constexpr int kErfassbogenHandHoehe = 1830;

class tErfassbogenPrinting : public tPrinting {
 public:
  tErfassbogenPrinting(const QString& fileName, bool logo, int32_t firstPage, bool rotate180);

  bool Logo = false;
  bool Rotate180 = false;
  int32_t FirstPage = 1;
  QString FileName;
  // The sheet origin in recording units (relative to the printable area).
  int32_t X = 0, Y = 0;

  int32_t GetPageRotation(int32_t pageNo) override;
  // The job's title, and so its PDF's name: the study file's name (without its folder) and
  // " Erfassungsbogen", as the forms print names its job; the program's title without a file.
  QString GetTitle() override;

  // "Seite n" and "Datei: name" (the name without its folder).
  static QString PageText(int32_t pageNo);
  QString FileText() const;
  // The origin from paper coordinates: the unprintable left and top margins are subtracted,
  // never below 0.
  void SetOrigin(int32_t paperX, int32_t paperY);
  // The title line at the origin (baseline alignment): the title in "Avant Guard" (Arial when
  // that face is missing) 5.5 mm from X (+150 with a logo), clipped at X + 1050; the file text
  // in 3.5 mm from X + 1850, clipped 30 before the page text; the page text right-aligned at
  // X + width.
  void DrawTitle(const QString& title, int32_t width, int32_t pageNo, bool withLogo);
  // The customer logo framed in 130 x 130 (inset 10), else the maker's symbol, at the origin.
  void DrawLogo();
  // The font of the title line.
  static QString TitleFontName();

 protected:
  // Registers pages first..first + count - 1.
  void AddPages(int32_t count);
  // The information box (text 880, a blank, text 881) when pages exist.
  void ShowMarginWarning();
};

class tErfassbogenPrnEx : public tErfassbogenPrinting {
 public:
  tErfassbogenPrnEx(const QString& fileName, const tErfassbogenInfo& info, bool logo, int32_t firstPage,
                    bool rotate180);
  ~tErfassbogenPrnEx() override;

  // The record (the printing base's `Info` is its free text for form fields).
  const tErfassbogenInfo& GetInfo() const { return Info_; }

  // The callbacks; an unassigned one raises "Ereignis nicht zugeordnet." naming
  // "tErfassbogenPrnEx.DoGetText" and so on.
  QString DoGetText(int32_t nr) const;
  QString DoGetZA(int32_t nr) const;
  void DoGetExtText(int32_t nr, bool& exists, QString& code, QString& text) const;
  const tAblauftext* DoGetAblauftext(int32_t nr) const;
  void DoGetMakro(int32_t cell, QChar& key, QString& label, QString& name) const;

  // Pages for n sequences with P entries per page: 1 for n <= 0 (or P <= 0), else
  // (n - 1) div P + 1. Never negative, never a division by zero.
  static int32_t PageCountFor(int32_t sequences, int32_t perPage);

  // The influence-factor catalogue the EFG texts come from (the master data's by default).
  const tEFGListe* EFGKatalog = nullptr;
  // The catalogue text of an EFG code: the code cut to 2 characters, width 20; blanks for an
  // empty code or one not in the catalogue.
  QString GetEFGText(const QString& code) const;

  // The standard remark of a sequence text, read from the open remark file; nullptr when the
  // file is not open, the text has no remark or the remark cannot be read (shown, text 876).
  std::unique_ptr<tStdBemerkung> GetStdBemerkung(const tAblauftext& text);
  // Opens the remark file for the document's lifetime (read-only).
  void OpenBemerkungen();
  bool BemerkungenOffen() const { return BemDateiOffen; }

 protected:
  tErfassbogenInfo Info_;
  tBemerkungDatei BemDatei{};
  bool BemDateiOffen = false;
};

// The document for a device family and layout, or nullptr for another combination (see the
// factory table in erfassbogenfactory.cpp).
std::unique_ptr<tErfassbogenPrinting> CreateErfassbogenPrinting(int family, int layoutZL, int layoutTP,
                                                                const QString& fileName,
                                                                const tErfassbogenInfo& info, bool logo,
                                                                bool timeKind, int32_t firstPage,
                                                                bool rotate180);
