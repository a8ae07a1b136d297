/*
 * Keeps the application's named fonts and fills them from the name=value lines of a settings
 * section. LoadFromList builds each block's font in one working QFont and hands it to SetFont when
 * the block prefix changes. SetFont finds the entry by German upper-case name or inserts a new
 * one, then AssignFont copies face, size and style into it.
 */
#include "base/settings/inifont.h"

#include "base/text/codepage.h"
#include "base/settings/fontsettings.h"
#include "base/settings/zahlenformat.h"

tIniFont::tIniFont(const QString& name) : Name(name) {
  Font.setFamily(QStringLiteral("Courier New"));
  Font.setPointSize(10);
  SetFontStyles(Font, 0);
}

tFontCollection::tFontCollection() : tCollection(10, 5) {}

tIniFont* tFontCollection::GetFont(int index) const {
  // An index out of range, or an item that is no tIniFont, gives nullptr.
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<tIniFont*>(At(index));
}

bool tFontCollection::Search(const QString& name, int& index) const {
  const QString key = UpperCaseGerman(name);
  for (int i = 0; i < Count(); ++i) {
    const tIniFont* f = GetFont(i);
    if (f && UpperCaseGerman(f->Name) == key) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

void tFontCollection::AssignFont(tIniFont* entry, const QFont* font) {
  if (!entry || !font) return;
  entry->Font.setFamily(font->family());
  // A pixel size is taken before a point size; a font with neither leaves the entry's size as it
  // was.
  if (font->pixelSize() > 0) entry->Font.setPixelSize(font->pixelSize());
  else if (font->pointSizeF() > 0) entry->Font.setPointSizeF(font->pointSizeF());
  SetFontStyles(entry->Font, FontStyles(*font));
}

void tFontCollection::SetFont(const QString& name, const QFont* font) {
  int index = -1;
  tIniFont* entry = nullptr;
  if (Search(name, index)) {
    entry = GetFont(index);
  } else {
    auto made = std::make_unique<tIniFont>(name);
    entry = made.get();
    Insert(std::move(made));
  }
  AssignFont(entry, font);
}

void tFontCollection::LoadFromList(const QStringList* lines) {
  if (!lines || lines->isEmpty()) return;
  QFont working;
  // The value of the first line with that name, as a list of name=value lines gives it.
  auto valueOf = [lines](const QString& name) {
    for (const QString& l : *lines) {
      const qsizetype eq = l.indexOf(u'=');
      if (eq >= 0 && l.left(eq).compare(name, Qt::CaseInsensitive) == 0) return l.mid(eq + 1);
    }
    return QString();
  };
  // The block is the text before the first "_", or before "=" when there is none;
  // "Liste_Height=-13" gives "Liste".
  auto blockOf = [](const QString& line) {
    const qsizetype us = line.indexOf(u'_');
    return us < 0 ? line.left(line.indexOf(u'=')) : line.left(us);
  };
  QString block = blockOf(lines->front());
  for (const QString& line : *lines) {
    const QString lineBlock = blockOf(line);
    // At a block change the finished font is stored and height and styles are reset, but the face
    // is not, so a block without a Name key keeps the previous block's face.
    if (UpperCaseGerman(lineBlock) != UpperCaseGerman(block)) {
      SetFont(block, &working);
      SetFontHeight(working, 0);
      SetFontStyles(working, 0);
      block = lineBlock;
    }
    const qsizetype us = line.indexOf(u'_');
    const qsizetype eq = line.indexOf(u'=');
    if (us < 0 || eq < 0 || eq < us) continue;
    const QString key = line.mid(us + 1, eq - us - 1).toUpper();
    // For a key that repeats, the first line's value is used on every occurrence.
    const QString value = valueOf(line.left(eq));
    if (key == QLatin1String("NAME")) {
      working.setFamily(value);
      continue;
    }
    int32_t number = 0;
    if (!IniStrToInt(value, number)) continue;  // no integer: ignored, the font keeps it
    // Only the low byte counts, so 256 reads as off; flags are only ever switched on here, since
    // the reset happens per block.
    const bool on = (number & 0xFF) != 0;
    if (key == QLatin1String("HEIGHT")) SetFontHeight(working, number);
    else if (key == QLatin1String("BOLD")) { if (on) working.setBold(true); }
    else if (key == QLatin1String("ITALIC")) { if (on) working.setItalic(true); }
    else if (key == QLatin1String("UNDERLINE")) { if (on) working.setUnderline(true); }
    else if (key == QLatin1String("STRIKEOUT")) { if (on) working.setStrikeOut(true); }
  }
  // The last block has no following change, so it is stored here.
  SetFont(block, &working);
}
