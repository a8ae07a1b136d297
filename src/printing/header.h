#pragma once
// The page header of every report page: three cells 250 high across the page with the
// customer logo (or the maker's symbol), the document's titles and source file, the maker
// line, the application title, the print date and time, and "page n of total" over all
// documents printed together. Page content starts GetHeaderHeight() + GetHeaderDistance()
// below the top of the recording.
#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>

#include "platform/printing/canvas.h"

class tPrinting;
class tMetaFileRecorder;

inline constexpr int GetHeaderHeight() { return 250; }
inline constexpr int GetHeaderDistance() { return 100; }

// The maker line at the top of the information cell.
QString BRELOXMakerLine();

// Draws the customer logo into the rectangle when one is set and its file exists and answers
// true; false makes the header draw the maker's symbol. Installed by the media attachments;
// without it there is no logo.
using tClientLogoDrawer = std::function<bool(tMetaFileRecorder&, const platform::tRect&)>;
void SetClientLogoDrawer(tClientLogoDrawer drawer);
// Draws the customer logo through the installed drawer; false when there is no drawer, no
// logo or no logo file (the caller then draws the maker's symbol).
bool DrawClientLogo(tMetaFileRecorder& recorder, const platform::tRect& rect);

// What the header takes from the application object: the header style (0 logo left, 1 logo
// right), the two header texts and the application title, and whether an application object
// exists (only then is a customer logo asked for).
struct tHeaderSettings {
  int Style = 0;
  QString Text1, Text2;
  QString Title;
  bool HasApplication = false;
};
// By default the application object's Druckkopf, Kopftext1, Kopftext2 and title; tests and
// tools may install another source (nullptr restores the default).
void SetHeaderSettingsSource(std::function<tHeaderSettings()> source);
tHeaderSettings HeaderSettings();

// Draws the header into the current page of the document's recorder; Width -1 takes the
// printer's client width. A header style other than 0 and 1 raises
// "Ungültiger Druckkopfstil (%D)." (DrawBRELOXHeader).
void DrawBRELOXHeader(tPrinting& printing, int32_t pageNo, int width);

// "DD/MM/YYYY - HH:NN" with the date and time separators of the system's locale.
QString HeaderDateTimeText(const QDate& date, const QTime& time);
// Shortens a directory (with its trailing separator) by replacing leading folder names with
// "..." until its width, as measured, fits maxWidth.
QString MinimizeName(const QString& directory, int maxWidth, const std::function<int(const QString&)>& width);
