#pragma once

#include "ui/services/SlotGuard.h"

#include <QAction>

class QWidget;

// The window's commands, made once: the frame, the pages and the run commands each connect the
// ones they handle, and the menus, toolbar, buttons and popups offer them. Their object names
// are these member names.
struct TCommands
{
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
};

// Makes every command, with its caption, hint, shortcut and start state, as an action of the
// window, so that its shortcut works whichever page shows.
TCommands CreateCommands(QWidget& window);

// Runs the work in the context's lifetime whenever the command triggers; an error is shown and
// never reaches Qt's event loop.
template <class Work> void ConnectCommand(QAction* command, QObject* context, Work work)
{
    QObject::connect(command, &QAction::triggered, context, [work] { qv::SlotGuard(work); });
}
