/*
 * Builds the text of log lines: a day-count timestamp is turned into a Qt date and time, written
 * in the user's locale, and put in front of the message.
 */
#include "ui/frame/LogLines.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace qv {

namespace {

// The whole part counts days from 30 December 1899 and the fraction is the time of day: 2.5 gives
// 1 January 1900, 12:00. A fraction that rounds up to a full day carries into the next date.
QDateTime ToQDateTime(TDateTime value)
{
    const double days = std::floor(value);
    const auto msecs = static_cast<qint64>(std::llround((value - days) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(msecs);
}

// The locale's long time form without its time-zone part, which the log never shows.
QString LongTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        // Quoted text in a format is literal, so a t inside quotes stays; "h:mm:ss t" becomes
        // "h:mm:ss" once trimmed.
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
    const QDateTime dt = ToQDateTime(value);
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    // A value at exactly midnight is written as the date alone.
    if (dt.time() != QTime(0, 0))
        text += ' ' + locale.toString(dt.time(), LongTimeFormat(locale));
    return text.toStdString();
}

// No separator is added, so the text must bring its own leading space.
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
