/*
 * Builds the duplicate page straight into the main form's pgTwinsift and looks after the height of
 * its list. BuildTwinsiftPage stores the widgets in the form's members and ends by creating the
 * review object on top of them. A height set while the splitter is not visible is parked in
 * PendingDupeListHeight; PendingHeight watches the splitter and hands the value back once it is on
 * screen. Until then DupeListHeight reports the parked value, so a hidden page's size does not
 * reach the settings.
 */
#include "ui/frame/TfMain.h"

#include "ui/assistant/ApplicationHints.h"
#include "ui/panes/PicturePanes.h"
#include "ui/review/DupeReview.h"
#include "ui/review/DupeTreeList.h"
#include "ui/review/ReviewGlyphs.h"
#include "ui/settings/TFormStorage.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The duplicate page: the list of duplicate groups beside its navy side panel, over the two
// picture panes.

namespace {

const QColor kNavy(0, 0, 128);
const QColor kInfoBk(255, 255, 225);
const QColor kLightGreen(192, 220, 192); // 12639424
// The picture panes never get lower than this, however the list is sized or the window shrinks.
constexpr int kMinPicturePaneHeight = 120;

// A button of the side panel with its own caption, running the command and following its
// enabled state.
QToolButton* PanelButton(QWidget* panel, const char* name, QAction* command, const QString& caption, QRect geometry)
{
    // The button is not tied to the command by setDefaultAction, which would overwrite the
    // caption; the click and the enabled state are wired separately below.
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(ApplicationHints::CommandHint(command));
    button->setEnabled(command->isEnabled());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(geometry);
    button->setStyleSheet(
        "QToolButton { background: rgb(236,233,216); color: black; border: 1px solid rgb(128,128,128); }"
        "QToolButton:hover { background: rgb(250,248,240); }"
        "QToolButton:disabled { color: rgb(128,128,128); }");
    QObject::connect(button, &QToolButton::clicked, command, &QAction::trigger);
    // Fires on any change of the command, but only the enabled state is carried over; caption and
    // tooltip stay as set at creation.
    QObject::connect(command, &QAction::changed, button,
                     [button, command] { button->setEnabled(command->isEnabled()); });
    return button;
}

QToolButton* GlyphButton(QWidget* panel, const char* name, QAction* command, ReviewGlyph glyph, int left, int top)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    // Must precede setIcon, since it gives the button the command's own icon.
    button->setDefaultAction(command);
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
    button->setGeometry(left, top, 26, 26);
    return button;
}

// Applies a height asked for before the page was laid out once it is, so that the list does not
// start out squeezed by the hidden page's size.
class PendingHeight : public QObject
{
  public:
    // Being a child of the splitter, the filter is deleted along with it. Splitter2 must exist
    // before this is constructed.
    explicit PendingHeight(TfMain* form) : QObject(form->Splitter2), m_form(form)
    {
        form->Splitter2->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The visibility test skips resizes that arrive while the page is hidden, where
        // SetDupeListHeight would merely park the same value again. Once it is applied, the
        // pending height is -1 and later resizes pass by untouched, so a position the user dragged
        // to is kept.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_form->PendingDupeListHeight >= 0 &&
            m_form->Splitter2->isVisible())
            m_form->SetDupeListHeight(m_form->PendingDupeListHeight);
        return false;
    }

  private:
    TfMain* m_form;
};

} // namespace

// The commands, FormStorage1 and TWCatalogManager1 must exist before this runs, as it uses them
// directly. The order inside matters too: the list and the panes come before the splitter is
// filled, and the height is set before it is bound to the settings.
void TfMain::BuildTwinsiftPage()
{
    auto* layout = new QVBoxLayout(pgTwinsift);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, pgTwinsift);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setChildrenCollapsible(false);
    layout->addWidget(Splitter2);

    pDupeList = new QWidget(Splitter2);
    pDupeList->setObjectName("pDupeList");
    auto* row = new QHBoxLayout(pDupeList);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel9 = new QWidget(pDupeList);
    Panel9->setObjectName("Panel9");
    Panel9->setFixedWidth(121);
    // Needed for the navy palette colour to be painted at all, since a plain child widget leaves
    // its background alone.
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
    label->setGeometry(4, 2, 113, 52);
    PanelButton(Panel9, "ToolbarButton971", taAnalyzeAll, "分析所有图片", {4, 64, 113, 22});
    PanelButton(Panel9, "tbbStartDupescan", taDoScan, taDoScan->text(), {4, 92, 113, 22});
    // The four glyph buttons are 26 wide and 29 apart, which gives gaps of 3; the last ends at 91
    // + 26 = 117, 4 short of the panel's width.
    GlyphButton(Panel9, "tbbMark", taTWMarkDelete, ReviewGlyph::Mark, 4, 124);
    GlyphButton(Panel9, "tbbDelete", taTWDelete, ReviewGlyph::Delete, 33, 124);
    GlyphButton(Panel9, "tbbSpam", taTWMarkAsSpam, ReviewGlyph::Spam, 62, 124);
    GlyphButton(Panel9, "tbbNotDupes", taTWMarkNotDupe, ReviewGlyph::NotDupe, 91, 124);
    row->addWidget(Panel9);

    tlDupeList = new DupeTreeList(pDupeList);
    tlDupeList->setObjectName("tlDupeList");
    tlDupeList->setFrameShape(QFrame::NoFrame);
    row->addWidget(tlDupeList, 1);

    pmTwinsiftList = new QMenu(this);
    pmTwinsiftList->setObjectName("pmTwinsiftList");
    pmTwinsiftList->addActions({taTWMarkDelete, taTWDelete, taTWMarkAsSpam, taTWMarkNotDupe, taTWCopyFile,
                                taTWMoveRenameFile, taTWRemoveFromList});
    pmTwinsiftList->addSeparator();
    pmTwinsiftList->addAction(taTWDeleteMarked);
    tlDupeList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, hence the mapping through the viewport and not
    // the tree.
    connect(tlDupeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTwinsiftList->popup(tlDupeList->viewport()->mapToGlobal(pos)); });

    pImages = new TPicturePanes(Splitter2);
    pImages->setMinimumHeight(kMinPicturePaneHeight);
    // The form's members point at the panes' own widgets; they are second pointers to them, not
    // further widgets.
    sbBase = pImages->sbBase;
    sbThumbs = pImages->sbThumbs;
    ImageBase = pImages->ImageBase;
    ImageThumbs = pImages->ImageThumbs;
    pmImageView = new QMenu(this);
    pmImageView->setObjectName("pmImageView");
    pmImageView->addActions({taTWViewFullSize, taTWViewSideBySide});
    pImages->SetImageViewMenu(pmImageView);

    // Settles the order of the two children, so that index 0 is the list in the stretch factors,
    // in sizes() and in setSizes().
    Splitter2->addWidget(pDupeList);
    Splitter2->addWidget(pImages);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // No pointer is kept, because the splitter owns the filter.
    new PendingHeight(this);
    // The default height. While the page is hidden this only parks 200, which a value set later
    // replaces.
    SetDupeListHeight(200);
    FormStorage1->BindInteger(
        "pDupeList_Height", [this] { return DupeListHeight(); }, [this](int height) { SetDupeListHeight(height); });

    DupeReview = new TDupeReview(*TWCatalogManager1, tlDupeList, pImages, this);
    // The check box is looked up at each call, so it may be created after this page and its
    // current state counts. Without such a box the answer is false.
    DupeReview->DeleteToRecycle = [this] {
        const auto* box = findChild<QCheckBox*>("cbDeleteToRecycle");
        return box && box->isChecked();
    };
}

// A pending height of 0 is valid, so only negative values mean that none is waiting. With no pane
// in the splitter, value(0) gives 0.
int TfMain::DupeListHeight() const
{
    return PendingDupeListHeight >= 0 ? PendingDupeListHeight : Splitter2->sizes().value(0);
}

void TfMain::SetDupeListHeight(int height)
{
    // Also true when only a parent of the splitter is hidden, as with a page that is not the
    // current one.
    if (!Splitter2->isVisible()) {
        PendingDupeListHeight = height;
        return;
    }
    // From here on DupeListHeight reads the live splitter again, and PendingHeight stops acting.
    PendingDupeListHeight = -1;
    // The handle takes part of the height: at 600 with a handle of 5, asking for 200 leaves 395
    // for the panes. Asking for 700 would give -105, which is held at 0; the splitter then fits
    // the sizes to the room and the least heights.
    const int total = Splitter2->height() - Splitter2->handleWidth();
    Splitter2->setSizes({height, std::max(0, total - height)});
}
