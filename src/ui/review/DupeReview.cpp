#include "ui/review/DupeReview.h"

#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWRootNode.h"
#include "support/Gfilefun.h"
#include "ui/frame/AppMessageDlg.h"
#include "ui/frame/SlotGuard.h"
#include "ui/frame/WaitCursor.h"
#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DupeListColumns.h"
#include "ui/review/MarkedFilesOnDisk.h"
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
    if (!Node || !TreeListAdapter::Data(Node))
        return;
    QTreeWidgetItem* group = Node->parent() ? Node->parent() : Node;
    if (OldNode) {
        QTreeWidgetItem* oldGroup = OldNode->parent() ? OldNode->parent() : OldNode;
        if (oldGroup != group)
            m_list->Collapse(oldGroup, true);
    }

    TodaImage* base = m_panes->ImageBase;
    const int horz = m_panes->sbBase->horizontalScrollBar()->value();
    const int vert = m_panes->sbBase->verticalScrollBar()->value();
    if (TreeListAdapter::Level(Node) != 0) {
        const auto* member = TreeListAdapter::DataAs<TTWDupeChild>(Node);
        m_panes->LoadImageFile(member->FileNode->GetFullPath(), m_panes->ImageThumbs, horz, vert);
        return;
    }

    const auto* dupeparent = TreeListAdapter::DataAs<TTWDupeParent>(Node);
    m_list->Expand(Node, true);
    const auto baseFile = reinterpret_cast<quintptr>(dupeparent->FileNode);
    if (m_panes->sbBase->isHidden() || base->Tag == baseFile) {
        m_panes->LoadImageFile(dupeparent->FileNode->GetFullPath(), m_panes->ImageThumbs, horz, vert);
        return;
    }
    base->Tag = baseFile;
    const std::uint64_t generation = m_generation;
    m_panes->LoadImageFile(dupeparent->FileNode->GetFullPath(), base, 0, 0);
    // Loading let window messages run: a nested command may have dropped the row or cleared the
    // list, so the row is looked up again.
    if (generation != m_generation)
        return;
    QTreeWidgetItem* row = FindDupeNode(dupeparent);
    if (!row)
        return;
    if (QTreeWidgetItem* first = TreeListAdapter::FirstChild(row))
        m_list->SetFocused(first);
    else
        m_panes->ImageThumbs->ClearPicture();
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
    qv::StartWait();
    TTWFileNode* file = FileOfNode(m_list->Focused());
    if (!file) {
        qv::StopWait();
        return;
    }
    const std::string path = file->GetFullPath();
    const bool recycle = DeleteToRecycle && DeleteToRecycle();
    // A stored name that would lead out of the cataloged folder is never deleted.
    if (!file->LiesInsideCatalogedFolder() || !ShellDeleteFile(path, nullptr, false, recycle)) {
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
    std::vector<std::string> paths;
    m_manager.CollectMarkedFiles(&paths);
    const bool recycle = DeleteToRecycle && DeleteToRecycle();
    const bool deleted = ShellDeleteFiles(paths, nullptr, false, recycle);
    if (!deleted)
        KeepPresentFilesListed(m_manager, paths);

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
                delete member; // takes itself out of the group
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
    m_panes->ImageBase->ClearPicture();
    m_panes->ImageThumbs->ClearPicture();
    m_panes->ImageBase->Tag = 0;
}
