/*
 * Creates the window's commands and shows them in the menu bar and the toolbar. CreateActions has
 * to run first, since the other two methods place the actions it stores in Commands. Menus and
 * toolbar share the same QAction objects, so enabling, checking or triggering a command in one
 * place holds for the other.
 */
#include "ui/frame/TfMain.h"

#include "ui/commands/TCommands.h"
#include "ui/frame/ToolbarGlyphs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

void TfMain::CreateActions()
{
    Commands = CreateCommands(*this);
    // The pages and the run commands connect the commands they handle.
    Connect(Commands.taExit, &TfMain::taExitExecute);
    // Each handler receives its action as Sender; the commands left out here get their handlers
    // elsewhere.
    Connect(Commands.taDatabases, &TfMain::taDatabasesExecute);
    Connect(Commands.taCompare, &TfMain::taCompareExecute);
    Connect(Commands.taAbout, &TfMain::taAboutExecute);
    Connect(Commands.taConfigure, &TfMain::taConfigureExecute);
    Connect(Commands.taLogs, &TfMain::taLogsExecute);
    Connect(Commands.taCancel, &TfMain::taCancelExecute);
    Connect(Commands.taAssistant, &TfMain::taAssistantExecute);
    Connect(Commands.taShowHints, &TfMain::taShowHintsExecute);
    // The group makes the page commands exclusive, so checking one unchecks the one before.
    PageCommands = new QActionGroup(this);
    PageCommands->setObjectName("PageCommands");
    // The same order is used in the View menu below; keep the two lists in step.
    for (QAction* pageCommand : {Commands.taDatabases, Commands.taCompare, Commands.taLogs, Commands.taConfigure})
        PageCommands->addAction(pageCommand);
    PageCommands->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

void TfMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    auto addMenu = [bar](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(name);
        // The menu and the action that opens it get different object names, such as "File1" and
        // "File1Item", so a lookup by name can tell them apart.
        menu->menuAction()->setObjectName(QString::fromLatin1(name) + "Item");
        return menu;
    };
    File1 = addMenu("File1", "文件(&F)");
    File1->addAction(Commands.taExit);

    View1 = addMenu("View1", "查看(&V)");
    View1->addActions({Commands.taDatabases, Commands.taCompare, Commands.taLogs, Commands.taConfigure});
    View1->addSeparator();
    View1->addActions({Commands.taAssistant, Commands.taShowHints});

    Databases1 = addMenu("Databases1", "数据库(&D)");
    Databases1->addActions({Commands.taAnalyzeAll, Commands.taRefreshDatabases});
    Databases1->addSeparator();
    Databases1->addActions({Commands.taAddDatabase, Commands.taRemDatabase, Commands.taApplyDatabase});
    Databases1->addSeparator();
    Databases1->addActions({Commands.taAddFolder, Commands.taRemFolder, Commands.taApplyFolder});

    Twinsift1 = addMenu("Twinsift1", "开始查找");
    Twinsift1->addAction(Commands.taDoScan);
    Twinsift1->addSeparator();
    Twinsift1->addActions({Commands.taTWMarkDelete, Commands.taTWDelete, Commands.taTWMarkAsSpam,
                           Commands.taTWMarkNotDupe, Commands.taTWCopyFile, Commands.taTWMoveRenameFile,
                           Commands.taTWRemoveFromList});
    Twinsift1->addSeparator();
    Twinsift1->addAction(Commands.taTWDeleteMarked);
    // This submenu hangs under Twinsift1 instead of the menu bar, so the helper above does not fit
    // and its name is set by hand.
    ImageView2 = Twinsift1->addMenu("查看图片");
    ImageView2->setObjectName("ImageView2");
    ImageView2->addActions({Commands.taTWViewFullSize, Commands.taTWViewSideBySide});

    Logs1 = addMenu("Logs1", "记录");
    Logs1->addAction(Commands.taSaveLog);

    Help1 = addMenu("Help1", "帮助(&H)");
    Help1->addAction(Commands.taAbout);
}

void TfMain::CreateToolbar()
{
    Toolbar971 = new QToolBar(this);
    Toolbar971->setObjectName("Toolbar971");
    Toolbar971->setMovable(false);
    Toolbar971->setFloatable(false);
    // The toggle action would otherwise be offered in the main window's context menu, where the
    // user could hide the toolbar.
    Toolbar971->toggleViewAction()->setVisible(false);
    // The toolbar swallows the context menu request instead of leaving it to the window.
    Toolbar971->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar971->setIconSize(QSize(32, 32));
    struct ButtonSpec
    {
        const char* name;
        QAction* command;
        qv::Glyph glyph;
    };
    // The array order is the order of the buttons from the left; each entry's name becomes the
    // button's object name.
    const ButtonSpec buttons[] = {
        {"tbbSearch", Commands.taCompare, qv::Glyph::Search},
        {"tbbDatabases", Commands.taDatabases, qv::Glyph::Databases},
        {"tbbLogs", Commands.taLogs, qv::Glyph::Logs},
        {"tbbconfig", Commands.taConfigure, qv::Glyph::Configure},
        {"tbbShowAssistant", Commands.taAssistant, qv::Glyph::Assistant},
        {"ToolbarButton972", Commands.taCancel, qv::Glyph::Cancel},
        {"tbbExit", Commands.taExit, qv::Glyph::Exit},
    };
    for (const ButtonSpec& spec : buttons) {
        // The icon is set on the shared action, so it would show up in the menus too without the
        // next call.
        spec.command->setIcon(qv::GlyphIcon(spec.glyph));
        // Menus keep their radio and check marks; the pictures belong to the toolbar.
        spec.command->setIconVisibleInMenu(false);
        // Buttons are made by hand rather than by adding the action to the toolbar, so that each
        // can have its own name and a fixed size.
        auto* button = new QToolButton(Toolbar971);
        button->setObjectName(spec.name);
        // The default action supplies the button's icon, tooltip, enabled and checked state, and a
        // click triggers it.
        button->setDefaultAction(spec.command);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // Around the 32 by 32 icon this leaves 13 pixels across and 8 down; a larger icon size
        // needs larger buttons.
        button->setFixedSize(45, 40);
        Toolbar971->addWidget(button);
    }
    addToolBar(Qt::TopToolBarArea, Toolbar971);
}
