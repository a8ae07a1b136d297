#pragma once
// The named fonts of the application (section Fonts of its settings file). Each font is a
// block of consecutive keys sharing the prefix before the first "_": N_Name, N_Height,
// N_Bold, N_Italic, N_Underline, N_Strikeout; a font name therefore holds no "_".
#include <QFont>
#include <QString>
#include <QStringList>

#include "base/collections/collection.h"

class tIniFont : public tStreamable {
 public:
  // Made with Courier New, 10 points, no style.
  explicit tIniFont(const QString& name = QString());
  QString Name;
  QFont Font;
};

class tFontCollection : public tCollection {
 public:
  tFontCollection();
  bool Search(const QString& name, int& index) const;
  // Finds or makes the named entry and copies the font into it.
  void SetFont(const QString& name, const QFont* font);
  // Copies face, size and style; nothing when either is nil.
  static void AssignFont(tIniFont* entry, const QFont* font);
  tIniFont* GetFont(int index) const;
  // The lines of section Fonts in file order. A HEIGHT, BOLD, ITALIC, UNDERLINE or STRIKEOUT
  // value that is no integer is ignored (the font keeps that property).
  void LoadFromList(const QStringList* lines);
};
