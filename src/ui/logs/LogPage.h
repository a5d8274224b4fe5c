#pragma once

#include "ui/services/UiServices.h"

#include <QWidget>

#include <string>
#include <vector>

class QObject;
class QPlainTextEdit;

// The page "Logs": a navy header strip over the log's lines, and the command that saves the lines
// to a text file. The lines are kept only here.
class LogPage : public QWidget
{
    Q_OBJECT

  public:
    explicit LogPage(QWidget* parent = nullptr);

    // An event line (date and time, then the text), an error line, a line as given.
    void LogEvent(const std::string& text);
    // Event lines of one moment, appended in one step (an append of each would lay the log out anew).
    void LogEvents(const std::vector<std::string>& texts);
    void LogError(const std::string& message, const std::string& path);
    void LogLine(const std::string& line);

    // The host folder the save dialog starts in.
    void SetSaveFolder(const std::string& folder);
    const qv::FileDialogRequest& SaveDialog() const { return LogSaver; }

    // The command taSaveLog: asks for a file and writes the lines to it, a ".txt" added to a name
    // without one; raises the file's create or write error.
    void taSaveLogExecute(QObject* Sender);

  private:
    QPlainTextEdit* memoLogs;
    qv::FileDialogRequest LogSaver;
};
