#pragma once

#include "ui/databases/DatabasesPage.h"
#include "ui/services/UiServices.h"

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TFormStorage;
class TTWCatalog;
class TTWCatalogManager;
class TTWRootNode;
struct TCommands;
struct TreeListCell;

// The databases page: the tree of the manager's databases and their cataloged folders, the
// database and folder panels beside it, and the commands that add, change and remove them.
// Rows point at the manager's databases and folders and never own them.
class TDatabasesPage : public QObject
{
    Q_OBJECT

  public:
    // What the page asks of its window.
    struct FrameHooks
    {
        // Enables the run commands again after a rebuild or load that let window messages run.
        std::function<void()> UpdateRunCommands;
        // Discards the last search's results before a database or folder goes.
        std::function<void()> ClearDupeList;
    };

    // Fills the (empty) page, connects the database and folder commands, and binds the width of
    // the tree's side to the settings file. The
    // page owns this object; being its first child, it goes (with its connections) before the
    // widgets, whose teardown must not reach the handlers.
    TDatabasesPage(QWidget* page, TTWCatalogManager& manager, TFormStorage& storage, const TCommands& commands,
                   FrameHooks hooks);

    // Every widget of the page, by its name.
    const DatabasesPageWidgets& Widgets() const { return m_widgets; }
    // The open dialog of taAddDatabase starts in this folder.
    void SetDialogFolder(const std::string& folder);
    const qv::FileDialogRequest& OpenDialog() const { return m_openDialog; }

    // Rebuilds the tree from the manager; the focus goes back to the database it was on.
    void RefreshDatabaseTree();
    int DatabaseRowCount() const; // top-level rows of tlDatabases

    // The engine object of the focused row: a database at level 0, else a cataloged folder;
    // Focused is false without a focused row.
    struct DatabaseRow
    {
        bool Focused = false;
        TTWCatalog* Catalog = nullptr;
        TTWRootNode* Root = nullptr;
    };
    DatabaseRow FocusedDatabaseRow() const;

    // Shows the focused row in the two panels.
    void tlDatabasesChangeNode(QObject* Sender, QTreeWidgetItem* OldNode, QTreeWidgetItem* Node);
    void tlcFilepathCustomDrawCell(TreeListCell& cell);

    // Adds the database of a file to the manager and the tree; creates an empty one for a file
    // that does not exist when CanCreate. Undoes its additions when loading fails.
    void OpenDatabase(const std::string& FileName, bool CanCreate);
    // The handlers of the database and folder commands; each works on the focused row.
    void taAddDatabaseExecute();
    void taRemDatabaseExecute();
    void taApplyDatabaseExecute();
    void taAddFolderExecute();
    void taRemFolderExecute();
    void taApplyFolderExecute();

  private:
    void BindWidgets(const TCommands& commands);
    void BindTreeMenu(const TCommands& commands);
    void ConnectCommands(const TCommands& commands);
    void ClearDatabasePanel();
    void ClearFolderPanel();
    void EnablePanel(QWidget* Panel, bool Enabled);
    void tlcCountCustomDrawCell(TreeListCell& cell);
    void eDBNameChange(QObject* Sender);
    void deRFPathChange(QObject* Sender);
    // The folder edit's browse button: a folder browser starting at the edit's folder.
    void deRFPathBrowse();

    TTWCatalogManager& m_manager;
    FrameHooks m_hooks;
    DatabasesPageWidgets m_widgets;
    TreeListAdapter* tlDatabases = nullptr; // rows point at a TTWCatalog (level 0) or a TTWRootNode
    QMenu* pmDatabasesTree = nullptr;
    QMenu* pmDatabasesAnalyze = nullptr; // the drop-down menu of the split button tbbRefreshDatabases
    qv::FileDialogRequest m_openDialog;
};
