#pragma once
// The date and time texts that form system fields print ("Datum (kurz)", "Datum (lang)",
// "Uhrzeit (kurz)", "Uhrzeit (lang)"). The formats live here and nowhere else: German by
// default ("13.12.2026", "Sonntag, 13. Dezember 2026", "09:05", "09:05:07"), independent of
// the host's locale.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

struct tFormDateTimeFormats {
  QLocale Locale{QLocale::German, QLocale::Germany};  // day and month names
  QString ShortDate = QStringLiteral("dd.MM.yyyy");
  QString LongDate = QStringLiteral("dddd, d. MMMM yyyy");
  QString ShortTime = QStringLiteral("HH:mm");
  QString LongTime = QStringLiteral("HH:mm:ss");
};

// The formats in use (the German defaults unless replaced).
const tFormDateTimeFormats& FormDateTimeFormats();
void ReplaceFormDateTimeFormats(const tFormDateTimeFormats& formats);

QString FormDateText(const QDate& date, bool longFormat);
QString FormTimeText(const QTime& time, bool longFormat);
