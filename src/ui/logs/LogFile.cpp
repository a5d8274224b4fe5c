/*
 * Completes the file name chosen for a log and writes the lines through an atomic writer.
 */
#include "ui/logs/LogFile.h"

#include "platform/AtomicFileWriter.h"

#include <QByteArray>

QString WithDefaultExtension(const QString& path, const QString& extension)
{
    const qsizetype nameStart = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    // Only dots after the last separator count: "logs.old/run" still gets the extension, while a
    // path ending in a separator stays unchanged.
    if (path.indexOf(QLatin1Char('.'), nameStart) >= 0 || nameStart == path.size())
        return path;
    return path + QLatin1Char('.') + extension;
}

void WriteLogFile(const std::string& drivePath, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    qv::AtomicFileWriter file(drivePath);
    file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file.Commit();
}
