/*
 * Runs the databases page: it connects the widgets to commands, rebuilds the tree from the catalog
 * manager and shows the focused row in the two detail panels. The manager's catalogs are the
 * source; rows only carry pointers to them, so a change to the data is followed by
 * RefreshDatabaseTree, which ends by filling the panels for the focused row. Edits in the panels
 * don't touch the data; they turn an apply button yellow, and the apply commands write them back.
 * Filling the panels sets off the same edit signals, so the button colours are reset after the
 * fields are set.
 */
#include "ui/databases/TDatabasesPage.h"

#include "engine/scan/TTWDriveList.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "platform/HostPath.h"
#include "ui/assistant/ApplicationHints.h"
#include "ui/commands/TCommands.h"
#include "ui/databases/GuideColour.h"
#include "ui/services/SlotGuard.h"
#include "ui/settings/TFormStorage.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/FirstPaneSize.h"
#include "ui/widgets/PathCellDelegate.h"
#include "ui/widgets/TreeImages.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

#include <utility>

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

QString CountText(const TTWCounts& counts)
{
    return QString::number(counts.Analyzed) + QStringLiteral(" / ") + QString::number(counts.Files);
}

// A header-bar button runs its command and follows the command's enabled state and hint.
void BindButton(QToolButton* button, QAction* command)
{
    // A signal reports only later changes, so the present state is copied once by hand here.
    button->setEnabled(command->isEnabled());
    button->setToolTip(ApplicationHints::CommandHint(command));
    // The command is the context object, so the connection ends when either the button or the
    // command is destroyed. The enabled state is read again at the moment of the click.
    QObject::connect(button, &QToolButton::clicked, command, [command] {
        if (command->isEnabled())
            command->trigger();
    });
    // QAction::changed is sent for a change of any property, not just the enabled state; setting
    // the same state again has no effect.
    QObject::connect(command, &QAction::changed, button,
                     [button, command] { button->setEnabled(command->isEnabled()); });
}

} // namespace

TDatabasesPage::TDatabasesPage(QWidget* page, TTWCatalogManager& manager, TFormStorage& storage,
                               const TCommands& commands, FrameHooks hooks)
    : QObject(page), m_manager(manager), m_hooks(std::move(hooks)), m_widgets(BuildDatabasesPageWidgets(page))
{
    setObjectName(QStringLiteral("DatabasesPage"));
    // The shortcut pointer must be set before the Bind calls, which use it.
    tlDatabases = m_widgets.tlDatabases;
    BindWidgets(commands);
    BindTreeMenu(commands);
    ConnectCommands(commands);

    // The splitter's position: the width of the tree's side, kept whether or not the page shows.
    auto* treeWidth = new FirstPaneSize(m_widgets.Splitter1, 221);
    // The functions hold the pointer itself, so the FirstPaneSize object has to live as long as
    // the storage may call them.
    storage.BindInteger(
        "pDatabases_Width", [treeWidth] { return treeWidth->Size(); },
        [treeWidth](int width) { treeWidth->SetSize(width); });

    // These settings stay for every use of the dialog; SetDialogFolder changes only the folder it
    // starts in.
    m_openDialog.title = "新建 / 打开数据库.";
    m_openDialog.filter = "Quorvane Database (*.qdb)|*.qdb";
    m_openDialog.defaultExt = "qdb";
}

void TDatabasesPage::BindWidgets(const TCommands& commands)
{
    DatabasesPageWidgets& w = m_widgets;
    tlDatabases->SetImages(MakeTreeImages());
    tlDatabases->SetOnCustomDrawCell(tlcFilepath, [this](TreeListCell& cell) { tlcFilepathCustomDrawCell(cell); });
    tlDatabases->SetOnCustomDrawCell(tlcCount, [this](TreeListCell& cell) { tlcCountCustomDrawCell(cell); });
    connect(tlDatabases, &TreeListAdapter::ChangeNode, this, [this](QTreeWidgetItem* oldNode, QTreeWidgetItem* node) {
        qv::SlotGuard([&] { tlDatabasesChangeNode(tlDatabases, oldNode, node); });
    });

    // textChanged is also sent when code sets the text, so filling or clearing a panel marks its
    // apply button yellow until the caller resets it.
    connect(w.eDBName, &QLineEdit::textChanged, this,
            [this] { qv::SlotGuard([&] { eDBNameChange(m_widgets.eDBName); }); });
    connect(w.deRFPath, &QLineEdit::textChanged, this,
            [this] { qv::SlotGuard([&] { deRFPathChange(m_widgets.deRFPath); }); });
    // The folder type reports only the user's choice; the check box also a change made from code.
    connect(w.cbRFFolderType, &QComboBox::activated, this,
            [this] { qv::SlotGuard([&] { deRFPathChange(m_widgets.cbRFFolderType); }); });
    connect(w.cbrfRecurse, &QCheckBox::toggled, this,
            [this] { qv::SlotGuard([&] { deRFPathChange(m_widgets.cbrfRecurse); }); });
    connect(w.deRFPath, &DirectoryEdit::BrowseRequested, this, [this] { qv::SlotGuard([&] { deRFPathBrowse(); }); });

    BindButton(w.tbbRefreshDatabases, commands.taAnalyzeAll);
    // The split button's drop-down part.
    pmDatabasesAnalyze = new QMenu(w.tbbRefreshDatabases);
    pmDatabasesAnalyze->setObjectName(QStringLiteral("pmDatabasesAnalyze"));
    // The menus hold the same action objects as the buttons, so a command disabled once is
    // disabled everywhere it appears.
    pmDatabasesAnalyze->addActions({commands.taRefreshDatabases, commands.taForceRefresh});
    pmDatabasesAnalyze->addSeparator();
    pmDatabasesAnalyze->addActions({commands.taAnalyzeAll, commands.taForceAnalyze});
    w.tbbRefreshDatabases->setMenu(pmDatabasesAnalyze);
    BindButton(w.tbbAddDatabase, commands.taAddDatabase);
    BindButton(w.tbbRemDatabase, commands.taRemDatabase);
    BindButton(w.tbbSaveDatabase, commands.taApplyDatabase);
    BindButton(w.tbbAddFolder, commands.taAddFolder);
    BindButton(w.tbbRemFolder, commands.taRemFolder);
    BindButton(w.tbbSaveFolder, commands.taApplyFolder);
}

void TDatabasesPage::BindTreeMenu(const TCommands& commands)
{
    pmDatabasesTree = new QMenu(tlDatabases);
    pmDatabasesTree->setObjectName("pmDatabasesTree");
    pmDatabasesTree->addActions({commands.taAddDatabase, commands.taRemDatabase});
    pmDatabasesTree->addSeparator();
    pmDatabasesTree->addActions({commands.taAddFolder, commands.taRemFolder});
    pmDatabasesTree->addSeparator();
    pmDatabasesTree->addActions({commands.taForceRefresh, commands.taForceAnalyze});
    tlDatabases->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget the position arrives in viewport coordinates, so it is mapped through
    // the viewport; mapping through the tree itself would be off by the header's height. popup
    // returns at once and doesn't wait for a choice.
    connect(tlDatabases, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmDatabasesTree->popup(tlDatabases->viewport()->mapToGlobal(pos)); });
}

void TDatabasesPage::ConnectCommands(const TCommands& commands)
{
    ConnectCommand(commands.taAddDatabase, this, [this] { taAddDatabaseExecute(); });
    ConnectCommand(commands.taRemDatabase, this, [this] { taRemDatabaseExecute(); });
    ConnectCommand(commands.taApplyDatabase, this, [this] { taApplyDatabaseExecute(); });
    ConnectCommand(commands.taAddFolder, this, [this] { taAddFolderExecute(); });
    ConnectCommand(commands.taRemFolder, this, [this] { taRemFolderExecute(); });
    ConnectCommand(commands.taApplyFolder, this, [this] { taApplyFolderExecute(); });
}

void TDatabasesPage::SetDialogFolder(const std::string& folder)
{
    m_openDialog.initialDir = folder;
}

// Counts databases only; folder rows are children and are not included.
int TDatabasesPage::DatabaseRowCount() const
{
    return tlDatabases->TopLevelCount();
}

// Fills either Catalog or Root, depending on the row's level. For a folder row Catalog stays
// unset, so a caller that needs the folder's database must get it from the folder.
TDatabasesPage::DatabaseRow TDatabasesPage::FocusedDatabaseRow() const
{
    DatabaseRow row;
    QTreeWidgetItem* node = tlDatabases->Focused();
    if (!node)
        return row;
    row.Focused = true;
    if (TreeListAdapter::Level(node) == 0)
        row.Catalog = TreeListAdapter::DataAs<TTWCatalog>(node);
    else
        row.Root = TreeListAdapter::DataAs<TTWRootNode>(node);
    return row;
}

// Throws all rows away and builds them again, so row pointers held by a caller are invalid
// afterwards. The focus goes back to the same database if it still exists; a focused folder row
// gives way to its database's row.
void TDatabasesPage::RefreshDatabaseTree()
{
    TreeListAdapter* tree = tlDatabases;
    // Kept as a bare address because it is only compared, never followed: taRemDatabaseExecute may
    // have deleted the catalog before this rebuild, and then no row matches.
    const void* remembered = nullptr;
    if (QTreeWidgetItem* focused = tree->Focused())
        remembered = TreeListAdapter::Data(TreeListAdapter::Level(focused) == 0 ? focused : focused->parent());

    tree->BeginUpdate();
    tree->Clear();
    for (TTWCatalog* catalog : m_manager.Catalogs) {
        // The data is attached before the row can get the focus, because the change handler treats
        // a row without data as no selection.
        QTreeWidgetItem* row = tree->AddTopLevel();
        TreeListAdapter::SetData(row, catalog);
        TreeListAdapter::SetCellText(row, tlcFilepath, Text(catalog->Name));
        TreeListAdapter::SetCellText(row, tlcCount, CountText(catalog->Counts));
        tree->SetImageIndex(row, tiDatabase);
        // The row has no children yet at this point; the change handler counts the catalog's Roots
        // instead of child rows, so it still sees the right number.
        if (catalog == remembered)
            tree->SetFocused(row); // fills the panels already when it moves the focus
        // The folder rows are made without a parent and handed over in one call, which inserts
        // them into the tree's model together instead of one by one. addChildren also gives their
        // ownership to the database row.
        QList<QTreeWidgetItem*> folderRows;
        folderRows.reserve(catalog->Roots.Count());
        for (TTWRootNode* root : catalog->Roots) {
            auto* folderRow = new QTreeWidgetItem;
            TreeListAdapter::SetData(folderRow, root);
            TreeListAdapter::SetCellText(folderRow, tlcFilepath, Text(root->Path));
            TreeListAdapter::SetCellText(folderRow, tlcCount, CountText(root->Counts));
            tree->SetImageIndex(folderRow, DriveTypeImage(root->DriveType));
            folderRows.append(folderRow);
        }
        row->addChildren(folderRows);
    }
    tree->ExpandAll();
    tree->EndUpdate();

    // Called directly because no focus change may have been reported, for example when the tree is
    // now empty. A null row then clears both panels.
    tlDatabasesChangeNode(this, nullptr, tree->Focused());

    // This has to follow the handler, whose colours it overrides. With an empty tree the handler
    // has just made the add-database button red, and it ends up yellow; with rows but no focus it
    // goes from red to normal.
    if (tree->TopLevelCount() > 0) {
        SetGuideColour(m_widgets.tbbAddDatabase, GuideColour::Normal);
        QTreeWidgetItem* focused = tree->Focused();
        const bool withoutFolders = focused && TreeListAdapter::ChildCount(focused) == 0;
        SetGuideColour(m_widgets.tbbAddFolder, withoutFolders ? GuideColour::Yellow : GuideColour::Normal);
    } else {
        SetGuideColour(m_widgets.tbbAddDatabase, GuideColour::Yellow);
    }
    // Loads and refreshes before a rebuild may have disabled the run commands; the run is over
    // unless this rebuild is nested in one.
    m_hooks.UpdateRunCommands();
}

// Shows a row in the panels. A folder row fills both, its own and that of its parent database; a
// database row fills the upper one and empties and disables the folder panel.
void TDatabasesPage::tlDatabasesChangeNode(QObject* /*Sender*/, QTreeWidgetItem* /*OldNode*/, QTreeWidgetItem* Node)
{
    DatabasesPageWidgets& w = m_widgets;
    // A row can exist for a while without data: OpenDatabase adds it before the load and attaches
    // the catalog only at the end. Such a row is treated like no row.
    if (!Node || !TreeListAdapter::Data(Node)) {
        ClearFolderPanel();
        ClearDatabasePanel();
        SetGuideColour(w.tbbAddDatabase, GuideColour::Red);
        return;
    }
    SetGuideColour(w.tbbAddDatabase, GuideColour::Normal);

    TTWCatalog* catalog = nullptr;
    TTWRootNode* folder = nullptr;
    // The level tells which type the stored pointer has: a catalog at level 0, a folder below it.
    // Reading it as the other type would misinterpret the object.
    if (TreeListAdapter::Level(Node) == 0) {
        catalog = TreeListAdapter::DataAs<TTWCatalog>(Node);
    } else {
        folder = TreeListAdapter::DataAs<TTWRootNode>(Node);
        catalog = TreeListAdapter::DataAs<TTWCatalog>(Node->parent());
    }

    if (catalog) {
        EnablePanel(w.pDatabase, true);
        w.eDBName->setText(Text(catalog->Name));
        w.lDBPath->SetPath(Text(catalog->FileName));
        // Has to come after setText, whose change signal has just turned the button yellow
        // although the user edited nothing.
        SetGuideColour(w.tbbSaveDatabase, GuideColour::Normal);
        SetGuideColour(w.tbbAddFolder, catalog->Roots.Count() == 0 ? GuideColour::Yellow : GuideColour::Normal);
    } else {
        SetGuideColour(w.tbbAddFolder, GuideColour::Normal);
        ClearDatabasePanel();
        EnablePanel(w.pDatabase, false);
    }

    if (folder) {
        EnablePanel(w.pRootFolder, true);
        w.cbrfRecurse->setChecked(folder->IncludeSubfolders);
        w.deRFPath->setText(Text(folder->Path));
        // With the three types in the list, 0 to 2 select an item, while a value such as 3 or -2
        // gives -1, which shows the box empty instead of a wrong type.
        const bool knownType = folder->FolderType >= 0 && folder->FolderType < w.cbRFFolderType->count();
        w.cbRFFolderType->setCurrentIndex(knownType ? folder->FolderType : -1);
        w.lRFDriveLetter->setText(Text(folder->Drive));
        w.lRFDriveType->setText(Text(DriveTypeName(folder->DriveType)));
        w.lRFDiskVolume->SetPath(Text(folder->VolumeLabel));
        // Last for the same reason as above: setting the path and the check box may have marked
        // the folder as edited.
        SetGuideColour(w.tbbSaveFolder, GuideColour::Normal);
    } else {
        ClearFolderPanel();
        EnablePanel(w.pRootFolder, false);
    }
}

void TDatabasesPage::ClearDatabasePanel()
{
    m_widgets.eDBName->clear();
    m_widgets.lDBPath->SetPath({});
    // Clearing a field that held text counts as an edit too, so the colour is reset last.
    SetGuideColour(m_widgets.tbbSaveDatabase, GuideColour::Normal);
}

void TDatabasesPage::ClearFolderPanel()
{
    DatabasesPageWidgets& w = m_widgets;
    w.cbrfRecurse->setChecked(false);
    w.deRFPath->clear();
    w.cbRFFolderType->setCurrentIndex(-1);
    w.lRFDriveLetter->clear();
    w.lRFDriveType->clear();
    w.lRFDiskVolume->SetPath({});
    SetGuideColour(w.tbbSaveFolder, GuideColour::Normal);
}

// Switches only the input fields. The buttons in the header bars are left alone, since their state
// follows their commands, and a panel other than these two is ignored.
void TDatabasesPage::EnablePanel(QWidget* Panel, bool Enabled)
{
    DatabasesPageWidgets& w = m_widgets;
    if (Panel == w.pDatabase) {
        w.eDBName->setEnabled(Enabled);
    } else if (Panel == w.pRootFolder) {
        w.deRFPath->setEnabled(Enabled);
        w.cbRFFolderType->setEnabled(Enabled);
        w.cbrfRecurse->setEnabled(Enabled);
    }
}

void TDatabasesPage::tlcFilepathCustomDrawCell(TreeListCell& cell)
{
    DrawPathCell(cell);
}

void TDatabasesPage::tlcCountCustomDrawCell(TreeListCell& cell)
{
    // Silver marks the folders that the refresh and analysis of all databases pass over.
    if (!cell.Node || TreeListAdapter::Level(cell.Node) == 0)
        return;
    const auto* folder = TreeListAdapter::DataAs<TTWRootNode>(cell.Node);
    if (folder && folder->DriveType != qv::DRIVE_FIXED)
        cell.Color = QColor(192, 192, 192);
}

void TDatabasesPage::eDBNameChange(QObject* /*Sender*/)
{
    SetGuideColour(m_widgets.tbbSaveDatabase, GuideColour::Yellow);
}

// Shared by the path, the folder type and the check box, as one apply command writes all three.
void TDatabasesPage::deRFPathChange(QObject* /*Sender*/)
{
    SetGuideColour(m_widgets.tbbSaveFolder, GuideColour::Yellow);
}

void TDatabasesPage::deRFPathBrowse()
{
    // The field holds a drive path while the browser wants a host path. A text that can't be
    // converted gives an empty start folder.
    const std::string start = qv::ToHostPath(m_widgets.deRFPath->text().toStdString()).value_or(std::string());
    const std::optional<std::string> chosen = qv::Services().BrowseFolder(std::string(), start);
    if (!chosen)
        return;
    // A chosen folder without a drive path leaves the field as it was. Otherwise the new text
    // marks the apply button yellow, and the folder itself changes only when that command runs.
    if (const std::optional<std::string> drivePath = qv::ToDrivePath(*chosen))
        m_widgets.deRFPath->setText(Text(*drivePath));
}
