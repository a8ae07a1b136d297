/*
 * Parses integer settings values and keeps the named number formats in a collection searched by
 * name without regard to case. The constructor seeds the two defaults, and LoadFromList then
 * overwrites or adds entries from name=value lines, so values read from the settings file take
 * precedence over the defaults. Every write goes through Search inside SetFormat, so a name never
 * gets two entries.
 */
#include "base/settings/zahlenformat.h"

#include "base/text/codepage.h"

bool IniStrToInt(const QString& text, int32_t& value) {
  QString s = text.trimmed();
  int base = 10;
  bool negative = false;
  if (s.startsWith(u'-')) {
    negative = true;
    s.remove(0, 1);
  } else if (s.startsWith(u'+')) {
    s.remove(0, 1);
  }
  if (s.startsWith(u'$')) {
    base = 16;
    s.remove(0, 1);
  } else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
    base = 16;
    s.remove(0, 2);
  }
  // A sign after the prefix is refused here because toLongLong would accept it: "$-5" and "--5"
  // both fail.
  if (s.isEmpty() || s.startsWith(u'-') || s.startsWith(u'+')) return false;
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok, base);
  if (!ok) return false;
  const qlonglong signedValue = negative ? -v : v;
  // Hexadecimal may go up to UINT32_MAX: "$FFFFFFFF" gives 4294967295, which passes; "-$FFFFFFFF"
  // gives -4294967295, which is below INT32_MIN and fails.
  if (signedValue < INT32_MIN || signedValue > (base == 16 ? qlonglong(UINT32_MAX) : qlonglong(INT32_MAX)))
    return false;
  // Going through uint32_t wraps values above INT32_MAX into negatives, so 4294967295 is stored as
  // -1.
  value = static_cast<int32_t>(static_cast<uint32_t>(signedValue));
  return true;
}

tZahlenFormatCollection::tZahlenFormatCollection() : tCollection(10, 5) { AddDefaults(); }

void tZahlenFormatCollection::AddDefaults() {
  SetFormat(QStringLiteral("Globale_Anzahl_Stellen"), 12);
  SetFormat(QStringLiteral("Globale_Anzahl_Nk"), 3);
}

tZahlenFormat* tZahlenFormatCollection::GetFormat(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // Items that are not tZahlenFormat come back as nullptr, and Search skips them.
  return dynamic_cast<tZahlenFormat*>(At(index));
}

bool tZahlenFormatCollection::Search(const QString& name, int& index) const {
  const QString key = UpperCaseGerman(name);
  for (int i = 0; i < Count(); ++i) {
    const tZahlenFormat* f = GetFormat(i);
    // The first match wins. Because SetFormat never adds a name that Search finds, there is at
    // most one match.
    if (f && UpperCaseGerman(f->Name) == key) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

void tZahlenFormatCollection::SetFormat(const QString& name, int32_t value) {
  int index = -1;
  if (Search(name, index)) {
    // Not null here, since Search only reports indices whose format it could read.
    GetFormat(index)->Value = value;
    return;
  }
  Insert(std::make_unique<tZahlenFormat>(name, value));
}

void tZahlenFormatCollection::LoadFromList(const QStringList* lines) {
  if (!lines) return;
  for (const QString& line : *lines) {
    const qsizetype eq = line.indexOf(u'=');
    // Skips lines without '=' and lines with an empty name. The name is taken untrimmed, while the
    // value text is trimmed by IniStrToInt.
    if (eq <= 0) continue;
    int32_t value = 0;
    // A value that is no integer would stop the whole start: the format keeps its value.
    if (!IniStrToInt(line.mid(eq + 1), value)) continue;
    SetFormat(line.left(eq), value);
  }
}
