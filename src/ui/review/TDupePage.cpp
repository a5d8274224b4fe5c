/*
 * Builds the duplicate page inside an empty widget: a vertical splitter with the group list and
 * its side panel above the picture panes. The constructor creates the list and the panes first,
 * because the review object made afterwards is given both. Buttons and menus share the same
 * QActions, whose handlers pass the work on to DupeReview or to the panes. The side panel has no
 * layout of its own; an event filter places its parts again whenever it is resized.
 */
#include "ui/review/TDupePage.h"

#include "ui/assistant/ApplicationHints.h"
#include "ui/commands/TCommands.h"
#include "ui/panes/PicturePanes.h"
#include "ui/review/DupeReview.h"
#include "ui/review/DupeTreeList.h"
#include "ui/review/ReviewGlyphs.h"
#include "ui/settings/TFormStorage.h"
#include "ui/widgets/FirstPaneSize.h"
#include "ui/widgets/TreeListAdapter.h"
#include "ui/widgets/WindowColours.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <string_view>
#include <utility>

// The duplicate page: the list of duplicate groups beside its navy side panel, over the two
// picture panes.

namespace {

const QColor kLightGreen(192, 220, 192); // 12639424
// The picture panes never get lower than this, however the list is sized or the window shrinks.
constexpr int kMinPicturePaneHeight = 120;

// The side panel's parts at their design places, and without the title when the panel is lower
// than that layout: then the commands move up, so that every one stays in view down to the
// panel's least height, which the smallest window leaves it beside the panes.
struct SidePlace
{
    // Object name of the part, by which both DesignPlace and PlaceSidePanel find their match.
    const char* name;
    QRect design;
    QRect low; // empty: hidden
};
// Each entry needs a direct child of Panel9 with the same object name, since PlaceSidePanel uses
// the widget it finds right away. A part added to the panel needs an entry here, or it gets an
// empty rectangle from DesignPlace and is never moved.
const SidePlace kSidePlaces[] = {
    {"Label16", {4, 2, 113, 52}, {}},
    {"ToolbarButton971", {4, 64, 113, 22}, {4, 4, 113, 22}},
    {"tbbStartDupescan", {4, 92, 113, 22}, {4, 30, 113, 22}},
    {"tbbMark", {4, 124, 26, 26}, {4, 56, 26, 26}},
    {"tbbDelete", {33, 124, 26, 26}, {33, 56, 26, 26}},
    {"tbbSpam", {62, 124, 26, 26}, {62, 56, 26, 26}},
    {"tbbNotDupes", {91, 124, 26, 26}, {91, 56, 26, 26}},
};
// Bottom of the glyph row in the design layout: top 124 plus height 26.
constexpr int kSideDesignHeight = 150;
// The low layout's glyph row ends at 56 + 26 = 82, which leaves 2 pixels below it.
constexpr int kSideLeastHeight = 84;

// Compares the characters, not the pointers. An unknown name yields a null rectangle, which leaves
// a widget without any area.
QRect DesignPlace(const char* name)
{
    for (const SidePlace& place : kSidePlaces)
        if (std::string_view(place.name) == name)
            return place.design;
    return {};
}

// A button of the side panel with its own caption, running the command and following its
// enabled state.
QToolButton* PanelButton(QWidget* panel, const char* name, QAction* command, const QString& caption)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    // The caption is set by hand because setDefaultAction would replace it with the action's own
    // text.
    button->setText(caption);
    button->setToolTip(ApplicationHints::CommandHint(command));
    // The changed signal reports later changes only, so the present state is copied once here.
    button->setEnabled(command->isEnabled());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(DesignPlace(name));
    button->setStyleSheet(
        "QToolButton { background: rgb(236,233,216); color: black; border: 1px solid rgb(128,128,128); }"
        "QToolButton:hover { background: rgb(250,248,240); }"
        "QToolButton:disabled { color: rgb(128,128,128); }");
    QObject::connect(button, &QToolButton::clicked, command, &QAction::trigger);
    // The button is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted button.
    QObject::connect(command, &QAction::changed, button,
                     [button, command] { button->setEnabled(command->isEnabled()); });
    return button;
}

QToolButton* GlyphButton(QWidget* panel, const char* name, QAction* command, ReviewGlyph glyph)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    // The default action brings the click, the tooltip and the enabled state along, which is why
    // no connections are made here, unlike in PanelButton.
    button->setDefaultAction(command);
    // Comes after setDefaultAction, which sets the button's icon from the action.
    button->setIcon(ReviewGlyphIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoFillBackground(true);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, kLightGreen);
    palette.setColor(QPalette::Window, kLightGreen);
    button->setPalette(palette);
    button->setStyleSheet("QToolButton { background: rgb(192,220,192); border: 1px solid rgb(96,128,96); }"
                          "QToolButton:hover { background: rgb(216,240,216); }"
                          "QToolButton:disabled { background: rgb(160,176,160); }");
    button->setGeometry(DesignPlace(name));
    return button;
}

} // namespace

TDupePage::TDupePage(QWidget* page, TTWCatalogManager& manager, TFormStorage& storage, const TCommands& commands,
                     std::function<bool()> DeleteToRecycle)
    : QObject(page), m_viewFullSize(commands.taTWViewFullSize), m_viewSideBySide(commands.taTWViewSideBySide)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, page);
    Splitter2->setObjectName("Splitter2");
    // Without collapsing, dragging the handle stops at the least heights of the two panes instead
    // of hiding one of them.
    Splitter2->setChildrenCollapsible(false);
    layout->addWidget(Splitter2);

    pDupeList = new QWidget(Splitter2);
    pDupeList->setObjectName("pDupeList");
    BuildSidePanel(commands);
    BuildPanes(commands);

    // Both widgets are already children of the splitter; adding them again fixes their order, list
    // at index 0 and panes at index 1, on which the stretch factors and the first-pane size rely.
    Splitter2->addWidget(pDupeList);
    Splitter2->addWidget(pImages);
    // When the window grows, the extra height goes to the picture panes and the list keeps its
    // own.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // The list's height holds whether or not the page was shown, and however small the window
    // was meanwhile; the picture panes keep their least height on the screen.
    m_listHeight = new FirstPaneSize(Splitter2, 200);
    // Both callbacks go through m_listHeight, so it has to exist before the setting is bound.
    storage.BindInteger(
        "pDupeList_Height", [this] { return DupeListHeight(); }, [this](int height) { SetDupeListHeight(height); });

    // Takes the list and the panes as they are now, so BuildSidePanel and BuildPanes must have
    // run.
    DupeReview = new TDupeReview(manager, tlDupeList, pImages, this);
    // The parameter is moved from here and must not be used further down.
    DupeReview->DeleteToRecycle = std::move(DeleteToRecycle);
    ConnectCommands(commands);
}

void TDupePage::BuildSidePanel(const TCommands& commands)
{
    auto* row = new QHBoxLayout(pDupeList);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel9 = new QWidget(pDupeList);
    Panel9->setObjectName("Panel9");
    // The parts are 113 wide and start at x 4, so 121 leaves 4 pixels on either side.
    Panel9->setFixedWidth(121);
    // A plain child widget does not fill its background by itself; without this the navy of the
    // palette would not show.
    Panel9->setAutoFillBackground(true);
    QPalette navy = Panel9->palette();
    navy.setColor(QPalette::Window, kNavy);
    navy.setColor(QPalette::WindowText, kInfoBk);
    Panel9->setPalette(navy);
    auto* label = new QLabel("开始\n查找:", Panel9);
    label->setObjectName("Label16");
    QFont bold("宋体");
    bold.setBold(true);
    bold.setPixelSize(20);
    label->setFont(bold);
    label->setGeometry(DesignPlace("Label16"));
    PanelButton(Panel9, "ToolbarButton971", commands.taAnalyzeAll, "分析所有图片");
    PanelButton(Panel9, "tbbStartDupescan", commands.taDoScan, commands.taDoScan->text());
    GlyphButton(Panel9, "tbbMark", commands.taTWMarkDelete, ReviewGlyph::Mark);
    GlyphButton(Panel9, "tbbDelete", commands.taTWDelete, ReviewGlyph::Delete);
    GlyphButton(Panel9, "tbbSpam", commands.taTWMarkAsSpam, ReviewGlyph::Spam);
    GlyphButton(Panel9, "tbbNotDupes", commands.taTWMarkNotDupe, ReviewGlyph::NotDupe);
    // The row layout passes this on to pDupeList, so the splitter cannot make the list lower than
    // the low arrangement needs.
    Panel9->setMinimumHeight(kSideLeastHeight);
    // Installed after the label and the buttons are made, because a resize makes PlaceSidePanel
    // look up every one of them.
    Panel9->installEventFilter(this);
    row->addWidget(Panel9);

    tlDupeList = new DupeTreeList(pDupeList);
    tlDupeList->setObjectName("tlDupeList");
    tlDupeList->setFrameShape(QFrame::NoFrame);
    // The list takes all the width that the fixed side panel leaves.
    row->addWidget(tlDupeList, 1);

    pmTwinsiftList = new QMenu(pDupeList);
    pmTwinsiftList->setObjectName("pmTwinsiftList");
    pmTwinsiftList->addActions({commands.taTWMarkDelete, commands.taTWDelete, commands.taTWMarkAsSpam,
                                commands.taTWMarkNotDupe, commands.taTWCopyFile, commands.taTWMoveRenameFile,
                                commands.taTWRemoveFromList});
    pmTwinsiftList->addSeparator();
    pmTwinsiftList->addAction(commands.taTWDeleteMarked);
    tlDupeList->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal's position is in viewport coordinates, so the viewport has to
    // map it; mapping from the tree itself could be off by a header or frame.
    connect(tlDupeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTwinsiftList->popup(tlDupeList->viewport()->mapToGlobal(pos)); });
}

// Reacts to the panel's own resizes only and returns false, so the panel still handles the event
// itself.
bool TDupePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel9 && event->type() == QEvent::Resize)
        PlaceSidePanel();
    return false;
}

// Chooses between the two arrangements by height alone: at 150 the design places apply, at 149 the
// low ones. In the low one the label has an empty rectangle and is hidden, while the first button
// moves from y 64 to 4. It may run any number of times, since visibility and geometry are set anew
// on each call.
void TDupePage::PlaceSidePanel()
{
    const bool low = Panel9->height() < kSideDesignHeight;
    for (const SidePlace& place : kSidePlaces) {
        auto* part = Panel9->findChild<QWidget*>(place.name, Qt::FindDirectChildrenOnly);
        const QRect& at = low ? place.low : place.design;
        part->setVisible(!at.isEmpty());
        if (!at.isEmpty())
            part->setGeometry(at);
    }
}

void TDupePage::BuildPanes(const TCommands& commands)
{
    pImages = new TPicturePanes(Splitter2);
    // The splitter honours this minimum when the list is dragged or set taller, so the list cannot
    // push the pictures out.
    pImages->setMinimumHeight(kMinPicturePaneHeight);
    pmImageView = new QMenu(pImages);
    pmImageView->setObjectName("pmImageView");
    // These are the same actions the constructor stores, so the menu's check marks and the states
    // read by ApplyViews cannot differ.
    pmImageView->addActions({commands.taTWViewFullSize, commands.taTWViewSideBySide});
    pImages->SetImageViewMenu(pmImageView);
}

// The lambdas read DupeReview, pImages and the view actions only when a command runs, not when it
// is connected.
void TDupePage::ConnectCommands(const TCommands& commands)
{
    ConnectCommand(commands.taTWMarkDelete, this, [this] { DupeReview->taTWMarkDeleteExecute(); });
    ConnectCommand(commands.taTWDelete, this, [this] { DupeReview->taTWDeleteExecute(); });
    ConnectCommand(commands.taTWRemoveFromList, this, [this] { DupeReview->taTWRemoveFromListExecute(); });
    ConnectCommand(commands.taTWDeleteMarked, this, [this] { DupeReview->taTWDeleteMarkedExecute(); });
    // Qt has already flipped the check state when the user triggers a view command.
    ConnectCommand(commands.taTWViewFullSize, this, [this] { pImages->ApplyFullSize(m_viewFullSize->isChecked()); });
    ConnectCommand(commands.taTWViewSideBySide, this,
                   [this] { pImages->ApplySideBySide(m_viewSideBySide->isChecked()); });
}

// Brings the panes in line with the check states without any command being triggered, as is needed
// when those states were set by code and not by the user.
void TDupePage::ApplyViews()
{
    pImages->ApplyFullSize(m_viewFullSize->isChecked());
    pImages->ApplySideBySide(m_viewSideBySide->isChecked());
}

void TDupePage::ClearDupeList()
{
    DupeReview->ClearDupeList();
}

int TDupePage::DupeListHeight() const
{
    return m_listHeight->Size();
}

void TDupePage::SetDupeListHeight(int height)
{
    m_listHeight->SetSize(height);
}
