/*
 * Wraps the qv platform layer for drive queries, name handling and file deletion. GetVolumeInfo
 * first turns a path into a drive root with AddBackslash; both delete functions end in one
 * qv::DeleteFiles call, after a question when confirm is set.
 */
#include "support/Gfilefun.h"

#include "platform/Drives.h"
#include "platform/FileDeletion.h"
#include "platform/FileName.h"
#include "platform/MessageBox.h"

bool GetVolumeInfo(const std::string& path, std::string& volumeLabel, std::string& fileSystemName,
                   std::uint32_t& serialNumber, int& driveType)
{
    // "C:\a\b.jpg" gives the root "C:\". A path without a drive gives an empty root, because
    // AddBackslash leaves the empty string alone.
    const std::string root = AddBackslash(qv::ExtractFileDrive(path));
    driveType = qv::GetDriveType(root);
    qv::VolumeInformation info;
    const bool ok = qv::GetVolumeInformation(root, info);
    // The outputs are overwritten even when the query failed, so values the caller had before do
    // not survive.
    volumeLabel = info.label;
    fileSystemName = info.fileSystem;
    serialNumber = info.serial;
    return ok;
}

std::string ExtractFileBaseName(const std::string& path)
{
    const std::string name = qv::ExtractFileName(path);
    const std::string ext = qv::ExtractFileExt(path);
    // The extension counts with its dot: "b.c.jpg" has 7 characters, less 4 for ".jpg" leaves
    // "b.c".
    return name.substr(0, name.size() - ext.size());
}

std::string AddBackslash(const std::string& path)
{
    if (path.empty() || path.back() == '\\')
        return path;
    return path + '\\';
}

bool ShellDeleteFiles(const std::vector<std::string>& names, void* /*ownerWindow*/, bool confirm, bool recycle)
{
    if (confirm) {
        // The shell's own questions.
        const std::string question =
            names.size() == 1 ? (recycle ? "确实要把此文件放入回收站吗?" : "确实要永久性地删除此文件吗?")
                              : (recycle ? "确实要把这 " + std::to_string(names.size()) + " 项移入回收站吗?"
                                         : "确实要永久性地删除这 " + std::to_string(names.size()) + " 项吗?");
        // Any answer but Yes counts as a refusal, including closing the box.
        if (qv::MessageDlg(question, qv::MsgDlgType::Confirmation, qv::mbYes | qv::mbNo) != qv::mrYes)
            return false;
    }
    return qv::DeleteFiles(names, recycle);
}

bool ShellDeleteFile(const std::string& name, void* ownerWindow, bool confirm, bool recycle)
{
    const std::vector<std::string> list{name};
    return ShellDeleteFiles(list, ownerWindow, confirm, recycle);
}
