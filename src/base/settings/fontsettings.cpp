/*
 * Converts between QFont and the style bits and heights of the settings files, and reads a
 * section's font. CreateFontFromSettings gets the application's settings file from
 * CreateAppIniFile and passes it to ReadFontFromIni, which checks the face with IsFontInstalled.
 * Any failure becomes an error box, and a font is returned either way.
 */
#include "base/settings/fontsettings.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include "base/stream/exceptions.h"
#include "base/lang/messages.h"

tFontStyles FontStyles(const QFont& font) {
  tFontStyles s = 0;
  if (font.bold()) s |= fsBold;
  if (font.italic()) s |= fsItalic;
  if (font.underline()) s |= fsUnderline;
  if (font.strikeOut()) s |= fsStrikeOut;
  return s;
}

void SetFontStyles(QFont& font, tFontStyles styles) {
  font.setBold(styles & fsBold);
  font.setItalic(styles & fsItalic);
  font.setUnderline(styles & fsUnderline);
  font.setStrikeOut(styles & fsStrikeOut);
}

int FontHeight(const QFont& font) {
  // A size in pixels is returned negated; for 12 points the result is -(int)(16 + 0.5) = -16.
  if (font.pixelSize() > 0) return -font.pixelSize();
  // A size in points at the screen's 96 pixels per inch.
  return -static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
}

// The sign is dropped, so -13 and 13 both give a pixel size of 13; height 0 falls back to 8 points
// only when the default QFont has no point size.
void SetFontHeight(QFont& font, int height) {
  // Height 0 is the default size; positive heights (cell heights) are taken as pixel sizes.
  if (height == 0) font.setPointSize(QFont().pointSize() > 0 ? QFont().pointSize() : 8);
  else font.setPixelSize(height < 0 ? -height : height);
}

bool IsFontInstalled(const QString& face) {
  if (face.isEmpty()) return false;
  // The font database is asked only when a GUI application runs; without one, the substitute list
  // alone decides.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (const QString& f : QFontDatabase::families())
      if (f.compare(face, Qt::CaseInsensitive) == 0) return true;
  }
  // The faces the program names are supplied by metric-compatible substitutes.
  static const QStringList substituted = {QStringLiteral("Arial"), QStringLiteral("Courier New"),
                                          QStringLiteral("Times New Roman"), QStringLiteral("MS Sans Serif")};
  for (const QString& f : substituted)
    if (f.compare(face, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void ReadFontFromIni(QFont& font, tBreloxCustomIniFile& ini, const QString& section) {
  const QString face = ini.ReadString(section, QStringLiteral("Schriftname"), QStringLiteral("Arial"));
  const int size = ini.ReadInteger(section, QStringLiteral("Schriftgröße"), 8);
  const tFontStyles styles = ini.ReadFontStyle(section, QStringLiteral("Schriftstiel"), 0);
  // An unknown face or a size of 0 or less discards all three values read, the styles as well.
  if (!IsFontInstalled(face) || size <= 0) {
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(8);
    SetFontStyles(font, 0);
    return;
  }
  font.setFamily(face);
  font.setPointSize(size);
  SetFontStyles(font, styles);
}

QFont CreateFontFromSettings(const QString& section) {
  QFont font;
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) throw Exception(QStringLiteral("Ungültige Einstellungsdateiinstanz."));
    ReadFontFromIni(font, *ini, section);
  } catch (const std::exception& e) {
    // Exception carries its own message; other standard exceptions fall back to what().
    const auto* ex = dynamic_cast<const Exception*>(&e);
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.\r") +
              (ex ? ex->Message() : QString::fromUtf8(e.what())));
  }
  return font;
}
