/*
 * Creates the widgets of the databases page and lays them out, without any behaviour. Small
 * helpers make the repeated parts: header bars with their buttons and spacers, field captions,
 * value labels and the grid below a bar. The builder puts the tree's side and a scrolling detail
 * side into a splitter and hands every widget back in one struct of plain pointers. Qt's parent
 * chain owns the widgets, so copying or dropping the struct frees nothing. Within a bar the order
 * of calls is the order on screen, because each helper appends to the bar's layout.
 */
#include "ui/databases/DatabasesPage.h"

#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/TreeListAdapter.h"
#include "ui/widgets/WindowColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSong = QStringLiteral("宋体");

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed bar and panel
// heights used here.
QFont Font(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Returns the widget with its own type, so creating, naming and assigning fit into one expression
// without a cast.
template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A navy header bar 31 pixels high with a white Arial font, holding a title on the left.
QWidget* HeaderBar(QWidget* parent, const char* name, QLabel*& title, const char* titleName, const QString& text,
                   const QColor& titleColour)
{
    QWidget* bar = Named(new QWidget(parent), name);
    bar->setFixedHeight(31);
    FillBackground(bar, kNavy);
    QPalette palette = bar->palette();
    // Child widgets inherit these roles: WindowText colours labels and ButtonText colours tool
    // buttons. This is the white that a button returns to when SetGuideColour drops its own
    // palette.
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Button, kNavy);
    bar->setPalette(palette);
    bar->setFont(Font(QStringLiteral("Arial"), 13));

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 0, 2, 0);
    layout->setSpacing(2);
    title = Named(new QLabel(text, bar), titleName);
    // The title needs its own font and colour, as it would otherwise inherit the bar's white
    // 13-pixel Arial.
    title->setFont(Font(kSong, 20, true));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, titleColour);
    title->setPalette(titlePalette);
    layout->addWidget(title);
    // The stretch follows the title, so whatever BarButton and Shape append later is pushed to the
    // right end of the bar, in call order.
    layout->addStretch(1);
    return bar;
}

// Appends the button to the bar's existing layout, so the bar must come from HeaderBar; a widget
// without a layout would give a null pointer here.
QToolButton* BarButton(QWidget* bar, const char* name, const QString& caption)
{
    QToolButton* button = Named(new QToolButton(bar), name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(25);
    bar->layout()->addWidget(button);
    return button;
}

// A gap 6 pixels wide in the bar's own navy, so it separates neighbours without being seen. Like
// BarButton it needs a bar that already has its layout.
QWidget* Shape(QWidget* bar, const char* name)
{
    QWidget* shape = Named(new QWidget(bar), name);
    shape->setFixedSize(6, 25);
    FillBackground(shape, kNavy);
    bar->layout()->addWidget(shape);
    return shape;
}

QLabel* FieldLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* label = Named(new QLabel(text, parent), name);
    label->setFont(Font(kSong, 13, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    label->setPalette(palette);
    return label;
}

// The label type is a parameter so that the path fields can use PathLabel and still get the same
// naming. The text can be selected with the mouse, which lets the user copy a value that can't be
// edited.
template <class Label = QLabel> Label* ValueLabel(QWidget* parent, const char* name)
{
    Label* label = Named(new Label(parent), name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Wide enough for the counts of a folder of up to 9999 pictures in the tree's own font, with
// the cell's margins; never below the design width.
int CountColumnWidth(const QTreeWidget& tree)
{
    // The style is asked for the size of a cell holding the sample text, so its margins are
    // included. The sample has the form of the real counts, \"analyzed / files\". If the style
    // answers 80, the column gets 80; if it answers 50, it gets 57.
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.font = tree.font();
    option.fontMetrics = QFontMetrics(tree.font());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("9999 / 9999");
    const QSize cell = tree.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &tree);
    return std::max(57, cell.width());
}

// Stacks the header bar, the grid and a stretch. The stretch takes the spare height of the
// fixed-height panel, which keeps the grid's rows together directly below the bar.
QGridLayout* FieldGrid(QWidget* panel, QWidget* header)
{
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    outer->addLayout(grid);
    outer->addStretch(1);
    return grid;
}

} // namespace

// Expects a page without a layout, since it installs one of its own.
DatabasesPageWidgets BuildDatabasesPageWidgets(QWidget* page)
{
    DatabasesPageWidgets w;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    w.Splitter1 = Named(new QSplitter(Qt::Horizontal, page), "Splitter1");
    w.Splitter1->setHandleWidth(5);
    // Neither side can be dragged down to nothing, so the tree and the panels both stay reachable.
    w.Splitter1->setChildrenCollapsible(false);
    pageLayout->addWidget(w.Splitter1);

    // The tree's side.
    w.pDatabases = Named(new QWidget(w.Splitter1), "pDatabases");
    auto* treeSide = new QVBoxLayout(w.pDatabases);
    treeSide->setContentsMargins(0, 0, 0, 0);
    treeSide->setSpacing(0);
    w.Panel3 = HeaderBar(w.pDatabases, "Panel3", w.Label11, "Label11", QStringLiteral("数据库:"), kInfoBk);
    w.tbbRefreshDatabases = BarButton(w.Panel3, "tbbRefreshDatabases", QStringLiteral("分析所有图片"));
    w.tbbRefreshDatabases->setPopupMode(QToolButton::MenuButtonPopup);
    w.Shape3 = Shape(w.Panel3, "Shape3");
    treeSide->addWidget(w.Panel3);

    w.tlDatabases = Named(new TreeListAdapter(w.pDatabases), "tlDatabases");
    w.tlDatabases->setColumnCount(2);
    w.tlDatabases->setHeaderLabels({QStringLiteral("路径"), QStringLiteral("计数")});
    // The font has to be set before the column widths below, because CountColumnWidth measures
    // with the tree's current font.
    w.tlDatabases->setFont(Font(kSong, 12));
    w.tlDatabases->header()->setFont(Font(kSong, 13));
    QPalette treePalette = w.tlDatabases->palette();
    treePalette.setColor(QPalette::Text, kNavy);
    treePalette.setColor(QPalette::ButtonText, kNavy);
    w.tlDatabases->setPalette(treePalette);
    // Without this the count column, being last, would take the spare width. Now the path column
    // stretches and the count column keeps its width until the user drags it.
    w.tlDatabases->header()->setStretchLastSection(false);
    w.tlDatabases->header()->setSectionResizeMode(tlcFilepath, QHeaderView::Stretch);
    w.tlDatabases->header()->setSectionResizeMode(tlcCount, QHeaderView::Interactive);
    w.tlDatabases->setColumnWidth(tlcFilepath, 162);
    w.tlDatabases->setColumnWidth(tlcCount, CountColumnWidth(*w.tlDatabases));
    // Only a starting value: TDatabasesPage::BindTreeMenu switches the policy to a custom menu.
    w.tlDatabases->setContextMenuPolicy(Qt::DefaultContextMenu);
    treeSide->addWidget(w.tlDatabases);

    // The detail side: database panel above folder panel.
    w.pBackGrd = Named(new QWidget(w.Splitter1), "pBackGrd");
    auto* detail = new QVBoxLayout(w.pBackGrd);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(0);

    w.pDatabase = Named(new QWidget(w.pBackGrd), "pDatabase");
    FillBackground(w.pDatabase, Qt::white);
    // The 31-pixel bar is part of this height, which leaves 86 pixels for the two rows of fields
    // and their margins.
    w.pDatabase->setFixedHeight(117);
    w.Panel2 = HeaderBar(w.pDatabase, "Panel2", w.Label2, "Label2", QStringLiteral("数据库:"), kInfoBk);
    w.Shape1 = Shape(w.Panel2, "Shape1");
    w.tbbAddDatabase = BarButton(w.Panel2, "tbbAddDatabase", QStringLiteral("新建 / 打开"));
    w.tbbRemDatabase = BarButton(w.Panel2, "tbbRemDatabase", QStringLiteral("删除"));
    w.tbbSaveDatabase = BarButton(w.Panel2, "tbbSaveDatabase", QStringLiteral("应用"));
    QGridLayout* dbGrid = FieldGrid(w.pDatabase, w.Panel2);
    w.Label1 = FieldLabel(w.pDatabase, "Label1", QStringLiteral("数据库名称:"));
    w.eDBName = Named(new QLineEdit(w.pDatabase), "eDBName");
    w.Label4 = FieldLabel(w.pDatabase, "Label4", QStringLiteral("数据库路径:"));
    // A path never widens the panel beyond the window: a long one is shown shortened.
    w.lDBPath = ValueLabel<PathLabel>(w.pDatabase, "lDBPath");
    dbGrid->addWidget(w.Label1, 0, 0);
    dbGrid->addWidget(w.eDBName, 0, 1);
    dbGrid->addWidget(w.Label4, 1, 0);
    dbGrid->addWidget(w.lDBPath, 1, 1);
    dbGrid->setColumnStretch(1, 1);
    detail->addWidget(w.pDatabase);

    w.pRootFolder = Named(new QWidget(w.pBackGrd), "pRootFolder");
    FillBackground(w.pRootFolder, Qt::white);
    w.pRootFolder->setFixedHeight(159);
    w.Panel5 = HeaderBar(w.pRootFolder, "Panel5", w.Label3, "Label3", QStringLiteral("文件夹:"), Qt::white);
    w.Shape2 = Shape(w.Panel5, "Shape2");
    w.tbbAddFolder = BarButton(w.Panel5, "tbbAddFolder", QStringLiteral("添加"));
    w.tbbRemFolder = BarButton(w.Panel5, "tbbRemFolder", QStringLiteral("删除"));
    w.tbbSaveFolder = BarButton(w.Panel5, "tbbSaveFolder", QStringLiteral("应用"));
    QGridLayout* folderGrid = FieldGrid(w.pRootFolder, w.Panel5);
    w.Label5 = FieldLabel(w.pRootFolder, "Label5", QStringLiteral("文件夹路径:"));
    w.deRFPath = Named(new DirectoryEdit(w.pRootFolder), "deRFPath");
    w.Label6 = FieldLabel(w.pRootFolder, "Label6", QStringLiteral("文件夹类型:"));
    w.cbRFFolderType = Named(new QComboBox(w.pRootFolder), "cbRFFolderType");
    // The position of an item is the value itself: taApplyFolderExecute stores the index as the
    // folder's FolderType, and the tree's change handler selects by it. Reordering the items would
    // change the meaning of values already set, and a new type belongs at the end.
    w.cbRFFolderType->addItems({QStringLiteral("收藏"), QStringLiteral("标准"), QStringLiteral("输入")});
    w.Label7 = FieldLabel(w.pRootFolder, "Label7", QStringLiteral("递归:"));
    w.cbrfRecurse = Named(new QCheckBox(QStringLiteral("包含子文件夹"), w.pRootFolder), "cbrfRecurse");
    w.Label8 = FieldLabel(w.pRootFolder, "Label8", QStringLiteral("驱动器字母:"));
    w.lRFDriveLetter = ValueLabel(w.pRootFolder, "lRFDriveLetter");
    w.Label10 = FieldLabel(w.pRootFolder, "Label10", QStringLiteral("驱动器类型:"));
    w.lRFDriveType = ValueLabel(w.pRootFolder, "lRFDriveType");
    w.Label9 = FieldLabel(w.pRootFolder, "Label9", QStringLiteral("磁盘卷:"));
    w.lRFDiskVolume = ValueLabel<PathLabel>(w.pRootFolder, "lRFDiskVolume");
    folderGrid->addWidget(w.Label5, 0, 0);
    // The path spans columns 1 to 3, the whole width beside its caption, while the rows below hold
    // two caption and value pairs each.
    folderGrid->addWidget(w.deRFPath, 0, 1, 1, 3);
    folderGrid->addWidget(w.Label6, 1, 0);
    folderGrid->addWidget(w.cbRFFolderType, 1, 1);
    folderGrid->addWidget(w.Label8, 1, 2);
    folderGrid->addWidget(w.lRFDriveLetter, 1, 3);
    folderGrid->addWidget(w.Label7, 2, 0);
    folderGrid->addWidget(w.cbrfRecurse, 2, 1);
    folderGrid->addWidget(w.Label10, 2, 2);
    folderGrid->addWidget(w.lRFDriveType, 2, 3);
    folderGrid->addWidget(w.Label9, 3, 2);
    folderGrid->addWidget(w.lRFDiskVolume, 3, 3);
    // Both value columns get the same share of extra width; the caption columns 0 and 2 stay as
    // narrow as their text.
    folderGrid->setColumnStretch(1, 1);
    folderGrid->setColumnStretch(3, 1);
    detail->addWidget(w.pRootFolder);
    detail->addStretch(1);

    // The two panels scroll where the window is too low for them.
    auto* detailView = Named(new QScrollArea(w.Splitter1), "sbBackGrd");
    detailView->setFrameShape(QFrame::NoFrame);
    // The view resizes pBackGrd to its own width and height, and shows scroll bars only once that
    // would go below the panel's minimum size.
    detailView->setWidgetResizable(true);
    // This moves pBackGrd from the splitter, its first parent, into the scroll area, which owns it
    // from here on.
    detailView->setWidget(w.pBackGrd);

    // Both widgets are already children of the splitter; adding them again fixes their order. The
    // tree's side becomes index 0 and the scroll area index 1, which the stretch factors and sizes
    // below rely on.
    w.Splitter1->addWidget(w.pDatabases);
    w.Splitter1->addWidget(detailView);
    // When the window grows, the detail side takes the new width and the tree's side keeps its
    // own.
    w.Splitter1->setStretchFactor(0, 0);
    w.Splitter1->setStretchFactor(1, 1);
    // The splitter scales these to the width it really has. The 221 is also the width that the
    // TDatabasesPage constructor passes to FirstPaneSize, so the two should change together.
    w.Splitter1->setSizes({221, 400});
    return w;
}
