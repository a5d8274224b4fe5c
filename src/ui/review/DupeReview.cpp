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
#include <unordered_map>
#include <vector>

namespace {

const std::string kDeleteFailedText = "Windows 无法删除:\r\n" + std::string(12, ' ');
const std::string kDeleteFailedOk = "\r\n当它是，单击确定许可文件。" + std::string(10, ' ') + "\r\n" +
                                    "单出重试，必须把文件从数据库里删除。" + std::string(20, ' ');
const std::string kBatchFailedText = "在批量删除文件时，Windows 遇到了一个问题，\r\n"
                                     "所有有标记的文件，从数据库里删除时，可能没有被删除，\r\n"
                                     "请再一次分析数据库里所有的文件，使用数据库恢复正常。" +
                                     std::string(77, ' ');
const std::string kNotShownYetText = "图片尚未显示，未删除；图片显示后再按 F6";

// Where a cell keeps the value its text was made from, when the text would not tell it cheaply.
constexpr int kValueRole = Qt::UserRole;

void FillRow(QTreeWidgetItem* row, const TTWFileNode* file)
{
    const TTWRootNode* root = file->GetRoot();
    row->setText(tlPath, QString::fromStdString(file->GetFullPath()));
    row->setText(tlSize, QString::number(file->Size));
    row->setText(tlWidth, QString::number(file->Width));
    row->setText(tlHeight, QString::number(file->Height));
    row->setText(tlRatio, RatioText(file->Ratio));
    row->setData(tlRatio, kValueRole, file->Ratio);
    row->setText(tlDate, DateText(file->Date));
    row->setData(tlDate, kValueRole, file->Date);
    row->setText(tlVolume, root ? QString::fromStdString(root->VolumeLabel) : QString());
}

// Whether a row still shows its file as it is: a refresh or an analysis since the row was filled
// changes a file's size and date, or its picture's size. Its path and volume stay while it is
// listed: changing a folder empties the list.
bool ShowsAsItIs(const QTreeWidgetItem* row, const TTWFileNode* file)
{
    return row->text(tlSize).toLongLong() == file->Size && row->text(tlWidth).toLongLong() == file->Width &&
           row->text(tlHeight).toLongLong() == file->Height &&
           row->data(tlRatio, kValueRole).toDouble() == file->Ratio &&
           row->data(tlDate, kValueRole).toDouble() == file->Date;
}

// Group rows taken out of the list, by the group each shows, for a rebuild to put back.
using SpareRows = std::unordered_map<const void*, QTreeWidgetItem*>;

QTreeWidgetItem* TakeSpare(SpareRows& spare, const void* data)
{
    const auto it = spare.find(data);
    if (it == spare.end())
        return nullptr;
    QTreeWidgetItem* row = it->second;
    spare.erase(it);
    return row;
}

bool Listed(const TTWFileNode* file)
{
    return file && !file->Missing;
}

QTreeWidgetItem* NewRow(TreeListAdapter* list, const TTWFileNode* file, const void* data)
{
    auto* row = new QTreeWidgetItem;
    FillRow(row, file);
    list->SetImageIndex(row, tiHardDisk);
    TreeListAdapter::SetData(row, data);
    return row;
}

// Gives a group row one member row for each member whose file is present, in the members' order,
// keeping the rows it has for them: the rows of members whose files went are freed, and those
// dropped from the list come back.
void FitMemberRows(TreeListAdapter* list, QTreeWidgetItem* row, const TTWDupeParent* group)
{
    int at = 0;
    for (TTWDupeChild* member : group->Children) {
        QTreeWidgetItem* child = row->child(at);
        const bool hasRow = child && TreeListAdapter::Data(child) == member;
        if (!member || !Listed(member->FileNode)) {
            if (hasRow)
                delete row->takeChild(at);
            continue;
        }
        if (!hasRow) {
            child = NewRow(list, member->FileNode, member);
            child->setText(tlErrors, QString::number(member->Errors));
            row->insertChild(at, child);
        } else if (!ShowsAsItIs(child, member->FileNode)) {
            FillRow(child, member->FileNode);
        }
        ++at;
    }
    while (row->childCount() > at)
        delete row->takeChild(at);
}

// A group's rows, from its row among the spare ones when it has one; none when the base file is
// missing or no member is present.
std::unique_ptr<QTreeWidgetItem> GroupRows(TreeListAdapter* list, TTWDupeParent* group, SpareRows& spare)
{
    if (!group || !Listed(group->FileNode) || group->Children.empty())
        return nullptr;
    std::unique_ptr<QTreeWidgetItem> row(TakeSpare(spare, group));
    if (!row)
        row.reset(NewRow(list, group->FileNode, group));
    else if (!ShowsAsItIs(row.get(), group->FileNode))
        FillRow(row.get(), group->FileNode);
    FitMemberRows(list, row.get(), group);
    if (row->childCount() == 0)
        return nullptr;
    return row;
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
    SpareRows none;
    // The rows are filled before they join the list, which then takes them in one step.
    std::unique_ptr<QTreeWidgetItem> row = GroupRows(m_list, group, none);
    if (!row)
        return;
    const bool wasEmpty = m_list->TopLevelCount() == 0;
    m_list->addTopLevelItem(row.release());
    // As with every row added to an empty list: focused, without a report.
    if (wasEmpty)
        m_list->SetFocusedSilently(m_list->TopLevel(0));
}

void TDupeReview::RebuildRows()
{
    // The rows listed now are put back where their files are still present: only rows that went
    // or come back cost more than a look, and the list changes in two steps.
    SpareRows spare;
    for (QTreeWidgetItem* row : m_list->TakeAll()) {
        const void* group = TreeListAdapter::Data(row);
        if (!group || !spare.emplace(group, row).second)
            delete row;
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(m_manager.DupeGroups.size()));
    for (const auto& group : m_manager.DupeGroups)
        if (std::unique_ptr<QTreeWidgetItem> row = GroupRows(m_list, group.get(), spare))
            rows.append(row.release());
    for (const auto& [group, row] : spare)
        delete row;
    m_list->addTopLevelItems(rows);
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
    TakeBackNote();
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
        // Without sound a beep goes unnoticed, and waiting for the picture is all it takes.
        NoteDeleteRefused();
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
    // Each file is checked as it goes; one left in place keeps its entry and row, and its line
    // joins the log with the others once the batch is over.
    std::vector<std::string> leftInPlace;
    const std::size_t refused =
        m_manager.DeleteMarkedFiles(recycle, [&leftInPlace](const TTWFileNode& file, const qv::DeletionResult& result) {
            if (result.outcome != qv::DeletionOutcome::Deleted)
                leftInPlace.push_back(LeftInPlaceText(file.GetFullPath(), result));
        });
    const bool deleted = refused == 0;
    // No pane keeps a picture the batch took, nor goes on loading one: a load under way would
    // report the file as unreadable.
    if (m_panes->ClearIfGone(m_panes->ImageBase))
        m_panes->ImageBase->Tag = 0;
    m_panes->ClearIfGone(m_panes->ImageThumbs);
    if (!leftInPlace.empty() && LogEvents)
        LogEvents(leftInPlace);

    m_list->BeginUpdate();
    RebuildRows();
    m_list->SetFocusedSilently(nullptr);
    m_list->EndUpdate();
    qv::StopWait();
    if (!deleted)
        AppMessageDlg(kBatchFailedText, qv::MsgDlgType::Error, qv::mbOK);
}

void TDupeReview::LogLeftInPlace(const std::string& path, const qv::DeletionResult& result) const
{
    if (LogEvents)
        LogEvents({LeftInPlaceText(path, result)});
}

void TDupeReview::NoteDeleteRefused()
{
    m_noted = true;
    if (StatusNote)
        StatusNote(kNotShownYetText);
}

void TDupeReview::TakeBackNote()
{
    if (!m_noted)
        return;
    m_noted = false;
    if (StatusNote)
        StatusNote(std::string());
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
    TakeBackNote();
    m_list->Clear();
    m_panes->ClearPicture(m_panes->ImageBase);
    m_panes->ClearPicture(m_panes->ImageThumbs);
    m_panes->ImageBase->Tag = 0;
}
