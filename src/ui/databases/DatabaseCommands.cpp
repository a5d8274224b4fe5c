#include "ui/databases/TDatabasesPage.h"

#include "engine/scan/TTWDriveList.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "support/Gfilefun.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/services/WaitCursor.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/TreeImages.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

// Database and folder commands. Each works on the focused row of tlDatabases: the database
// commands take a folder row for its database, the folder commands refuse a database row.

namespace {

std::string Blanks(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

void ShowError(const std::string& text)
{
    AppMessageDlg(text, qv::MsgDlgType::Error, qv::mbOK, 0);
}

bool Confirmed(const std::string& text)
{
    return AppMessageDlg(text, qv::MsgDlgType::Confirmation, qv::mbYes | qv::mbNo, 0) == qv::mrYes;
}

// A file name the program can create: not empty, and none of the characters Windows refuses in
// a name that the open dialog lets through.
bool ValidDatabaseFileName(const std::string& fileName)
{
    return !fileName.empty() && fileName.find_first_of("<>\"[]|") == std::string::npos;
}

// The database row of a row: itself, or a folder row's parent.
QTreeWidgetItem* DatabaseRowOf(QTreeWidgetItem* row)
{
    return TreeListAdapter::Level(row) == 0 ? row : row->parent();
}

// The start folder of the folder browser: a cataloged folder's path without its trailing
// backslash, unless it is a drive root such as C:\.
std::string BrowseStart(const QString& lastFolderPath)
{
    std::string path = lastFolderPath.toStdString();
    if (path.size() > 1 && path.back() == '\\' && !qv::IsDriveRoot(path))
        path.pop_back();
    return path;
}

// The row of a database still in the tree, or none.
QTreeWidgetItem* FindDatabaseRow(const TreeListAdapter& tree, const TTWCatalog* catalog)
{
    for (int i = 0; i < tree.TopLevelCount(); ++i)
        if (TreeListAdapter::Data(tree.TopLevel(i)) == catalog)
            return tree.TopLevel(i);
    return nullptr;
}

// The row of a folder under its database's row, or none.
QTreeWidgetItem* FindFolderRow(const QTreeWidgetItem* databaseRow, const TTWRootNode* root)
{
    if (!databaseRow)
        return nullptr;
    for (int i = 0; i < TreeListAdapter::ChildCount(databaseRow); ++i)
        if (TreeListAdapter::Data(databaseRow->child(i)) == root)
            return databaseRow->child(i);
    return nullptr;
}

// The refreshes and loads below are runs: while they let window messages through, the run
// commands are disabled; this enables them again once the command is done, on every way out.
class RunCommandsUpdate
{
  public:
    explicit RunCommandsUpdate(const std::function<void()>& update) : m_update(update) {}
    ~RunCommandsUpdate() { m_update(); }
    RunCommandsUpdate(const RunCommandsUpdate&) = delete;
    RunCommandsUpdate& operator=(const RunCommandsUpdate&) = delete;

  private:
    const std::function<void()>& m_update;
};

} // namespace

void TDatabasesPage::OpenDatabase(const std::string& FileName, bool CanCreate)
{
    if (!ValidDatabaseFileName(FileName)) {
        ShowError("Invalid filepath : \r\n" + FileName + "\r\n" + "不能创建数据库。" + Blanks(10));
        return;
    }
    // The name the user chose, exactly: a database whose name differs in case is another file.
    const bool exists = qv::FileExistsExactly(FileName);
    if (!exists && !CanCreate)
        return;

    RunCommandsUpdate update(m_hooks.UpdateRunCommands);
    QTreeWidgetItem* row = tlDatabases->AddTopLevel();
    TTWCatalog* catalog = m_manager.AddCatalog();
    // The load's and refresh's state events let window messages run, and a command run there may
    // rebuild the tree: the row is held by a guard and looked up again afterwards.
    const QPersistentModelIndex guard = tlDatabases->Guard(row);
    const auto rowNow = [&] {
        QTreeWidgetItem* now = tlDatabases->NodeOf(guard);
        return now ? now : FindDatabaseRow(*tlDatabases, catalog);
    };
    try {
        if (exists) {
            catalog->LoadFromFile(FileName);
        } else {
            catalog->FileName = FileName;
            catalog->Name = ExtractFileBaseName(FileName);
        }
        catalog->Refresh(false);
    } catch (...) {
        const int index = m_manager.Catalogs.IndexOf(catalog);
        if (QTreeWidgetItem* stale = index >= 0 ? rowNow() : tlDatabases->NodeOf(guard))
            tlDatabases->FreeNode(stale);
        if (index >= 0)
            m_manager.DeleteCatalog(index);
        throw;
    }
    if (m_manager.Catalogs.IndexOf(catalog) < 0)
        return;
    row = rowNow();
    if (!row)
        return;
    TreeListAdapter::SetCellText(row, tlcFilepath, QString::fromStdString(catalog->Name));
    TreeListAdapter::SetCellText(row, tlcCount,
                                 QString::number(catalog->Counts.Analyzed) + QStringLiteral(" / ") +
                                     QString::number(catalog->Counts.Files));
    TreeListAdapter::SetData(row, catalog);
    tlDatabases->SetImageIndex(row, tiDatabase);
}

void TDatabasesPage::taAddDatabaseExecute()
{
    m_manager.Runs().CheckNotRunning("open a database");
    const std::optional<std::string> chosen = qv::Services().OpenFileName(m_openDialog);
    if (!chosen)
        return;
    const std::optional<std::string> fileName = qv::ToDrivePath(*chosen);
    if (!fileName) {
        // A host name no drive path can hold (a backslash in a name).
        ShowError("Invalid filepath : \r\n" + *chosen + "\r\n" + "不能创建数据库。" + Blanks(10));
        return;
    }
    OpenDatabase(*fileName, true);
    RefreshDatabaseTree();
}

void TDatabasesPage::taRemDatabaseExecute()
{
    QTreeWidgetItem* focused = tlDatabases->Focused();
    if (!focused) {
        ShowError("请选择一个数据库再删除。" + Blanks(11));
        return;
    }
    m_manager.Runs().CheckNotRunning("remove a database");
    QTreeWidgetItem* row = DatabaseRowOf(focused);
    const auto* catalog = TreeListAdapter::DataAs<TTWCatalog>(row);
    if (!Confirmed("删除数据库:\r\n" + Blanks(5) + TreeListAdapter::CellText(row, tlcFilepath).toStdString()))
        return;
    m_hooks.ClearDupeList();
    // The question let window messages run; the database may have gone meanwhile.
    const int index = m_manager.Catalogs.IndexOf(catalog);
    if (index >= 0)
        m_manager.DeleteCatalog(index);
    m_manager.UpdateCounts();
    RefreshDatabaseTree();
}

void TDatabasesPage::taApplyDatabaseExecute()
{
    QTreeWidgetItem* focused = tlDatabases->Focused();
    if (!focused) {
        ShowError("请选择一个数据库再改变。" + Blanks(11));
        return;
    }
    QTreeWidgetItem* row = DatabaseRowOf(focused);
    auto* catalog = TreeListAdapter::DataAs<TTWCatalog>(row);
    if (!catalog)
        return;
    const QString name = m_widgets.eDBName->text();
    if (name.isEmpty())
        return;
    catalog->Name = name.toStdString();
    TreeListAdapter::SetCellText(row, tlcFilepath, name);
    RefreshDatabaseTree();
}

void TDatabasesPage::taAddFolderExecute()
{
    QTreeWidgetItem* focused = tlDatabases->Focused();
    if (!focused) {
        ShowError("请选择一个数据库增加到。" + Blanks(11));
        return;
    }
    m_manager.Runs().CheckNotRunning("add a folder");
    QTreeWidgetItem* row = DatabaseRowOf(focused);
    auto* catalog = TreeListAdapter::DataAs<TTWCatalog>(row);
    QTreeWidgetItem* lastFolder = TreeListAdapter::LastChild(row);
    const std::string start =
        lastFolder ? BrowseStart(TreeListAdapter::CellText(lastFolder, tlcFilepath)) : std::string();

    const std::optional<std::string> chosen =
        qv::Services().BrowseFolder("添加文件夹到数据库。" + Blanks(3), qv::ToHostPath(start).value_or(std::string()));
    if (!chosen)
        return;
    const std::optional<std::string> folderPath = qv::ToDrivePath(*chosen);
    // The browser let window messages run: find the database's row again.
    row = FindDatabaseRow(*tlDatabases, catalog);
    if (!folderPath || !catalog || !row)
        return;

    RunCommandsUpdate update(m_hooks.UpdateRunCommands);
    TTWRootNode* root = catalog->AddRoot();
    root->FolderType = ftStandard;
    root->SetPath(*folderPath);
    // Setting the path may show a message, which lets window messages run: the database, the
    // folder and the rows are looked up again.
    if (m_manager.Catalogs.IndexOf(catalog) < 0 || catalog->Roots.IndexOf(root) < 0)
        return;
    row = FindDatabaseRow(*tlDatabases, catalog);
    if (!row)
        return;
    root->IncludeSubfolders = true;
    QTreeWidgetItem* folderRow = FindFolderRow(row, root);
    if (!folderRow) {
        folderRow = tlDatabases->AddChild(row);
        TreeListAdapter::SetData(folderRow, root);
    }
    TreeListAdapter::SetCellText(folderRow, tlcFilepath, QString::fromStdString(*folderPath));
    tlDatabases->SetImageIndex(folderRow, DriveTypeImage(root->DriveType));
    tlDatabases->MakeVisible(folderRow);

    struct Finally
    {
        TDatabasesPage& page;
        ~Finally()
        {
            qv::StopWait();
            page.RefreshDatabaseTree();
        }
    };
    qv::StartWait();
    Finally finally{*this};
    root->Refresh(true);
    if (m_manager.Catalogs.IndexOf(catalog) >= 0)
        catalog->UpdateCounts();
}

void TDatabasesPage::taRemFolderExecute()
{
    QTreeWidgetItem* row = tlDatabases->Focused();
    if (!row) {
        ShowError("请选择一个文件夹再删除。" + Blanks(9));
        return;
    }
    if (TreeListAdapter::Level(row) == 0) {
        ShowError("删除错误，你选定的是数据库，而不是文件夹，请选一个文件夹再删除。" + Blanks(3));
        return;
    }
    m_manager.Runs().CheckNotRunning("remove a folder");
    const auto* root = TreeListAdapter::DataAs<TTWRootNode>(row);
    const auto* rowCatalog = TreeListAdapter::DataAs<TTWCatalog>(row->parent());
    if (!Confirmed("删除文件夹:\r\n" + Blanks(3) + TreeListAdapter::CellText(row, tlcFilepath).toStdString()))
        return;
    m_hooks.ClearDupeList();
    // The question let window messages run: find the folder again through its database.
    const int catalogIndex = m_manager.Catalogs.IndexOf(rowCatalog);
    if (root && catalogIndex >= 0) {
        TTWCatalog* catalog = m_manager.Catalogs.GetItem(catalogIndex);
        const int index = catalog->Roots.IndexOf(root);
        if (index >= 0) {
            catalog->DeleteRoot(index);
            catalog->UpdateCounts();
        }
    }
    RefreshDatabaseTree();
}

void TDatabasesPage::taApplyFolderExecute()
{
    DatabasesPageWidgets& w = m_widgets;
    QTreeWidgetItem* row = tlDatabases->Focused();
    if (!row) {
        ShowError("请选择一个文件夹再改变。" + Blanks(9));
        return;
    }
    if (!TreeListAdapter::Data(row))
        return;
    if (TreeListAdapter::Level(row) == 0) {
        ShowError("变化错误，你选定的是数据库，而不是文件夹，请选一个文件夹再变化。" + Blanks(3));
        return;
    }
    auto* root = TreeListAdapter::DataAs<TTWRootNode>(row);
    m_manager.Runs().CheckNotRunning("change a folder");

    root->FolderType = w.cbRFFolderType->currentIndex();
    root->IncludeSubfolders = w.cbrfRecurse->isChecked();
    std::string path = w.deRFPath->text().toStdString();
    // A host path typed in ("/home/me/Pictures") is taken as the drive path it maps to.
    if (path.rfind('/', 0) == 0)
        if (const std::optional<std::string> drivePath = qv::ToDrivePath(path))
            path = *drivePath;
    if (path != root->Path) {
        if (qv::DirectoryExists(path)) {
            m_hooks.ClearDupeList();
            RunCommandsUpdate update(m_hooks.UpdateRunCommands);
            TTWCatalog* catalog = root->Catalog;
            root->SetPath(path);
            // Setting the path may show a message, which lets window messages run: the folder
            // and its row are looked up again.
            if (m_manager.Catalogs.IndexOf(catalog) < 0 || catalog->Roots.IndexOf(root) < 0) {
                RefreshDatabaseTree();
                return;
            }
            w.lRFDriveLetter->setText(QString::fromStdString(root->Drive));
            w.lRFDriveType->setText(QString::fromStdString(DriveTypeName(root->DriveType)));
            w.lRFDiskVolume->SetPath(QString::fromStdString(root->VolumeLabel));
            if (QTreeWidgetItem* rowNow = FindFolderRow(FindDatabaseRow(*tlDatabases, catalog), root)) {
                TreeListAdapter::SetCellText(rowNow, tlcFilepath, QString::fromStdString(path));
                tlDatabases->SetImageIndex(rowNow, DriveTypeImage(root->DriveType));
            }

            qv::WaitCursor wait;
            root->Refresh(true);
            if (m_manager.Catalogs.IndexOf(catalog) >= 0)
                catalog->UpdateCounts();
        } else {
            ShowError("文件夹路径:\r\n" + Blanks(1) + path + "\r\n" + "不存在，不能使用路径。" + Blanks(13));
        }
    }
    RefreshDatabaseTree();
}
