#pragma once

// The window and the parts tests reach through it.
#include "engine/tree/TTWCatalogManager.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/frame/StatusBar.h"
#include "ui/frame/TfMain.h"
#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DupeReview.h"
#include "ui/review/TDupePage.h"
#include "ui/runs/RunProgress.h"
#include "ui/util/ScriptedUiServices.h"
#include "util/ScopedEnv.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>

class QAction;

namespace qvtest {

// A main window as the program makes it, over a program folder in a fresh temporary drive C:
// (C:\prog\, the program file C:\prog\quorvane, whose own files lie beside it), with scripted
// dialogs. The program's home folder from the environment is C:\home\ (not made).
//
//     TEST_F(WindowFixture, Something) {
//         TfMain& w = Open();                 // created (FormCreate) and shown (settings, FormShow)
//         Trigger("taLogs");                  // as the user would
//         EXPECT_EQ(ui.messages.size(), 0u);  // dialogs are answered from ui's queues
//         Close();                            // close box; then destroyed (files written)
//     }
class WindowFixture : public ::testing::Test
{
  protected:
    WindowFixture();
    ~WindowFixture() override;

    // Creates the window through the program's own creation step, then shows it.
    TfMain& Open();
    // Creates the window without showing it.
    TfMain& Create();
    // Asks the window to close as its close box does; true when it closed. The window stays
    // alive until Destroy (or the fixture's end).
    bool Close();
    // Destroys the window (FormDestroy, catalog list and ignore list written).
    void Destroy();

    TfMain& Window() { return *window; }
    QAction* Action(const char* name) const;
    // Triggers the action as the user does (it must be enabled).
    void Trigger(const char* name);

    QStringList LogLines() const;
    QString StatusText(int panel) const;

    // Host path of a file in the program folder; drive path of the program folder ("c:\prog\").
    std::filesystem::path ProgramFile(const std::string& name) const { return programDir / name; }
    static std::string ProgramFolder() { return "c:\\prog\\"; }
    // Writes a file in the program folder.
    void WriteProgramFile(const std::string& name, const std::string& content) const;

    TempDriveC drive;
    std::filesystem::path programDir;
    ScriptedUiServices ui;
    std::unique_ptr<TfMain> window;

  private:
    qv::UiServicesScope m_services{ui};
    std::string m_savedExeDir, m_savedAppName, m_savedHomeDir, m_savedIniPath;
    ScopedEnv m_home;
};

} // namespace qvtest
