/*
 * Fills language drop-down lists and reads or sets their choice, keeping each language number as
 * its item's data so the choice does not depend on the position or the shown name. Every routine
 * first checks the box through checkBox.
 */
#include "base/ui/languagecombobox.h"

#include <QComboBox>

#include "base/stream/exceptions.h"

namespace {
void checkBox(QComboBox* box, const char* routine) {
  if (!box)
    throw EDevException(QStringLiteral("Ungültige Aufklapplisteninstanz."), QString::fromLatin1(routine));
}
}  // namespace

void FillLanguageComboBox(QComboBox* box, tLanguageSet languages) {
  checkBox(box, "FillLanguageComboBox");
  box->clear();
  QList<std::pair<QString, int>> items;
  // Each language whose bit is in the set adds one (name, number) pair. The stable sort below
  // orders them by locale-aware name and keeps number order for equal names, so the box shows the
  // names alphabetically.
  for (uint8_t l = 0; l < kLanguageCount; ++l)
    if (languages & LanguageBit(l)) items.append({GetLanguageName(l), l});
  // A sorted list: the names in alphabetical order (locale-aware, like the platform's list).
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return QString::localeAwareCompare(a.first, b.first) < 0;
  });
  for (const auto& [name, number] : items) box->addItem(name, number);
}

uint8_t GetSelectedLanguage(QComboBox* box) {
  checkBox(box, "GetSelectedLanguage");
  if (box->currentIndex() < 0)
    throw EDevException(QStringLiteral("Ungültige Sprachauswahl."), QStringLiteral("GetSelectedLanguage"));
  // The number comes back from the item data, not from the index, because sorting changed the item
  // order.
  return static_cast<uint8_t>(box->currentData().toInt());
}

void SetSelectedLanguage(QComboBox* box, uint8_t language) {
  checkBox(box, "SetSelectedLanguage");
  // findData gives -1 when no item holds that number, and index -1 leaves the box without any
  // selection.
  box->setCurrentIndex(box->findData(static_cast<int>(language)));
}
