/*
 * Builds the log view, appends lines to it and writes them out on request. Events and errors are
 * stamped with the current time, shaped by the qv line formatters and passed to LogLine, the one
 * place that appends to memoLogs. The editor's document is the store of the log, so saving reads
 * the text back from its blocks once a file name has been chosen and mapped to a drive path.
 */
#include "ui/logs/LogPage.h"

#include "platform/DateTime.h"
#include "platform/HostPath.h"
#include "platform/StreamErrors.h"
#include "ui/logs/LogFile.h"
#include "ui/logs/LogLines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <optional>

LogPage::LogPage(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName("Panel4");
    header->setAutoFillBackground(true);
    QPalette navy = header->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    navy.setColor(QPalette::WindowText, QColor(255, 255, 225));
    header->setPalette(navy);
    header->setFixedHeight(31);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 0, 8, 0);
    auto* label = new QLabel("记录:", header);
    label->setObjectName("Label14");
    QFont bold(QString::fromUtf8("宋体"));
    bold.setBold(true);
    bold.setPixelSize(20);
    label->setFont(bold);
    headerLayout->addWidget(label);
    headerLayout->addStretch(1);
    column->addWidget(header);

    memoLogs = new QPlainTextEdit(this);
    memoLogs->setObjectName("memoLogs");
    memoLogs->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLogs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(memoLogs, 1);

    LogSaver.filter = "Logs (*.txt)|*.txt|All Files (*.*)|*.*";
    LogSaver.defaultExt = "txt";
}

void LogPage::LogLine(const std::string& line)
{
    // Each '\n' inside the line starts a new block, which LogEvents relies on to add many lines
    // with one call.
    memoLogs->appendPlainText(QString::fromStdString(line));
}

void LogPage::LogEvent(const std::string& text)
{
    LogLine(qv::EventLine(qv::NowDateTime(), text));
}

void LogPage::LogEvents(const std::vector<std::string>& texts)
{
    // An empty batch stops here, since appending an empty string would add a blank line to a log
    // that already has text.
    if (texts.empty())
        return;
    // Every line bears the same moment, written once.
    const std::string moment = qv::EventLine(qv::NowDateTime(), "");
    std::string lines;
    for (const std::string& text : texts) {
        // The moment " - a" and " - b" share is put before each: with moment M the result is "M -
        // a\nM - b", with no break at the end.
        if (!lines.empty())
            lines += '\n';
        lines += moment;
        lines += text;
    }
    LogLine(lines);
}

void LogPage::LogError(const std::string& message, const std::string& path)
{
    LogLine(qv::ErrorLine(qv::NowDateTime(), message, path));
}

void LogPage::SetSaveFolder(const std::string& folder)
{
    LogSaver.initialDir = folder;
}

void LogPage::taSaveLogExecute(QObject* /*Sender*/)
{
    const std::optional<std::string> chosen = qv::Services().SaveFileName(LogSaver);
    // Without a chosen name the command ends before any path is built or file written.
    if (!chosen)
        return;
    const std::string hostPath = WithDefaultExtension(QString::fromStdString(*chosen), "txt").toStdString();
    const std::optional<std::string> drivePath = qv::ToDrivePath(hostPath);
    if (!drivePath)
        throw qv::EFCreateError::ForFile(hostPath);

    QStringList lines;
    // Even an empty document has one block, so without this test an empty log would be saved as
    // one blank line instead of no lines.
    if (!memoLogs->document()->isEmpty())
        for (QTextBlock block = memoLogs->document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
    WriteLogFile(*drivePath, lines);
}
