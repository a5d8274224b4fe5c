/*
 * Turns a constant table into the window's actions. Each row of the table names the member of
 * TCommands it fills, and CreateCommands walks the rows once, makes an action from each, and hands
 * back the filled struct. The actions are only described here; what they do is connected elsewhere
 * through the returned pointers, and a member without a row would stay null.
 */
#include "ui/commands/TCommands.h"

#include "ui/assistant/ApplicationHints.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace {

// One row of the table. The fields are filled by position, so a new field or a changed order has
// to be carried through every row.
struct CommandSpec
{
    // A pointer to member lets the one loop store each action in its own field without a switch
    // over names.
    QAction* TCommands::*member;
    const char* name;
    const char* caption;
    const char* hint; // empty: none
    const char* shortcut;
    bool checkable;
    // Counts only where checkable is true, since QAction ignores a check on an action that cannot
    // be checked.
    bool checked;
    bool enabled;
};

// Every command of the window: alMain, then alDatabase, then alTwinsift.
const CommandSpec kCommands[] = {
    {&TCommands::taExit, "taExit", "退出(&E)", "关闭", "", false, false, true},
    {&TCommands::taDatabases, "taDatabases", "数据库(&D)", "显示数据库界面", "", true, false, true},
    {&TCommands::taCompare, "taCompare", "开始查找", "显示开始查找界面", "", true, true, true},
    {&TCommands::taAbout, "taAbout", "关于(&A)...", "", "", false, false, true},
    {&TCommands::taConfigure, "taConfigure", "配置", "显示配置界面", "", true, false, true},
    {&TCommands::taLogs, "taLogs", "记录", "显示记录界面", "", true, false, true},
    {&TCommands::taCancel, "taCancel", "取消", "取消当前操作", "", false, false, true},
    {&TCommands::taAssistant, "taAssistant", "助手", "显示助手", "", true, true, true},
    {&TCommands::taSaveLog, "taSaveLog", "保存记录文件 ...", "", "", false, false, true},
    {&TCommands::taShowHints, "taShowHints", "显示提示", "显示弹出提示", "", true, true, true},

    {&TCommands::taAddDatabase, "taAddDatabase", "新建 / 打开数据库 ...", "创建一个新的数据库或打开已有的数据库", "",
     false, false, true},
    {&TCommands::taRemDatabase, "taRemDatabase", "删除数据库", "删除这个数据库", "", false, false, true},
    {&TCommands::taApplyDatabase, "taApplyDatabase", "应用变化到数据库", "应用变化到数据库", "", false, false, true},
    {&TCommands::taAddFolder, "taAddFolder", "添加文件夹 ...", "添加文件夹到当前数据库", "", false, false, true},
    {&TCommands::taRemFolder, "taRemFolder", "删除文件夹", "删除当前文件夹", "", false, false, true},
    {&TCommands::taApplyFolder, "taApplyFolder", "应用变化到文件夹", "应用变化到文件夹", "", false, false, true},
    {&TCommands::taRefreshDatabases, "taRefreshDatabases", "更新数据库", "更新数据库", "", false, false, true},
    {&TCommands::taForceRefresh, "taForceRefresh", "强制更新", "强制更新可移动数据库", "", false, false, true},
    {&TCommands::taAnalyzeAll, "taAnalyzeAll", "分析数据库", "分析所有文件", "", false, false, true},
    {&TCommands::taForceAnalyze, "taForceAnalyze", "强制分析", "强制分析可移动文件", "", false, false, true},

    {&TCommands::taDoScan, "taDoScan", "开始查找重复图片", "", "", false, false, true},
    {&TCommands::taTWMarkDelete, "taTWMarkDelete", "为这文件做个删除标记", "将选定文件做个删除标记", "F5", false, false,
     true},
    {&TCommands::taTWDelete, "taTWDelete", "删除", "删除选定的文件", "F6", false, false, true},
    // Four commands the list offers but that do nothing yet: disabled, and nobody connects them.
    {&TCommands::taTWMarkAsSpam, "taTWMarkAsSpam", "标记为忽略", "", "F7", false, false, false},
    {&TCommands::taTWMarkNotDupe, "taTWMarkNotDupe", "标记为不重复", "", "F8", false, false, false},
    {&TCommands::taTWCopyFile, "taTWCopyFile", "复制文件", "", "F9", false, false, false},
    {&TCommands::taTWMoveRenameFile, "taTWMoveRenameFile", "移动 / 重命名文件", "", "F10", false, false, false},
    {&TCommands::taTWRemoveFromList, "taTWRemoveFromList", "从列表中删除", "从列表中删除选定的重复文件", "F11", false,
     false, true},
    {&TCommands::taTWDeleteMarked, "taTWDeleteMarked", "有标记的文件全部删除", "", "", false, false, true},
    {&TCommands::taTWViewFullSize, "taTWViewFullSize", "完整大小", "", "", true, true, true},
    {&TCommands::taTWViewSideBySide, "taTWViewSideBySide", "并排对比图片", "", "", true, true, true},
};

} // namespace

// The struct holds plain pointers and can be copied freely; the window is the parent of the
// actions and deletes them, so the pointers must not be used after it is gone.
TCommands CreateCommands(QWidget& window)
{
    TCommands commands;
    for (const CommandSpec& spec : kCommands) {
        auto* action = new QAction(QString::fromUtf8(spec.caption), &window);
        action->setObjectName(spec.name);
        ApplicationHints::SetCommandHint(action, QString::fromUtf8(spec.hint));
        // An empty string points straight at its terminating zero, so the test skips the rows
        // without a key.
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        // This must come before setChecked, or the start state of rows such as taCompare would be
        // lost.
        action->setCheckable(spec.checkable);
        action->setChecked(spec.checked);
        action->setEnabled(spec.enabled);
        // Being the action's parent is not enough for its shortcut to work; the action also has to
        // be added to a widget.
        window.addAction(action);
        // The dot in spec.member binds tighter than the .* operator, so this reads the row's
        // member pointer first; for the first row it sets commands.taExit.
        commands.*spec.member = action;
    }
    return commands;
}
