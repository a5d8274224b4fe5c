#include "ui/widgets/PathShortening.h"

#include <QFontMetrics>

namespace {

const QString kEllipsisFolder = QStringLiteral("...\\");

// Puts "..." in place of the first folder of a folder part, keeping a leading backslash. Once
// the part has been shortened its leading "...\" is that mark and goes along with the next
// folder, so a real folder whose name starts with a full stop is cut like any other.
void CutFirstFolder(QString& folder, bool& shortened)
{
    const bool rooted = folder.startsWith(QLatin1Char('\\'));
    QString rest = rooted ? folder.mid(1) : folder;
    if (shortened && rest.startsWith(kEllipsisFolder))
        rest.remove(0, kEllipsisFolder.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
    rest = slash >= 0 ? kEllipsisFolder + rest.mid(slash + 1) : QString();
    shortened = true;
    folder = rooted ? QStringLiteral("\\") + rest : rest;
}

} // namespace

QString ShortenPath(const QString& path, int maxWidth, const std::function<int(const QString&)>& textWidth)
{
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('\\'));
    QString folder = path.left(lastSlash + 1);
    const QString name = path.mid(lastSlash + 1);
    QString drive;
    if (folder.size() > 1 && folder[1] == QLatin1Char(':')) {
        drive = folder.left(2);
        folder.remove(0, 2);
    }

    QString result = path;
    bool shortened = false;
    while ((!folder.isEmpty() || !drive.isEmpty()) && textWidth(result) > maxWidth) {
        if (folder == QStringLiteral("\\...\\")) {
            drive.clear();
            folder = kEllipsisFolder;
        } else if (folder == QStringLiteral("\\")) {
            // A file in a drive's root: no folder to put "..." for, so the root goes as a whole.
            drive.clear();
            folder.clear();
        } else if (folder.isEmpty()) {
            drive.clear();
        } else {
            CutFirstFolder(folder, shortened);
        }
        result = drive + folder + name;
    }
    return result;
}

QString ShortenPath(const QString& path, int maxWidth, const QFontMetrics& metrics)
{
    return ShortenPath(path, maxWidth, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}
