#include "ui/frame/TfMain.h"

#include "ui/assistant/ApplicationHints.h"
#include "ui/frame/ToolbarGlyphs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

struct CommandSpec
{
    QAction* TfMain::*member;
    const char* name;
    const char* caption;
    const char* hint; // empty: none
    const char* shortcut;
    bool checkable;
    bool checked;
    bool enabled;
    void (TfMain::*handler)(QObject*);
};

} // namespace

void TfMain::CreateActions()
{
    // Every command of the window: alMain, then alDatabase, then alTwinsift.
    static const CommandSpec kCommands[] = {
        {&TfMain::taExit, "taExit", "退出(&E)", "关闭", "", false, false, true, &TfMain::taExitExecute},
        {&TfMain::taDatabases, "taDatabases", "数据库(&D)", "显示数据库界面", "", true, false, true,
         &TfMain::taDatabasesExecute},
        {&TfMain::taCompare, "taCompare", "开始查找", "显示开始查找界面", "", true, true, true,
         &TfMain::taCompareExecute},
        {&TfMain::taAbout, "taAbout", "关于(&A)...", "", "", false, false, true, &TfMain::taAboutExecute},
        {&TfMain::taConfigure, "taConfigure", "配置", "显示配置界面", "", true, false, true,
         &TfMain::taConfigureExecute},
        {&TfMain::taLogs, "taLogs", "记录", "显示记录界面", "", true, false, true, &TfMain::taLogsExecute},
        {&TfMain::taCancel, "taCancel", "取消", "取消当前操作", "", false, false, true, &TfMain::taCancelExecute},
        {&TfMain::taAssistant, "taAssistant", "助手", "显示助手", "", true, true, true, &TfMain::taAssistantExecute},
        // The log page connects its own command.
        {&TfMain::taSaveLog, "taSaveLog", "保存记录文件 ...", "", "", false, false, true, nullptr},
        {&TfMain::taShowHints, "taShowHints", "显示提示", "显示弹出提示", "", true, true, true,
         &TfMain::taShowHintsExecute},

        // The pages and the run commands connect the commands they handle.
        {&TfMain::taAddDatabase, "taAddDatabase", "新建 / 打开数据库 ...", "创建一个新的数据库或打开已有的数据库", "",
         false, false, true, nullptr},
        {&TfMain::taRemDatabase, "taRemDatabase", "删除数据库", "删除这个数据库", "", false, false, true, nullptr},
        {&TfMain::taApplyDatabase, "taApplyDatabase", "应用变化到数据库", "应用变化到数据库", "", false, false, true,
         nullptr},
        {&TfMain::taAddFolder, "taAddFolder", "添加文件夹 ...", "添加文件夹到当前数据库", "", false, false, true,
         nullptr},
        {&TfMain::taRemFolder, "taRemFolder", "删除文件夹", "删除当前文件夹", "", false, false, true, nullptr},
        {&TfMain::taApplyFolder, "taApplyFolder", "应用变化到文件夹", "应用变化到文件夹", "", false, false, true,
         nullptr},
        {&TfMain::taRefreshDatabases, "taRefreshDatabases", "更新数据库", "更新数据库", "", false, false, true,
         nullptr},
        {&TfMain::taForceRefresh, "taForceRefresh", "强制更新", "强制更新可移动数据库", "", false, false, true,
         nullptr},
        {&TfMain::taAnalyzeAll, "taAnalyzeAll", "分析数据库", "分析所有文件", "", false, false, true, nullptr},
        {&TfMain::taForceAnalyze, "taForceAnalyze", "强制分析", "强制分析可移动文件", "", false, false, true, nullptr},

        {&TfMain::taDoScan, "taDoScan", "开始查找重复图片", "", "", false, false, true, nullptr},
        {&TfMain::taTWMarkDelete, "taTWMarkDelete", "为这文件做个删除标记", "将选定文件做个删除标记", "F5", false,
         false, true, nullptr},
        {&TfMain::taTWDelete, "taTWDelete", "删除", "删除选定的文件", "F6", false, false, true, nullptr},
        // Four commands the list offers but that do nothing yet: disabled, without a handler.
        {&TfMain::taTWMarkAsSpam, "taTWMarkAsSpam", "标记为忽略", "", "F7", false, false, false, nullptr},
        {&TfMain::taTWMarkNotDupe, "taTWMarkNotDupe", "标记为不重复", "", "F8", false, false, false, nullptr},
        {&TfMain::taTWCopyFile, "taTWCopyFile", "复制文件", "", "F9", false, false, false, nullptr},
        {&TfMain::taTWMoveRenameFile, "taTWMoveRenameFile", "移动 / 重命名文件", "", "F10", false, false, false,
         nullptr},
        {&TfMain::taTWRemoveFromList, "taTWRemoveFromList", "从列表中删除", "从列表中删除选定的重复文件", "F11", false,
         false, true, nullptr},
        {&TfMain::taTWDeleteMarked, "taTWDeleteMarked", "有标记的文件全部删除", "", "", false, false, true, nullptr},
        {&TfMain::taTWViewFullSize, "taTWViewFullSize", "完整大小", "", "", true, true, true, nullptr},
        {&TfMain::taTWViewSideBySide, "taTWViewSideBySide", "并排对比图片", "", "", true, true, true, nullptr},
    };

    for (const CommandSpec& spec : kCommands) {
        auto* action = new QAction(QString::fromUtf8(spec.caption), this);
        action->setObjectName(spec.name);
        ApplicationHints::SetCommandHint(action, QString::fromUtf8(spec.hint));
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        action->setCheckable(spec.checkable);
        action->setChecked(spec.checked);
        action->setEnabled(spec.enabled);
        this->*spec.member = action;
        addAction(action); // shortcuts work whichever page shows
        if (spec.handler)
            Connect(action, spec.handler);
    }
    PageCommands = new QActionGroup(this);
    PageCommands->setObjectName("PageCommands");
    for (QAction* pageCommand : {taDatabases, taCompare, taLogs, taConfigure})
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
        menu->menuAction()->setObjectName(QString::fromLatin1(name) + "Item");
        return menu;
    };
    File1 = addMenu("File1", "文件(&F)");
    File1->addAction(taExit);

    View1 = addMenu("View1", "查看(&V)");
    View1->addActions({taDatabases, taCompare, taLogs, taConfigure});
    View1->addSeparator();
    View1->addActions({taAssistant, taShowHints});

    Databases1 = addMenu("Databases1", "数据库(&D)");
    Databases1->addActions({taAnalyzeAll, taRefreshDatabases});
    Databases1->addSeparator();
    Databases1->addActions({taAddDatabase, taRemDatabase, taApplyDatabase});
    Databases1->addSeparator();
    Databases1->addActions({taAddFolder, taRemFolder, taApplyFolder});

    Twinsift1 = addMenu("Twinsift1", "开始查找");
    Twinsift1->addAction(taDoScan);
    Twinsift1->addSeparator();
    Twinsift1->addActions({taTWMarkDelete, taTWDelete, taTWMarkAsSpam, taTWMarkNotDupe, taTWCopyFile,
                           taTWMoveRenameFile, taTWRemoveFromList});
    Twinsift1->addSeparator();
    Twinsift1->addAction(taTWDeleteMarked);
    ImageView2 = Twinsift1->addMenu("查看图片");
    ImageView2->setObjectName("ImageView2");
    ImageView2->addActions({taTWViewFullSize, taTWViewSideBySide});

    Logs1 = addMenu("Logs1", "记录");
    Logs1->addAction(taSaveLog);

    Help1 = addMenu("Help1", "帮助(&H)");
    Help1->addAction(taAbout);
}

void TfMain::CreateToolbar()
{
    Toolbar971 = new QToolBar(this);
    Toolbar971->setObjectName("Toolbar971");
    Toolbar971->setMovable(false);
    Toolbar971->setFloatable(false);
    Toolbar971->toggleViewAction()->setVisible(false);
    Toolbar971->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar971->setIconSize(QSize(32, 32));
    struct ButtonSpec
    {
        const char* name;
        QAction* command;
        qv::Glyph glyph;
    };
    const ButtonSpec buttons[] = {
        {"tbbSearch", taCompare, qv::Glyph::Search},
        {"tbbDatabases", taDatabases, qv::Glyph::Databases},
        {"tbbLogs", taLogs, qv::Glyph::Logs},
        {"tbbconfig", taConfigure, qv::Glyph::Configure},
        {"tbbShowAssistant", taAssistant, qv::Glyph::Assistant},
        {"ToolbarButton972", taCancel, qv::Glyph::Cancel},
        {"tbbExit", taExit, qv::Glyph::Exit},
    };
    for (const ButtonSpec& spec : buttons) {
        spec.command->setIcon(qv::GlyphIcon(spec.glyph));
        // Menus keep their radio and check marks; the pictures belong to the toolbar.
        spec.command->setIconVisibleInMenu(false);
        auto* button = new QToolButton(Toolbar971);
        button->setObjectName(spec.name);
        button->setDefaultAction(spec.command);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setFixedSize(45, 40);
        Toolbar971->addWidget(button);
    }
    addToolBar(Qt::TopToolBarArea, Toolbar971);
}
