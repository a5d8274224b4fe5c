#pragma once

#include "platform/DateTime.h"
#include "platform/SystemInfo.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>

// The texts of the about box, each from its application value.
namespace AboutTexts {

QString Caption(const std::string& productName);
QString ProductVersion(const std::string& productVersion);
QString FileVersion(const std::string& fileVersion);
QString Copyright(const std::string& legalCopyright);

// The file date in the locale's long date form, a blank, and its long time form.
QString FileDate(TDateTime date, const QLocale& locale);

// The running system's version where the box names the Windows version.
QString WindowsVersion(qv::KernelVersion version);

// The physical memory in kilobytes with the locale's thousands separators and at most two
// decimals, no trailing zeros.
QString PhysicalMemory(std::uint64_t bytes, const QLocale& locale);

} // namespace AboutTexts
