#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {
enum class DeletionOutcome;
struct DeletionResult;
} // namespace qv
class QTreeWidgetItem;
class TPicturePanes;
class TreeListAdapter;
class TTWCatalogManager;
class TTWDupeChild;
class TTWDupeParent;
class TTWFileNode;
struct TreeListCell;

// The review of the duplicate groups of the last search: the list tlDupeList with one group row
// per group (headed by its base file) and one member row per member still present; showing the
// selected row's files in the picture panes; marking, deleting and dropping rows.
// Rows point at the manager's groups and members and never own them.
class TDupeReview : public QObject
{
    Q_OBJECT

  public:
    TDupeReview(TTWCatalogManager& manager, TreeListAdapter* list, TPicturePanes* panes, QObject* parent = nullptr);

    // Whether deletions go to the trash (the configuration page's cbDeleteToRecycle).
    std::function<bool()> DeleteToRecycle;
    // Writes event lines to the log page in one step: each file a deletion left in place gets one.
    std::function<void(const std::vector<std::string>&)> LogEvents;
    // Says in the status bar why a command did nothing; an empty text takes it back.
    std::function<void(const std::string&)> StatusNote;

    // Adds a completed group: a group row with a member row for each member whose file is present.
    void TWCatalogManager1DupeFound(TTWDupeParent* dupeparent);
    // Shows the newly focused row; called by the list's focus change and after rows were removed.
    // A change that arrives while rows are being shown (loading lets window messages run) only
    // arranges the groups; the showing under way then shows where the focus has gone, once.
    void tlDupeListChangeNode(QTreeWidgetItem* OldNode, QTreeWidgetItem* Node);
    // Shows the focused row unless the panes show it; a search focuses its first row without
    // showing it.
    void ShowFocusedIfUnshown();
    // Whether the user sees the focused row: highlighted, no showing pending, its file in the
    // right pane and (side by side) its group's base file in the left one.
    bool FocusedRowShown() const;
    void tlDeleteCustomDrawCell(TreeListCell& cell);

    void taTWMarkDeleteExecute();
    void taTWDeleteExecute();
    void taTWDeleteMarkedExecute();
    void taTWRemoveFromListExecute();

    QTreeWidgetItem* FindDupeNode(const TTWDupeParent* group) const;
    void RemoveDupeGroupNode(const TTWDupeParent* group);
    void RemoveDupeChildNode(const TTWDupeParent* group, const TTWDupeChild* member);
    void RemoveFileFromDupeList(const TTWFileNode* file);
    // Frees the manager's groups, empties the list and both pictures, forgets the left pane's file.
    void ClearDupeList();

    // The file of a row: a group row's base file or a member row's file; none without data.
    static TTWFileNode* FileOfNode(const QTreeWidgetItem* node);

  private:
    // Frees a member row, or its whole group row when it has fewer than 2 member rows.
    void FreeMemberRow(QTreeWidgetItem* row);
    // Appends a group's rows.
    void AddGroupRows(TTWDupeParent* group);
    // Lists every group of the manager again, as adding them one by one would: the rebuild after
    // a batch deletion, which brings dropped rows back.
    void RebuildRows();
    void ShowFocused();
    void LogLeftInPlace(const std::string& path, const qv::DeletionResult& result) const;
    // A delete refused because the focused row is not shown yet says so until the next showing.
    void NoteDeleteRefused();
    void TakeBackNote();
    // Collapses the previous row's group unless the new row belongs to it; opens a group row.
    void ArrangeGroups(QTreeWidgetItem* OldNode, QTreeWidgetItem* Node);
    // Loads the row's files into the panes; the focus may have moved when it returns.
    void ShowRow(QTreeWidgetItem* Node);
    // Loads a group's base file into the left pane; false when a newer change superseded it.
    bool LoadBase(const TTWFileNode* base);
    // Lets a load under way go when the focus has moved to a row that needs other files.
    void SupersedeLoads(const QTreeWidgetItem* Node);

    TTWCatalogManager& m_manager;
    TreeListAdapter* m_list;
    TPicturePanes* m_panes;
    // Counts the clearings of the list: what a handler remembered from before it let window
    // messages run is valid afterwards only while this is unchanged.
    std::uint64_t m_generation = 0;
    bool m_showing = false;        // rows are being shown
    bool m_showAgain = false;      // the focus moved while they were
    QPersistentModelIndex m_shown; // the row last shown
    bool m_noted = false;          // the status bar says why a command did nothing
};
