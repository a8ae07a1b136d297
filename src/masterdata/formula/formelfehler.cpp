/*
 * Turns formula error codes into a message and a short name by a linear search of one table. Code
 * 0 means no error and gives empty text; a code missing from the table gets a generic text or
 * short name with the number appended, so every int yields some text.
 */
#include "masterdata/formula/formelfehler.h"

#include "base/lang/languagetexts.h"

namespace {

struct FehlerInfo {
  int code;
  int text;
  const char16_t* shortName;
};

// Several codes share a short name (1005 and 1006, 1011 to 1013), and 2 and 1004 share both text
// and short name.
constexpr FehlerInfo kFehler[] = {
    {1, 651, u"DIV0"},      {2, 652, u"UNG\u00DCLT"},  {3, 653, u"TYPEN"},
    {4, 654, u"\u00DCBERLF"}, {5, 655, u"DEF"},          {1001, 656, u"LEER"},
    {1002, 657, u"TOKEN"},  {1003, 658, u">(,)<"},     {1004, 652, u"UNG\u00DCLT"},
    {1005, 659, u"BEZ"},    {1006, 660, u"BEZ"},       {1007, 661, u"TYP"},
    {1008, 662, u">'<"},    {1009, 663, u"VAL"},       {1010, 664, u"NU"},
    {1011, 665, u">0..9<"}, {1012, 666, u">0..9<"},    {1013, 667, u">0..9<"},
    {1014, 668, u"SFKT"},
};

const FehlerInfo* Find(int code) {
  for (const FehlerInfo& f : kFehler)
    if (f.code == code) return &f;
  return nullptr;
}

}  // namespace

void GetFormelFehlerText(int code, QString& text) {
  if (code == 0) {
    text.clear();
  } else if (const FehlerInfo* f = Find(code)) {
    text = GetLanguageText(f->text);
  } else {
    text = GetLanguageText(669) + QString::number(code);
  }
}

void GetFormelFehlerKurz(int code, QString& text) {
  if (code == 0) {
    text.clear();
  } else if (const FehlerInfo* f = Find(code)) {
    text = QString::fromUtf16(f->shortName);
  } else {
    text = QStringLiteral("FEHLER") + QString::number(code);
  }
}
