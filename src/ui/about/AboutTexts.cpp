/*
 * Turns plain application and system values into the finished strings of the about box. The
 * functions touch no widget and read no global value; dates and grouped numbers follow the locale
 * the caller passes. File-local helpers convert the day count, clean the time format and group
 * digits for FileDate and PhysicalMemory.
 */
#include "ui/about/AboutTexts.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace AboutTexts {

namespace {

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day: 2.25 is 1
// January 1900, 06:00. The fraction counts forward for negative dates too, so -1.25 is 29 December
// 1899, 06:00.
QDateTime ToDateTime(TDateTime date)
{
    const double days = std::trunc(date);
    const double dayFraction = std::fabs(date - days);
    const auto msecs = static_cast<qint64>(std::llround(dayFraction * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(msecs);
}

// The long time form of some locales names the time zone; a file date has none to show.
QString LongTimeFormatWithoutZone(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The zone and the blanks around it shrink to one blank, so the parts on either side stay
    // apart; trimmed() removes that blank at an end.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return format.replace(zone, QStringLiteral(" ")).trimmed();
}

QString GroupedDigits(std::uint64_t value, const QLocale& locale)
{
    const QString digits = QString::number(value);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where the number of digits left is a multiple of three: 1048576 has 7
        // digits, so before i = 1 and i = 4, giving 1,048,576 with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

QString Caption(const std::string& productName)
{
    return QStringLiteral("关于  ") + Text(productName);
}

QString ProductVersion(const std::string& productVersion)
{
    return QStringLiteral("版本 %1   ").arg(Text(productVersion));
}

QString FileVersion(const std::string& fileVersion)
{
    return QStringLiteral("贝它版本 %1   ").arg(Text(fileVersion));
}

QString Copyright(const std::string& legalCopyright)
{
    return QStringLiteral("版权所有 ©%1").arg(Text(legalCopyright));
}

QString FileDate(TDateTime date, const QLocale& locale)
{
    const QDateTime when = ToDateTime(date);
    const QString text = locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                         locale.toString(when.time(), LongTimeFormatWithoutZone(locale));
    return QStringLiteral("文件日期 : %1").arg(text);
}

QString WindowsVersion(qv::KernelVersion version)
{
    return QStringLiteral("Windows:  %1.%2").arg(version.Major).arg(version.Minor);
}

QString PhysicalMemory(std::uint64_t bytes, const QLocale& locale)
{
    // Integer arithmetic keeps every count exact; hundredths are rounded half up.
    std::uint64_t kilobytes = bytes / 1024;
    // 1536 bytes leave a rest of 512: (51200 + 512) / 1024 = 50, shown as 1.5 K.
    std::uint64_t hundredths = ((bytes % 1024) * 100 + 512) / 1024;
    // A rest of 1019 bytes or more rounds up to 100 hundredths, which must carry into the
    // kilobytes.
    if (hundredths == 100) {
        ++kilobytes;
        hundredths = 0;
    }
    QString number = GroupedDigits(kilobytes, locale);
    if (hundredths != 0) {
        // Padding to two digits keeps 5 hundredths as "05". As the value is not zero, at most one
        // trailing zero can need removing.
        QString decimals = QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        number += locale.decimalPoint() + decimals;
    }
    return QStringLiteral("物理内存是:  %1 K     ").arg(number);
}

} // namespace AboutTexts
