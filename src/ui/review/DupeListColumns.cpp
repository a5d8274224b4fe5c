/*
 * Sets up the look and column widths of the duplicate list and formats its ratio and date cells.
 * Setup applies the design widths as they stand, then leaves a filter on the viewport that shares
 * out the width again at each resize.
 */
#include "ui/review/DupeListColumns.h"

#include "ui/logs/LogLines.h"
#include "ui/widgets/PathCellDelegate.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QObject>

#include <array>

namespace {

constexpr std::array<int, kDupeColumnCount> kDesignWidths = {101, 32, 31, 38, 35, 36, 33, 35, 39};

// Scales the design widths to fill the list whenever it changes width.
class FillWidth : public QObject
{
  public:
    explicit FillWidth(TreeListAdapter* list) : QObject(list), m_list(list)
    {
        // The viewport is watched rather than the list because its width also changes when a
        // vertical scroll bar comes or goes.
        list->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Apply();
        return false;
    }

    void Apply()
    {
        int total = 0;
        for (int w : kDesignWidths)
            total += w;
        const int available = m_list->viewport()->width();
        if (available <= 0)
            return;
        // Shares round down and the last column takes the rest, so no gap remains: the design
        // widths total 380, so at 500 pixels the first gets 101 * 500 / 380 = 132 and the last 54,
        // not 51.
        int used = 0;
        for (int i = 0; i < kDupeColumnCount - 1; ++i) {
            const int w = kDesignWidths[i] * available / total;
            m_list->header()->resizeSection(i, w);
            used += w;
        }
        m_list->header()->resizeSection(kDupeColumnCount - 1, available - used);
    }

  private:
    TreeListAdapter* m_list;
};

} // namespace

void SetUpDupeListColumns(TreeListAdapter* list)
{
    list->setColumnCount(kDupeColumnCount);
    list->setHeaderLabels({"路径", "删除", "标记", "大小", "宽度", "高度", "比率", "日期", "容量"});
    // Otherwise the header would size the last column itself, against the filter's widths.
    list->header()->setStretchLastSection(false);
    list->header()->setMinimumSectionSize(8);
    list->header()->setSectionsMovable(false);
    for (int i = 0; i < kDupeColumnCount; ++i)
        list->header()->resizeSection(i, kDesignWidths[i]);
    QFont font("宋体");
    font.setPixelSize(12);
    list->setFont(font);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    list->setPalette(palette);
    list->SetOnCustomDrawCell(tlPath, DrawPathCell);
    // The list is its parent and frees it.
    new FillWidth(list);
}

QString RatioText(double ratio)
{
    QLocale locale = QLocale::system();
    // Keeps 1234.5 free of a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(ratio, 'g', 15);
}

QString DateText(TDateTime date)
{
    return QString::fromStdString(qv::FormatDateTimeC(date));
}
