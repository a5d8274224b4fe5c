#pragma once

#include "engine/tree/TTWState.h"
#include "platform/MessageBox.h"
#include "ui/commands/TCommands.h"
#include "ui/runs/ProgressText.h"

#include <QMainWindow>

#include <cstdint>
#include <exception>
#include <memory>

class ConfigurePage;
class LogPage;
class QAction;
class QActionGroup;
class QMenu;
class QPainter;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class TDatabasesPage;
class TDupePage;
class TFormStorage;
class TObject;
class TRunCommands;
class TStatusBar;
class TTWCatalogManager;
class TTWFileNode;
class ToolWindowAssistant;
struct TRunProgress;

// The program's one main window. It composes the four pages, the commands with their menus and
// toolbar, the status bar with the progress of a run, the assistant pane, and the life cycle:
// the settings restored at the first showing and saved at closing, the databases loaded at
// creation and saved at destruction. Widgets and commands carry their names as object names.
class TfMain : public QMainWindow
{
    Q_OBJECT

  public:
    // Builds the window and runs FormCreate; fails only when the catalog manager cannot be made.
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    TTWCatalogManager& Manager() const { return *TWCatalogManager1; }
    TDatabasesPage& Databases() const { return *DatabasesPage; }
    TDupePage& Dupes() const { return *DupePage; }
    TRunProgress& Progress() const { return *RunProgress; }
    TFormStorage& FormStorage() const { return *FormStorage1; }

    // Enables or disables the four page commands, in their order.
    void EnablePageActions(bool Enabled);

    // The first showing restores the settings and runs FormShow before the window appears.
    void setVisible(bool visible) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // --- Frame (TfMainFrame.cpp, TfMainActions.cpp)
    void BuildFrame();
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void BindManagerEvents();
    // Calls the handler with the action as Sender, through SlotGuard.
    void Connect(QAction* action, void (TfMain::*handler)(QObject*));
    void ShowPage(QAction* command, QMenu* menu, const char* pageName);
    void taExitExecute(QObject* Sender);
    void taAboutExecute(QObject* Sender);
    void taDatabasesExecute(QObject* Sender);
    void taCompareExecute(QObject* Sender);
    void taConfigureExecute(QObject* Sender);
    void taLogsExecute(QObject* Sender);
    // Disables the commands that start a run or free databases and folders while any run is active.
    void UpdateRunCommands();

    // --- Pages (TfMainPages.cpp)
    void BuildDatabasesPage();
    void BuildTwinsiftPage();
    void BuildLogPage();
    void BuildConfigurePage();
    void BuildRunCommands(); // last: it needs every page

    // --- Progress of a run in the status bar (TfMainProgress.cpp)
    void taCancelExecute(QObject* Sender);
    void TWCatalogManager1StateChange(TObject* Sender, TTWState State);
    void TWCatalogManager1AnalyzeFile(TTWFileNode* FileNode, bool addfileinfo, bool addImageInfo, bool& DoInherit);
    void TWCatalogManager1AnalyzeFileError(TTWFileNode* FileNode, bool addfileinfo, bool addImageInfo,
                                           const std::exception& E);
    // While the analysis waits for its reading and decoding threads: the window answers.
    void TWCatalogManager1AnalysisWait();
    void TWCatalogManager1DupeProgress(std::int32_t aCurrent, std::int32_t aMax);
    // Draws panel 2 (progress); Left..Right and Top..Bottom are the panel's edges, right and bottom excluded.
    void StatusBar1DrawPanel(QPainter& canvas, int panel, int Left, int Top, int Right, int Bottom);
    void StatusBar1Resize();
    // Panels 2 and 3: files or groups done of all, time taken and estimated in the given form.
    void ShowProgress(qv::TimeForm form);

    // --- Assistant pane and hints (TfMainAssistant.cpp)
    void BuildAssistantPane();
    void LoadAssistantPage(); // FormCreate: the assistant page beside the program or from its share folder, silently
    void taAssistantExecute(QObject* Sender);
    void taShowHintsExecute(QObject* Sender);
    void ToolWinAssistantClose(QObject* Sender);
    void ToolWinAssistantResize(QObject* Sender);

    // --- Life cycle (TfMainLifeCycle.cpp)
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void FormDestroy(QObject* Sender);

    std::unique_ptr<TTWCatalogManager> TWCatalogManager1;
    std::unique_ptr<TFormStorage> FormStorage1;
    std::unique_ptr<TRunProgress> RunProgress;

    QStackedWidget* NotebookMain = nullptr;
    QWidget* pgDatabases = nullptr; // the pages, named "Databases", "Twinsift", "Configure", "Logs"
    QWidget* pgTwinsift = nullptr;
    QWidget* pgConfigure = nullptr;
    QWidget* pgLogs = nullptr;
    TDatabasesPage* DatabasesPage = nullptr;
    TDupePage* DupePage = nullptr;
    ConfigurePage* pConfigure = nullptr;
    LogPage* pLogs = nullptr;
    TRunCommands* RunCommands = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QToolBar* Toolbar971 = nullptr;
    ToolWindowAssistant* ToolWinAssistant = nullptr; // docked at the bottom, above the status bar
    QTextBrowser* htmlAssistant = nullptr;

    QMenu* File1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Databases1 = nullptr;
    QMenu* Twinsift1 = nullptr;
    QMenu* ImageView2 = nullptr;
    QMenu* Logs1 = nullptr;
    QMenu* Help1 = nullptr;

    TCommands Commands;
    QActionGroup* PageCommands = nullptr; // the four page commands, one checked

    qv::MessageBoxHook m_previousMessageHook;
    bool m_shownOnce = false;
};
