#pragma once

#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWState.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/TickCount.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/services/UiServices.h"

#include <QMainWindow>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class QPainter;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class ConfigurePage;
class LogPage;
class QTreeWidgetItem;
class TFormStorage;
class TDupeReview;
class TPicturePanes;
class TStatusBar;
class TTWCatalog;
class TTWDupeParent;
class TTWFileNode;
class TTWRootNode;
class TodaImage;
class TreeListAdapter;
struct TreeListCell;

// The program's one main window. Its code is split by concern into the TfMain*.cpp files of the
// folders under src/ui; each concern keeps its members in its own section below.
class TfMain : public QMainWindow
{
    Q_OBJECT

  public:
    // Builds the window and runs FormCreate; fails only when the catalog manager cannot be made.
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    // --- Frame (pages, actions, menus, toolbar, status bar, progress, log)
    std::unique_ptr<TTWCatalogManager> TWCatalogManager1;

    QStackedWidget* NotebookMain = nullptr;
    QWidget* pgDatabases = nullptr; // the pages, named "Databases", "Twinsift", "Configure", "Logs"
    QWidget* pgTwinsift = nullptr;
    QWidget* pgConfigure = nullptr;
    QWidget* pgLogs = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QToolBar* Toolbar971 = nullptr;

    QMenu* File1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Databases1 = nullptr;
    QMenu* Twinsift1 = nullptr;
    QMenu* ImageView2 = nullptr;
    QMenu* Logs1 = nullptr;
    QMenu* Help1 = nullptr;

    // alMain
    QAction* taExit = nullptr;
    QAction* taDatabases = nullptr;
    QAction* taCompare = nullptr;
    QAction* taAbout = nullptr;
    QAction* taConfigure = nullptr;
    QAction* taLogs = nullptr;
    QAction* taCancel = nullptr;
    QAction* taAssistant = nullptr;
    QAction* taSaveLog = nullptr;
    QAction* taShowHints = nullptr;
    // alDatabase
    QAction* taAddDatabase = nullptr;
    QAction* taRemDatabase = nullptr;
    QAction* taApplyDatabase = nullptr;
    QAction* taAddFolder = nullptr;
    QAction* taRemFolder = nullptr;
    QAction* taApplyFolder = nullptr;
    QAction* taRefreshDatabases = nullptr;
    QAction* taForceRefresh = nullptr;
    QAction* taAnalyzeAll = nullptr;
    QAction* taForceAnalyze = nullptr;
    // alTwinsift
    QAction* taDoScan = nullptr;
    QAction* taTWMarkDelete = nullptr;
    QAction* taTWDelete = nullptr;
    QAction* taTWMarkAsSpam = nullptr;
    QAction* taTWMarkNotDupe = nullptr;
    QAction* taTWCopyFile = nullptr;
    QAction* taTWMoveRenameFile = nullptr;
    QAction* taTWRemoveFromList = nullptr;
    QAction* taTWDeleteMarked = nullptr;
    QAction* taTWViewFullSize = nullptr;
    QAction* taTWViewSideBySide = nullptr;

    QActionGroup* PageCommands = nullptr; // the four page commands, one checked

    // Progress of the run in hand (set by the command that starts it).
    std::int32_t FProgressPos = 0;
    std::int32_t FProgressMax = 0;
    TDateTime FProgressStart = 0;
    std::uint32_t LastProgressTick = 0;                       // never reset
    std::uint32_t (*TickCount)() noexcept = qv::GetTickCount; // tests put a clock of their own here

    void taExitExecute(QObject* Sender);
    void taAboutExecute(QObject* Sender);
    void taDatabasesExecute(QObject* Sender);
    void taCompareExecute(QObject* Sender);
    void taConfigureExecute(QObject* Sender);
    void taLogsExecute(QObject* Sender);
    void taCancelExecute(QObject* Sender);

    // Enables or disables the four page commands, in their order.
    void EnablePageActions(bool Enabled);
    // Disables the commands that start a run or free databases and folders while any run is active.
    void UpdateRunCommands();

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

    // The life cycle.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void FormDestroy(QObject* Sender);

    std::unique_ptr<TFormStorage> FormStorage1;

    // --- Databases page (tree, panels, database and folder commands)
    TDatabasesPage* DatabasesPage = nullptr;

    // --- Runs
    QMenu* pmDatabasesAnalyze = nullptr; // drop-down menu of the split button tbbRefreshDatabases
    void taRefreshDatabasesExecute(QObject* Sender);
    void taForceRefreshExecute(QObject* Sender);
    void taAnalyzeAllExecute(QObject* Sender);
    void taForceAnalyzeExecute(QObject* Sender);
    void taDoScanExecute(QObject* Sender);

    // Helpers of the run commands.
    void BuildRunButtons(); // the drop-down menu of the databases page's split button
    // The focused row for a forced run; without one, after the given message, a row of nothing.
    // Nothing either while a run is active (the commands are disabled then).
    TDatabasesPage::DatabaseRow ForcedRunRow(const char* withoutRow);
    void BeginBusy(); // wait cursor up, page commands off
    void EndBusy();   // page commands on, wait cursor down, beep
    bool IsOpen(const TTWCatalog* catalog) const;
    void SaveForcedDatabase(TTWCatalog* catalog);
    void StartProgress(std::int32_t max);
    void CloseAnalysis(const char* endLine);

    // --- Duplicate review
    QSplitter* Splitter2 = nullptr; // between the list and the picture area
    QWidget* pDupeList = nullptr;   // the list with the navy side panel Panel9
    QWidget* Panel9 = nullptr;
    TreeListAdapter* tlDupeList = nullptr; // rows point at a TTWDupeParent (level 0) or a TTWDupeChild
    QMenu* pmTwinsiftList = nullptr;
    TDupeReview* DupeReview = nullptr; // the list's rows and the review commands
    void BuildTwinsiftPage();
    // Discards the results of the last search: the manager's groups, the list's rows, both
    // pictures and the remembered base file.
    void ClearDupeList();
    // The height of pDupeList, i.e. the splitter's position (pDupeList_Height in the settings).
    int DupeListHeight() const;
    void SetDupeListHeight(int height);
    int PendingDupeListHeight = -1; // applied once the splitter has been laid out
    void TWCatalogManager1DupeFound(TTWDupeParent* dupeparent);
    void taTWMarkDeleteExecute(QObject* Sender);
    void taTWDeleteExecute(QObject* Sender);
    void taTWRemoveFromListExecute(QObject* Sender);
    void taTWDeleteMarkedExecute(QObject* Sender);

    // --- Picture panes and views
    TPicturePanes* pImages = nullptr; // holds the two panes and the panning state
    QScrollArea* sbBase = nullptr;
    QScrollArea* sbThumbs = nullptr;
    TodaImage* ImageBase = nullptr;
    TodaImage* ImageThumbs = nullptr;
    QMenu* pmImageView = nullptr;
    // Shows one file in one pane at the given scroll position; lets window messages run.
    void LoadImageFile(const std::string& FileName, TodaImage* Image, int HorzPos, int VertPos);
    void pImagesResize(QObject* Sender);
    void ResetPictureFrames(); // FormCreate: both pictures to the top-left corner, 1 x 1, no drag
    void taTWViewFullSizeExecute(QObject* Sender);
    void taTWViewSideBySideExecute(QObject* Sender);

    // --- About box, assistant, hints
    class ToolWindowAssistant* ToolWinAssistant = nullptr; // docked at the bottom, above the status bar
    class QTextBrowser* htmlAssistant = nullptr;
    void BuildAssistantPane();
    void LoadAssistantPage(); // FormCreate: the assistant page beside the program or from its share folder, silently
    void taAssistantExecute(QObject* Sender);
    void taShowHintsExecute(QObject* Sender);
    void ToolWinAssistantClose(QObject* Sender);
    void ToolWinAssistantResize(QObject* Sender);

    // The first showing restores the settings and runs FormShow before the window appears.
    void setVisible(bool visible) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The pages "Configure" and "Logs" (in the notebook's pages pgConfigure and pgLogs); each
    // keeps its controls, and the log page its lines and its save command.
    ConfigurePage* pConfigure = nullptr;
    LogPage* pLogs = nullptr;

    void BuildFrame();
    void BuildDatabasesPage();
    void BuildLogPage();
    // Built last: it builds the run buttons, which need the other pages' commands.
    void BuildConfigurePage();
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void BindManagerEvents();
    // Calls the handler with the action as Sender, through SlotGuard.
    void Connect(QAction* action, void (TfMain::*handler)(QObject*));
    void ShowPage(QAction* command, QMenu* menu, const char* pageName);

    qv::MessageBoxHook m_previousMessageHook;
    bool m_shownOnce = false;
};
