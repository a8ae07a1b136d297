// Qt's own texts follow the program's language: the standard buttons of Qt's dialogs (as the
// search-path dialog's input query shows them) read German.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/qttranslation.h"

namespace {
QString text(const QDialogButtonBox& box, QDialogButtonBox::StandardButton b) {
  return box.button(b)->text().remove(u'&');
}
}  // namespace

TEST(QtTranslation, StandardButtonsReadGermanAndFollowTheLanguage) {
  // The test program installs the widget layer as the program does: German from the start.
  {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(text(box, QDialogButtonBox::Ok), QStringLiteral("OK"));
    EXPECT_EQ(text(box, QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
    EXPECT_EQ(text(box, QDialogButtonBox::Yes), QStringLiteral("Ja"));
    EXPECT_EQ(text(box, QDialogButtonBox::No), QStringLiteral("Nein"));
  }
  EXPECT_FALSE(platform::LoadQtTranslation(QStringLiteral("en")));
  {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(text(box, QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
  }
  EXPECT_TRUE(platform::LoadQtTranslation(QStringLiteral("de")));
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(text(box, QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
}
