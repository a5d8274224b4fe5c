#include "ui/review/DupeReview.h"

#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWRootNode.h"
#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DeletionReport.h"
#include "ui/review/DupeListColumns.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/services/SlotGuard.h"
#include "ui/services/UiServices.h"
#include "ui/services/WaitCursor.h"
#include "ui/widgets/TreeImages.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kDeleteFailedText = "Windows 无法删除:\r\n" + std::string(12, ' ');
const std::string kDeleteFailedOk = "\r\n当它是，单击确定许可文件。" + std::string(10, ' ') + "\r\n" +
                                    "单出重试，必须把文件从数据库里删除。" + std::string(20, ' ');
const std::string kBatchFailedText = "在批量删除文件时，Windows 遇到了一个问题，\r\n"
                                     "所有有标记的文件，从数据库里删除时，可能没有被删除，\r\n"
                                     "请再一次分析数据库里所有的文件，使用数据库恢复正常。" +
                                     std::string(77, ' ');

void FillRow(QTreeWidgetItem* row, const TTWFileNode* file)
{
    const TTWRootNode* root = file->GetRoot();
    row->setText(tlPath, QString::fromStdString(file->GetFullPath()));
    row->setText(tlSize, QString::number(file->Size));
    row->setText(tlWidth, QString::number(file->Width));
    row->setText(tlHeight, QString::number(file->Height));
    row->setText(tlRatio, RatioText(file->Ratio));
    row->setText(tlDate, DateText(file->Date));
    row->setText(tlVolume, root ? QString::fromStdString(root->VolumeLabel) : QString());
}

// Hands a key press of the list on, after the space key has toggled the delete mark.
class SpaceMarks : public QObject
{
  public:
    SpaceMarks(TDupeReview* review, QObject* list) : QObject(review), m_review(review)
    {
        list->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            qv::SlotGuard([this] { m_review->taTWMarkDeleteExecute(); });
        return false;
    }

  private:
    TDupeReview* m_review;
};

// The base file of a row's group.
const TTWFileNode* BaseFileOf(const QTreeWidgetItem* node)
{
    return TDupeReview::FileOfNode(node->parent() ? node->parent() : node);
}

// How the left pane's Tag names a file.
quintptr Identity(const TTWFileNode* file)
{
    return reinterpret_cast<quintptr>(file);
}

} // namespace

TDupeReview::TDupeReview(TTWCatalogManager& manager, TreeListAdapter* list, TPicturePanes* panes, QObject* parent)
    : QObject(parent), m_manager(manager), m_list(list), m_panes(panes)
{
    SetUpDupeListColumns(list);
    list->SetImages(MakeTreeImages());
    list->SetOnCustomDrawCell(tlDelete, [this](TreeListCell& cell) { tlDeleteCustomDrawCell(cell); });
    connect(list, &TreeListAdapter::ChangeNode, this, [this](QTreeWidgetItem* oldNode, QTreeWidgetItem* node) {
        qv::SlotGuard([&] { tlDupeListChangeNode(oldNode, node); });
    });
    new SpaceMarks(this, list);
    // A click on the focused row shows it when nothing has shown it yet.
    connect(list, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (m_list->NodeOfIndex(index) == m_list->Focused())
            qv::SlotGuard([this] { ShowFocusedIfUnshown(); });
    });
}

TTWFileNode* TDupeReview::FileOfNode(const QTreeWidgetItem* node)
{
    if (!node || !TreeListAdapter::Data(node))
        return nullptr;
    if (TreeListAdapter::Level(node) == 0)
        return TreeListAdapter::DataAs<TTWDupeParent>(node)->FileNode;
    return TreeListAdapter::DataAs<TTWDupeChild>(node)->FileNode;
}

void TDupeReview::TWCatalogManager1DupeFound(TTWDupeParent* dupeparent)
{
    AddGroupRows(dupeparent);
}

void TDupeReview::AddGroupRows(TTWDupeParent* group)
{
    if (!group || !group->FileNode || group->FileNode->Missing || group->Children.empty())
        return;
    // The rows are filled before they join the list, which then takes them in one step.
    auto row = std::make_unique<QTreeWidgetItem>();
    FillRow(row.get(), group->FileNode);
    m_list->SetImageIndex(row.get(), tiHardDisk);
    TreeListAdapter::SetData(row.get(), group);
    for (TTWDupeChild* member : group->Children) {
        if (!member || !member->FileNode || member->FileNode->Missing)
            continue;
        auto* child = new QTreeWidgetItem(row.get());
        FillRow(child, member->FileNode);
        child->setText(tlErrors, QString::number(member->Errors));
        m_list->SetImageIndex(child, tiHardDisk);
        TreeListAdapter::SetData(child, member);
    }
    if (row->childCount() == 0)
        return;
    const bool wasEmpty = m_list->TopLevelCount() == 0;
    m_list->addTopLevelItem(row.release());
    // As with every row added to an empty list: focused, without a report.
    if (wasEmpty)
        m_list->SetFocusedSilently(m_list->TopLevel(0));
}

void TDupeReview::tlDupeListChangeNode(QTreeWidgetItem* OldNode, QTreeWidgetItem* Node)
{
    const bool hasData = Node && TreeListAdapter::Data(Node);
    if (m_showing) {
        // Inside a load's window messages: showing here would nest one load per key typed ahead.
        m_showAgain = true;
        if (hasData) {
            ArrangeGroups(OldNode, Node);
            SupersedeLoads(Node);
        }
        return;
    }
    if (!hasData)
        return;
    ArrangeGroups(OldNode, Node);

    struct Showing
    {
        bool& flag;
        explicit Showing(bool& f) : flag(f) { flag = true; }
        ~Showing() { flag = false; }
        Showing(const Showing&) = delete;
        Showing& operator=(const Showing&) = delete;
    } showing(m_showing);
    for (QTreeWidgetItem* node = Node; node;) {
        m_showAgain = false;
        ShowRow(node);
        if (!m_showAgain)
            break;
        node = m_list->Focused();
        if (node && !TreeListAdapter::Data(node))
            node = nullptr;
    }
}

void TDupeReview::ArrangeGroups(QTreeWidgetItem* OldNode, QTreeWidgetItem* Node)
{
    QTreeWidgetItem* group = Node->parent() ? Node->parent() : Node;
    if (OldNode) {
        QTreeWidgetItem* oldGroup = OldNode->parent() ? OldNode->parent() : OldNode;
        if (oldGroup != group)
            m_list->Collapse(oldGroup, true);
    }
    if (TreeListAdapter::Level(Node) == 0)
        m_list->Expand(Node, true);
}

void TDupeReview::SupersedeLoads(const QTreeWidgetItem* Node)
{
    m_panes->SupersedeLoad(m_panes->ImageThumbs);
    if (m_panes->ImageBase->Tag != Identity(BaseFileOf(Node)))
        m_panes->SupersedeLoad(m_panes->ImageBase);
}

bool TDupeReview::LoadBase(const TTWFileNode* base)
{
    TodaImage* image = m_panes->ImageBase;
    image->Tag = Identity(base);
    if (m_panes->LoadImageFile(base->GetFullPath(), image, 0, 0))
        return true;
    // The pane kept what it showed before.
    if (image->Tag == Identity(base))
        image->Tag = 0;
    return false;
}

void TDupeReview::ShowRow(QTreeWidgetItem* Node)
{
    m_shown = m_list->Guard(Node);
    const bool group = TreeListAdapter::Level(Node) == 0;
    const TTWFileNode* base = BaseFileOf(Node);
    // Both panes show the focused row's group: its base file on the left, the row's file on the
    // right; a group row whose base file the left pane already shows shows it on the right too.
    if (!m_panes->sbBase->isHidden() && m_panes->ImageBase->Tag != Identity(base)) {
        const QPersistentModelIndex row = m_list->Guard(Node);
        if (!LoadBase(base) || m_showAgain)
            return; // the focus moved meanwhile: shown where it is now, never moved back
        // Loading let window messages run: the row is looked up again.
        Node = m_list->NodeOf(row);
        if (!Node || Node != m_list->Focused())
            return;
        if (group) {
            // Opens on the first member, which the focus change shows.
            if (QTreeWidgetItem* first = TreeListAdapter::FirstChild(Node))
                m_list->SetFocused(first);
            else
                m_panes->ClearPicture(m_panes->ImageThumbs);
            return;
        }
    }
    const int horz = m_panes->sbBase->horizontalScrollBar()->value();
    const int vert = m_panes->sbBase->verticalScrollBar()->value();
    m_panes->LoadImageFile(FileOfNode(Node)->GetFullPath(), m_panes->ImageThumbs, horz, vert);
}

void TDupeReview::ShowFocusedIfUnshown()
{
    QTreeWidgetItem* focused = m_list->Focused();
    // A showing under way ends on the focused row once it has reached it.
    const bool unshown = m_showing ? m_list->NodeOf(m_shown) != focused : !FocusedRowShown();
    if (focused && unshown)
        ShowFocused();
}

bool TDupeReview::FocusedRowShown() const
{
    QTreeWidgetItem* focused = m_list->Focused();
    const TTWFileNode* file = FileOfNode(focused);
    if (!file || m_showing || m_list->NodeOf(m_shown) != focused || !focused->isSelected())
        return false;
    if (m_panes->Shows(m_panes->ImageThumbs) != file->GetFullPath())
        return false;
    return m_panes->sbBase->isHidden() || m_panes->Shows(m_panes->ImageBase) == BaseFileOf(focused)->GetFullPath();
}

void TDupeReview::tlDeleteCustomDrawCell(TreeListCell& cell)
{
    const TTWFileNode* file = FileOfNode(cell.Node);
    if (file && file->Marked)
        cell.Color = Qt::red;
}

void TDupeReview::taTWMarkDeleteExecute()
{
    TTWFileNode* file = FileOfNode(m_list->Focused());
    if (!file)
        return;
    file->Marked = !file->Marked;
    m_list->RepaintAll();
}

void TDupeReview::ShowFocused()
{
    tlDupeListChangeNode(nullptr, m_list->Focused());
}

void TDupeReview::taTWDeleteExecute()
{
    // Keys typed ahead and a click whose picture still loads move the focus past what the panes
    // show: only a file the user has seen goes.
    if (FileOfNode(m_list->Focused()) && !FocusedRowShown()) {
        qv::Services().Beep();
        return;
    }
    qv::StartWait();
    TTWFileNode* file = FileOfNode(m_list->Focused());
    if (!file) {
        qv::StopWait();
        return;
    }
    const std::string path = file->GetFullPath();
    const bool recycle = DeleteToRecycle && DeleteToRecycle();
    // Only the file the entry describes, still as it was, inside its cataloged folder.
    const qv::DeletionResult outcome = file->DeleteFromDisk(recycle);
    if (outcome.outcome != qv::DeletionOutcome::Deleted) {
        LogLeftInPlace(path, outcome);
        qv::StopWait();
        const std::uint64_t generation = m_generation;
        // Only Retry takes the file out; OK and closing the box keep it.
        const int answer =
            AppMessageDlg(kDeleteFailedText + path + kDeleteFailedOk, qv::MsgDlgType::Error, qv::mbOK | qv::mbRetry);
        // The box let window messages run; the file is still an entry only while no clearing of
        // the list (which comes before any freeing of entries) happened meanwhile.
        if (answer != qv::mrRetry || generation != m_generation)
            return;
        file->SetMissing(true);
        RemoveFileFromDupeList(file);
        ShowFocused();
        return;
    }
    file->SetMissing(true);
    RemoveFileFromDupeList(file);
    qv::StopWait();
    ShowFocused();
}

void TDupeReview::taTWDeleteMarkedExecute()
{
    qv::StartWait();
    const bool recycle = DeleteToRecycle && DeleteToRecycle();
    // Each file is checked as it goes; one left in place keeps its entry and row.
    const std::size_t refused =
        m_manager.DeleteMarkedFiles(recycle, [this](const TTWFileNode& file, const qv::DeletionResult& outcome) {
            const std::string path = file.GetFullPath();
            if (outcome.outcome == qv::DeletionOutcome::Deleted)
                m_panes->SupersedeLoadsOf(path); // a load under way would report the file as unreadable
            else
                LogLeftInPlace(path, outcome);
        });
    const bool deleted = refused == 0;

    m_list->BeginUpdate();
    m_list->Clear();
    for (const auto& group : m_manager.DupeGroups)
        AddGroupRows(group.get());
    m_list->SetFocusedSilently(nullptr);
    m_list->EndUpdate();
    qv::StopWait();
    if (!deleted)
        AppMessageDlg(kBatchFailedText, qv::MsgDlgType::Error, qv::mbOK);
}

void TDupeReview::LogLeftInPlace(const std::string& path, const qv::DeletionResult& result) const
{
    if (LogEvent)
        LogEvent(LeftInPlaceText(path, result));
}

void TDupeReview::taTWRemoveFromListExecute()
{
    qv::StartWait();
    QTreeWidgetItem* row = m_list->Focused();
    if (!row || !TreeListAdapter::Data(row)) {
        qv::StopWait();
        return;
    }
    if (TreeListAdapter::Level(row) == 0)
        m_list->FreeNode(row);
    else
        FreeMemberRow(row);
    qv::StopWait();
    ShowFocused();
}

void TDupeReview::FreeMemberRow(QTreeWidgetItem* row)
{
    QTreeWidgetItem* group = row->parent();
    if (TreeListAdapter::ChildCount(group) < 2)
        m_list->FreeNode(group);
    else
        m_list->FreeNode(row);
}

QTreeWidgetItem* TDupeReview::FindDupeNode(const TTWDupeParent* group) const
{
    // By index: walking by next sibling would look each row's index up again.
    for (int i = 0, n = m_list->TopLevelCount(); i < n; ++i) {
        QTreeWidgetItem* row = m_list->TopLevel(i);
        if (TreeListAdapter::Data(row) && TreeListAdapter::Data(row) == group)
            return row;
    }
    return nullptr;
}

void TDupeReview::RemoveDupeGroupNode(const TTWDupeParent* group)
{
    if (QTreeWidgetItem* row = FindDupeNode(group))
        m_list->FreeNode(row);
}

void TDupeReview::RemoveDupeChildNode(const TTWDupeParent* group, const TTWDupeChild* member)
{
    QTreeWidgetItem* row = FindDupeNode(group);
    if (!row)
        return;
    for (int i = 0, n = TreeListAdapter::ChildCount(row); i < n; ++i) {
        QTreeWidgetItem* child = row->child(i);
        if (TreeListAdapter::Data(child) && TreeListAdapter::Data(child) == member) {
            FreeMemberRow(child);
            return;
        }
    }
}

void TDupeReview::RemoveFileFromDupeList(const TTWFileNode* file)
{
    for (const auto& owned : m_manager.DupeGroups) {
        TTWDupeParent* group = owned.get();
        if (!group)
            continue;
        if (group->FileNode == file) {
            RemoveDupeGroupNode(group);
            continue;
        }
        for (TTWDupeChild* member : group->Children) {
            if (member && member->FileNode == file) {
                RemoveDupeChildNode(group, member);
                group->FreeChild(member);
                break;
            }
        }
    }
}

void TDupeReview::ClearDupeList()
{
    m_manager.ClearDupeGroups();
    ++m_generation;
    m_list->Clear();
    m_panes->ClearPicture(m_panes->ImageBase);
    m_panes->ClearPicture(m_panes->ImageThumbs);
    m_panes->ImageBase->Tag = 0;
}
