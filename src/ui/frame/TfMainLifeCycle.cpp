#include "ui/frame/TfMain.h"

#include "engine/tree/TTWCatalogManager.h"
#include "platform/DriveTable.h"
#include "platform/HostPath.h"
#include "platform/SetAside.h"
#include "platform/StreamErrors.h"
#include "support/gWorldGlobal.h"
#include "ui/about/ShowAboutBox.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/logs/LogPage.h"
#include "ui/panes/PicturePanes.h"
#include "ui/review/TDupePage.h"
#include "ui/runs/RunProgress.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/services/FileFailureText.h"
#include "ui/services/SlotGuard.h"
#include "ui/settings/TFormStorage.h"

#include <QCloseEvent>
#include <QTimer>

namespace {

const char kCloseRefusal[] = "在关闭之前，请等待，完成这个操作。                         ";

std::string HomeFolderHost()
{
    return qv::ToHostPath(gWorldGlobal::HomeDir).value_or(std::string());
}

} // namespace

void TfMain::FormCreate(QObject* Sender)
{
    DatabasesPage->SetDialogFolder(HomeFolderHost());
    pLogs->SetSaveFolder(HomeFolderHost());
    DupePage->Panes().ResetPictureFrames();
    FormStorage1->IniFileName = gWorldGlobal::IniPath;
    LoadAssistantPage();
    try {
        TWCatalogManager1->LoadFromFile(gWorldGlobal::HomeDir + "default.twc");
    } catch (...) {
        // A database that fails to load is reported by its file; the window is still set up with
        // the rest.
        if (TWCatalogManager1->FileFailures.empty())
            qv::ShowCurrentException();
        else
            qv::ShowStandardError(qv::FileFailureText(TWCatalogManager1->FileFailures));
    }
    DatabasesPage->RefreshDatabaseTree();
    if (DatabasesPage->DatabaseRowCount() == 0)
        taDatabasesExecute(Sender);
    else
        taCompareExecute(Sender);
}

void TfMain::FormShow(QObject* Sender)
{
    DupePage->ApplyViews();
    taAssistantExecute(Sender);
    taShowHintsExecute(Sender);
}

void TfMain::FormCloseQuery(QObject* /*Sender*/, bool& CanClose)
{
    // Any run, also a forced one of a single database or folder, holds the window open.
    if (TWCatalogManager1->State != stIdle || TWCatalogManager1->Runs().Running()) {
        TWCatalogManager1->Cancel();
        CanClose = false;
        AppMessageDlg(kCloseRefusal, qv::MsgDlgType::Information, qv::mbOK, 0);
    }
}

void TfMain::FormDestroy(QObject* /*Sender*/)
{
    // Every file that cannot be written is named, a skipped database too: the session's changes
    // to it are lost.
    std::exception_ptr error;
    try {
        TWCatalogManager1->SaveToFile(gWorldGlobal::HomeDir + "default.twc");
    } catch (...) {
        error = std::current_exception();
    }
    std::vector<TTWFileFailure> failures = TWCatalogManager1->FileFailures;
    // Drive letters whose last writing failed (a full disk) get one more chance now.
    if (const std::optional<qv::UnwrittenLettersFile> letters = qv::WriteUnwrittenLettersFile()) {
        const std::string path = qv::ToDrivePath(letters->hostPath).value_or(letters->hostPath);
        failures.push_back(
            {path, letters->created ? qv::EWriteError().what() : qv::EFCreateError::ForFile(path).what()});
    }
    if (!failures.empty())
        qv::ShowStandardError(qv::FileFailureText(failures));
    // An error that names no file of its own.
    if (error && TWCatalogManager1->FileFailures.empty())
        std::rethrow_exception(error);
    TWCatalogManager1->ClearCatalogs();
}

void TfMain::taExitExecute(QObject* /*Sender*/)
{
    close();
}

void TfMain::taAboutExecute(QObject* /*Sender*/)
{
    ShowAboutBox(this);
}

void TfMain::setVisible(bool visible)
{
    const bool first = visible && !m_shownOnce;
    if (first) {
        m_shownOnce = true;
        // A failing read of the placement is shown; the window's own show handler still runs.
        qv::SlotGuard([this] { FormStorage1->Restore(); });
        qv::SlotGuard([this] { FormShow(this); });
    }
    QMainWindow::setVisible(visible);
    if (first) {
        // The frame's size is known only once the window is up, on some desktops a moment later
        // (then its move and resize events settle it).
        FormStorage1->SettleFrame();
        QTimer::singleShot(0, this, [this] { FormStorage1->SettleFrame(); });
    }
}

void TfMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    bool failed = true;
    qv::SlotGuard([&] {
        FormCloseQuery(this, canClose);
        failed = false;
    });
    if (failed || !canClose) {
        event->ignore();
        return;
    }
    // A settings file that cannot be written is reported; the window closes all the same.
    qv::SlotGuard([this] { FormStorage1->Save(false); });
    event->accept();
}

void TfMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    StatusBar1Resize();
    if (m_shownOnce)
        FormStorage1->SettleFrame();
}

void TfMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_shownOnce)
        FormStorage1->SettleFrame();
}

void TfMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_shownOnce)
        FormStorage1->SettleFrame();
}

TfMain::~TfMain()
{
    qv::SetPutBackReport(nullptr);
    if (!FormStorage1->Saved())
        qv::SlotGuard([this] { FormStorage1->Save(true); });
    qv::SlotGuard([this] { FormDestroy(this); });
    // The manager writes the ignore list as it goes.
    try {
        TWCatalogManager1.reset();
    } catch (...) {
        qv::ShowCurrentException();
    }
    qv::SetMessageBoxHook(std::move(m_previousMessageHook));
}
