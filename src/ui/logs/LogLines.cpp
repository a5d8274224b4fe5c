#include "ui/logs/LogLines.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace qv {

namespace {

// The date and the time of day, without going through the local time zone.
void Split(TDateTime value, QDate& date, QTime& time)
{
    const double days = std::floor(value);
    qint64 msecs = std::llround((value - days) * 86400000.0);
    date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    if (msecs >= 86400000) {
        date = date.addDays(1);
        msecs -= 86400000;
    }
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

// The locale's long time form without its time-zone part, which the log never shows.
QString LongTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == '\'')
            quoted = !quoted;
        if (!quoted && c == 't')
            continue;
        kept += c;
    }
    return kept.trimmed();
}

} // namespace

std::string FormatDateTimeC(TDateTime value)
{
    const QLocale locale; // the user's locale unless a test has set another
    // The list of duplicates writes a date per row: the forms are worked out once per locale.
    static QLocale formsOf(QLocale::C);
    static QString dateFormat = formsOf.dateFormat(QLocale::ShortFormat);
    static QString timeFormat = LongTimeFormat(formsOf);
    if (locale != formsOf) {
        formsOf = locale;
        dateFormat = locale.dateFormat(QLocale::ShortFormat);
        timeFormat = LongTimeFormat(locale);
    }
    QDate date;
    QTime time;
    Split(value, date, time);
    QString text = locale.toString(date, dateFormat);
    if (time != QTime(0, 0))
        text += ' ' + locale.toString(time, timeFormat);
    return text.toStdString();
}

std::string EventLine(TDateTime now, const std::string& text)
{
    return FormatDateTimeC(now) + text;
}

std::string ErrorLine(TDateTime now, const std::string& message, const std::string& path)
{
    return FormatDateTimeC(now) + " ERROR: " + message + " " + path;
}

std::string SummaryRule()
{
    return std::string(51, '=');
}

} // namespace qv
