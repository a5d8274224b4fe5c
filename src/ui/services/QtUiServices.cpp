/*
 * Carries out the UI services with Qt: message boxes, file and folder choices, the beep and
 * opening links. Open and save requests share RunFileDialog, which runs a dialog made by
 * MakeFileDialog and returns the chosen path, or nullopt if the user cancels. Text crosses between
 * std::string and QString at this border. The dialogs are modal, so a call returns only after the
 * user has answered.
 */
#include "ui/services/QtUiServices.h"

#include "ui/services/AppMessageDlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace qv {

namespace {

// "Name (*.ext)|*.ext|..." -> "Name (*.ext);;..." for Qt's dialogs, which read the patterns
// from the names.
QString QtFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList names;
    // Takes the names at even places and needs a pattern after each: "A (*.a)|*.a|B (*.b)|*.b"
    // gives "A (*.a);;B (*.b)". A last name without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names.join(";;");
}

std::optional<std::string> Chosen(const QString& path)
{
    // Qt's folder chooser reports a cancelled choice as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

// The caller owns the dialog, since its parent may be null when no window is active.
QFileDialog* MakeFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString::fromStdString(request.title),
                                   QString::fromStdString(request.initialDir), QtFilter(request.filter));
    dialog->setAcceptMode(mode);
    dialog->setDefaultSuffix(QString::fromStdString(request.defaultExt));
    // The dialog does not ask before an existing file is chosen for saving; a caller that wants
    // the question must put it itself.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!request.fileName.empty())
        dialog->selectFile(QString::fromStdString(request.fileName));
    return dialog;
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    std::unique_ptr<QFileDialog> dialog(MakeFileDialog(request, mode));
    if (mode == QFileDialog::AcceptOpen)
        dialog->setFileMode(QFileDialog::AnyFile); // the file need not exist
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return Chosen(dialog->selectedFiles().front());
}

} // namespace

int QtUiServices::MessageDlg(const MessageDlgRequest& request)
{
    TAppMessageBox box(request.text, request.type, request.buttons);
    box.exec();
    // Answer is read instead of the result of exec.
    return box.Answer();
}

void QtUiServices::ErrorBox(const std::string& text)
{
    // The application's name replaces the caption of the error type; if that name is empty, the
    // box falls back to the type's caption.
    TAppMessageBox box(text, MsgDlgType::Error, mbOK, QApplication::applicationName().toStdString());
    box.exec();
}

std::optional<std::string> QtUiServices::OpenFileName(const FileDialogRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtUiServices::SaveFileName(const FileDialogRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

std::string FolderBrowserStart(const std::string& initialDir)
{
    // A given folder is returned unchecked, whether or not it exists.
    if (!initialDir.empty())
        return initialDir;
    // Qt's own choice would be the folder last visited, often the program's hidden home folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt may name a pictures folder that does not exist, hence the isDir test before the home
    // folder is used instead.
    return (!pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath()).toStdString();
}

std::optional<std::string> QtUiServices::BrowseFolder(const std::string& title, const std::string& initialDir)
{
    return Chosen(QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                    QString::fromStdString(FolderBrowserStart(initialDir))));
}

void QtUiServices::Beep()
{
    QApplication::beep();
}

bool QtUiServices::OpenUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace qv
