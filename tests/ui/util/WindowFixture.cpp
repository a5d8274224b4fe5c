/*
 * Runs a main window over a temporary program folder and puts the process-wide gWorldGlobal
 * strings back afterwards. The constructor copies the four strings before Initialize changes them,
 * and the destructor restores them. Create or Open must fill window before Close, Action, LogLines
 * or StatusText, which all dereference it.
 */
#include "ui/util/WindowFixture.h"

#include "support/gWorldGlobal.h"
#include "ui/frame/StatusBar.h"
#include "ui/main/QuorvaneMain.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>

#include <fstream>

namespace qvtest {

WindowFixture::WindowFixture()
    : programDir(drive.mkdir("prog")), m_savedExeDir(gWorldGlobal::ExeDir), m_savedAppName(gWorldGlobal::AppName),
      m_savedHomeDir(gWorldGlobal::HomeDir), m_savedIniPath(gWorldGlobal::IniPath),
      m_home("QUORVANE_HOME", (drive.path() / "home").string())
{
    gWorldGlobal::Initialize("C:\\prog\\quorvane");
    qv::PrepareApplication();
}

WindowFixture::~WindowFixture()
{
    // The window goes first, while the globals still name the test's folders, because destroying
    // it writes files.
    window.reset();
    gWorldGlobal::ExeDir = m_savedExeDir;
    gWorldGlobal::AppName = m_savedAppName;
    gWorldGlobal::HomeDir = m_savedHomeDir;
    gWorldGlobal::IniPath = m_savedIniPath;
}

TfMain& WindowFixture::Create()
{
    window = qv::CreateMainWindow();
    return *window;
}

TfMain& WindowFixture::Open()
{
    Create();
    window->show();
    QApplication::processEvents();
    return *window;
}

bool WindowFixture::Close()
{
    const bool closed = window->close();
    QApplication::processEvents();
    return closed;
}

void WindowFixture::Destroy()
{
    window.reset();
}

QAction* WindowFixture::Action(const char* name) const
{
    auto* action = window->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << "no action " << name;
    return action;
}

void WindowFixture::Trigger(const char* name)
{
    QAction* action = Action(name);
    // A failed ASSERT returns from this method only, so the calling test carries on after it.
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << name << " is disabled";
    action->trigger();
}

QStringList WindowFixture::LogLines() const
{
    // Splitting an empty text would give one empty line, so an empty log becomes an empty list.
    const QString text = window->findChild<QPlainTextEdit*>("memoLogs")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

QString WindowFixture::StatusText(int panel) const
{
    return window->findChild<TStatusBar*>("StatusBar1")->PanelText(panel);
}

void WindowFixture::WriteProgramFile(const std::string& name, const std::string& content) const
{
    std::ofstream(programDir / name, std::ios::binary) << content;
}

} // namespace qvtest
