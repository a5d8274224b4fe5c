#include "ui/main/QuorvaneMain.h"

#include "platform/DriveTable.h"
#include "platform/ProgramHome.h"
#include "support/BuildSettings.h"
#include "support/gWorldGlobal.h"
#include "ui/about/ApplicationIcon.h"
#include "ui/assistant/ApplicationHints.h"
#include "ui/frame/TfMain.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/services/SlotGuard.h"
#include "ui/services/UiServices.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace qv {

void StartUnits()
{
    // The home folder is made now, but until the start-up notice is accepted nothing is written
    // in it: the drive letters it remembers are read, new ones are kept in memory.
    const std::string home = ProgramHomeHostPath();
    if (MakeProgramHome(home))
        SetDriveLettersFile(home + "drives.lst", LettersFileUse::ReadOnly);
    else
        SetDriveLettersFile({});
    gWorldGlobal::InitializeForRunningProgram();
}

void InstallQtTranslations()
{
    // Qt's own dialogs and buttons speak the window's language where the system has Qt's
    // translations; without them they stay English.
    static const QString name = QStringLiteral("QtTranslations");
    if (qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* translator = new QTranslator(qApp);
    translator->setObjectName(name);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

void PrepareApplication()
{
    QApplication::setApplicationName("Quorvane");
    // The window's texts name the GB2312 font "宋体"; show them in an installed CJK font.
    const QStringList candidates = {"AR PL UMing CN",    "AR PL UMing TW",    "Noto Sans CJK SC",
                                    "Noto Serif CJK SC", "WenQuanYi Zen Hei", "Droid Sans Fallback"};
    const QStringList installed = QFontDatabase::families();
    QStringList substitutes;
    for (const QString& family : candidates)
        if (installed.contains(family))
            substitutes << family;
    if (!substitutes.isEmpty())
        QFont::insertSubstitutions("宋体", substitutes);
    InstallQtTranslations();
    QApplication::setWindowIcon(ApplicationIcon());
    ApplicationHints::Instance(); // the balloon hints, for every window to come
}

std::string StartupNoticeText()
{
    return std::string("这是一个贝它版本!\r\n请用户提出任何问题或建议到 ") + kSupportEmail +
           "\r\n因这是一个贝它版本,万一出现有什么问题或损失,作者不负任何责任。" + std::string(81, ' ');
}

bool ShowStartupNotice()
{
    return Services().MessageDlg({StartupNoticeText(), MsgDlgType::Confirmation, mbOK | mbCancel}) == mrOk;
}

std::string UnusableHomeText(const std::string& folder, const std::string& reason)
{
    return "程序文件夹:\r\n " + folder + "\r\n" + reason + "\r\n" +
           "不能创建或写入，关闭时设置和打开的数据库列表不能保存。";
}

void ReportUnusableHome()
{
    const std::string home = ProgramHomeHostPath();
    const std::string problem = ProgramHomeProblem(home);
    if (!problem.empty())
        Services().MessageDlg({UnusableHomeText(home, problem), MsgDlgType::Error, mbOK});
}

std::unique_ptr<TfMain> CreateMainWindow()
{
    return std::make_unique<TfMain>();
}

int RunProgram()
{
    if (!ShowStartupNotice())
        return 0;
    ReportUnusableHome();
    SetDriveLettersFile(DriveLettersFile());
    std::unique_ptr<TfMain> window;
    try {
        window = CreateMainWindow();
    } catch (...) {
        // The catalog manager could not be made (its ignore list is unreadable): no window.
        ShowCurrentException();
        return 1;
    }
    window->show();
    const int code = QApplication::exec();
    window.reset();
    return code;
}

} // namespace qv

int QuorvaneMain(int argc, char** argv)
{
    qv::StartUnits();
    QApplication app(argc, argv);
    qv::PrepareApplication();
    return qv::RunProgram();
}
