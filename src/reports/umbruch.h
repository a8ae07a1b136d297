#pragma once
// The two text wraps of the list pages, measured with a printing document's recorder in
// page units: a word wrap of short texts (`GetUmbruchPos`) and a character-wise wrap of long
// texts (`UmbrechenText`). Both take at least one character per line, so a column narrower
// than a single character still ends.
#include <QString>
#include <QStringList>
#include <memory>

class tPrinting;

// Number of leading characters of `text` that form the next line at `width`: the longest
// prefix narrower than `width`, cut back after its last separator (" ,.-=/&\:;+*!|" from the
// second character on). 0 for an empty text; at least 1 otherwise.
int GetUmbruchPos(const QString& text, int width, tPrinting* owner);

// The lines of a text wrapped character by character at `width`: a CR (with a following LF)
// ends a line; the text ends at its last significant character; each line has at most 255
// characters. nullptr for a blank text.
std::unique_ptr<QStringList> UmbrechenText(const QString& text, int width, tPrinting* owner);

// The lines a short text takes with `GetUmbruchPos` (trimmed; a blank text takes 1).
int ZaehleUmbruchZeilen(const QString& text, int width, tPrinting* owner);
// The same walk, giving the lines.
QStringList UmbruchZeilen(const QString& text, int width, tPrinting* owner);
