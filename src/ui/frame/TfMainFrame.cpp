/*
 * Puts the main window together and switches between its four pages. The constructor makes the
 * catalogue manager, binds its events, builds the frame and then fills the pages, in an order that
 * lets each builder find the objects it dereferences. ShowPage keeps the visible menu, the checked
 * page command and the current notebook page in step. UpdateRunCommands ties the database, folder
 * and scan commands to whether the manager has a run going, and is called again when the state
 * changes.
 */
#include "ui/frame/TfMain.h"

#include "engine/tree/TTWCatalogManager.h"
#include "ui/frame/StatusBar.h"
#include "ui/review/DupeReview.h"
#include "ui/review/TDupePage.h"
#include "ui/runs/RunProgress.h"
#include "ui/services/FileFailureText.h"
#include "ui/services/SlotGuard.h"
#include "ui/services/UiServices.h"
#include "ui/settings/TFormStorage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Window size at design; Qt's size constraints are on the client area, so the least outer size
// of 600 x 440 comes out as this least client size plus the frame, menu and caption.
constexpr int kDesignClientWidth = 592;
constexpr int kDesignClientHeight = 486;
constexpr int kMinClientWidth = 592;
constexpr int kMinClientHeight = 400;

// The object name is more than a label: ShowPage finds the page by it among the notebook's direct
// children, so the names given here and there must agree.
QWidget* MakePage(QStackedWidget* notebook, const char* name)
{
    auto* page = new QWidget(notebook);
    page->setObjectName(name);
    notebook->addWidget(page);
    return page;
}

} // namespace

TfMain::TfMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("fMain");
    // The hook that was in place is kept, and put back by the destructor or, when construction
    // fails, by the catch block below.
    m_previousMessageHook = qv::SetMessageBoxHook([](const qv::MessageBoxRequest& request) {
        return qv::Services().MessageDlg({request.text, request.type, request.buttons});
    });
    try {
        // Reads the ignore list; a failure there means no window at all.
        TWCatalogManager1 = std::make_unique<TTWCatalogManager>();
        TWCatalogManager1->Name = "TWCatalogManager1";
        // The handlers reach DupePage, StatusBar1 and RunProgress at the time of the call, so they
        // can be bound before those exist, provided no event fires until then.
        BindManagerEvents();
        // Comes before the page builders, which need the notebook pages made here.
        BuildFrame();
        FormStorage1 = std::make_unique<TFormStorage>(*this);
        for (QAction* command :
             {Commands.taTWViewFullSize, Commands.taTWViewSideBySide, Commands.taAssistant, Commands.taShowHints})
            FormStorage1->BindChecked(*command);
        // BuildRunCommands dereferences this object and the page pointers, so it has to come after
        // all of them.
        RunProgress = std::make_unique<TRunProgress>();
        BuildDatabasesPage();
        BuildTwinsiftPage();
        BuildConfigurePage();
        BuildRunCommands();
        BuildAssistantPane();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the hook must be restored here
        // before the error goes on.
        qv::SetMessageBoxHook(std::move(m_previousMessageHook));
        throw;
    }
    // FormCreate uses the database, log and duplicate pages and the settings storage, so it runs
    // last.
    qv::SlotGuard([this] { FormCreate(this); });
}

void TfMain::BindManagerEvents()
{
    TTWCatalogManager& m = *TWCatalogManager1;
    m.OnStateChange = [this](TObject* Sender, TTWState State) { TWCatalogManager1StateChange(Sender, State); };
    m.OnAnalyzeFile = [this](TTWFileNode* f, bool a, bool b, bool& d) { TWCatalogManager1AnalyzeFile(f, a, b, d); };
    m.OnAnalyzeFileError = [this](TTWFileNode* f, bool a, bool b, const std::exception& e) {
        TWCatalogManager1AnalyzeFileError(f, a, b, e);
    };
    m.OnAnalysisWait = [this] { TWCatalogManager1AnalysisWait(); };
    m.OnDupeFound = [this](TTWDupeParent* p) { DupePage->Review().TWCatalogManager1DupeFound(p); };
    m.OnDupeProgress = [this](std::int32_t c, std::int32_t x) { TWCatalogManager1DupeProgress(c, x); };
    m.OnSpamListWriteError = [](const TTWFileFailure& failure) {
        qv::ShowStandardError(qv::FileFailureText({failure}));
    };
}

void TfMain::BuildFrame()
{
    setWindowTitle("Quorvane 2");
    QFont font("宋体");
    font.setPixelSize(13);
    setFont(font);
    resize(kDesignClientWidth, kDesignClientHeight);
    setMinimumSize(kMinClientWidth, kMinClientHeight);
    // First position: centred on the screen, until the settings file places the window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    // The actions come first: BuildLogPage, further down, connects to taSaveLog.
    CreateActions();
    CreateMenus();
    CreateToolbar();

    NotebookMain = new QStackedWidget(this);
    NotebookMain->setObjectName("NotebookMain");
    pgDatabases = MakePage(NotebookMain, "Databases");
    pgTwinsift = MakePage(NotebookMain, "Twinsift");
    pgConfigure = MakePage(NotebookMain, "Configure");
    pgLogs = MakePage(NotebookMain, "Logs");
    setCentralWidget(NotebookMain);

    BuildLogPage();

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    // The 350 of panel 0 is a starting width: StatusBar1Resize sets it to the frame width less
    // 250, which gives the same 350 for a frame 600 wide.
    const int widths[TStatusBar::kPanels] = {350, 20, 100, 125};
    for (int i = 0; i < TStatusBar::kPanels; ++i)
        StatusBar1->SetPanelWidth(i, widths[i]);
    // Panel 2 holds the progress count, which StatusBar1DrawPanel paints as a bar.
    StatusBar1->SetOwnerDrawn(2, true);
    StatusBar1->OnDrawPanel = [this](QPainter& canvas, int panel, int l, int t, int r, int b) {
        StatusBar1DrawPanel(canvas, panel, l, t, r, b);
    };
    StatusBar1->OnResize = [this] { StatusBar1Resize(); };
    // Our panels fill the main window's status bar; actions carry no status tips, so it never
    // shows a message of its own over them.
    auto* holder = new QStatusBar(this);
    holder->setSizeGripEnabled(false);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addPermanentWidget(StatusBar1, 1);
    setStatusBar(holder);

    // At design the duplicate page is current, with all three page menus shown.
    NotebookMain->setCurrentWidget(pgTwinsift);
}

// The action is passed to its own handler as the sender.
void TfMain::Connect(QAction* action, void (TfMain::*handler)(QObject*))
{
    ConnectCommand(action, this, [this, action, handler] { (this->*handler)(action); });
}

void TfMain::ShowPage(QAction* command, QMenu* menu, const char* pageName)
{
    // A null menu matches none of the three, so the Configure page hides them all.
    for (QMenu* pageMenu : {Databases1, Twinsift1, Logs1})
        pageMenu->menuAction()->setVisible(pageMenu == menu);
    for (QAction* pageCommand : {Commands.taDatabases, Commands.taCompare, Commands.taConfigure, Commands.taLogs})
        pageCommand->setChecked(pageCommand == command);
    // A name that matches no page leaves the current page in place.
    if (auto* page = NotebookMain->findChild<QWidget*>(pageName, Qt::FindDirectChildrenOnly))
        NotebookMain->setCurrentWidget(page);
}

void TfMain::taDatabasesExecute(QObject* /*Sender*/)
{
    ShowPage(Commands.taDatabases, Databases1, "Databases");
}

void TfMain::taCompareExecute(QObject* /*Sender*/)
{
    ShowPage(Commands.taCompare, Twinsift1, "Twinsift");
}

void TfMain::taConfigureExecute(QObject* /*Sender*/)
{
    ShowPage(Commands.taConfigure, nullptr, "Configure");
}

void TfMain::taLogsExecute(QObject* /*Sender*/)
{
    ShowPage(Commands.taLogs, Logs1, "Logs");
}

// The argument governs the four page commands alone; the run commands follow the manager, whatever
// is passed.
void TfMain::EnablePageActions(bool Enabled)
{
    for (QAction* pageCommand : {Commands.taDatabases, Commands.taCompare, Commands.taConfigure, Commands.taLogs})
        pageCommand->setEnabled(Enabled);
    UpdateRunCommands();
}

void TfMain::UpdateRunCommands()
{
    // The runs are asked rather than State, because State turns idle shortly before a run has
    // ended.
    const bool idle = !TWCatalogManager1->Runs().Running();
    for (QAction* command :
         {Commands.taRefreshDatabases, Commands.taForceRefresh, Commands.taAnalyzeAll, Commands.taForceAnalyze,
          Commands.taDoScan, Commands.taAddDatabase, Commands.taRemDatabase, Commands.taAddFolder, Commands.taRemFolder,
          Commands.taApplyFolder, Commands.taApplyDatabase})
        command->setEnabled(idle);
}
