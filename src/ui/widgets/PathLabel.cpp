#include "ui/widgets/PathLabel.h"

#include "ui/widgets/PathShortening.h"

#include <QPainter>
#include <QStyle>

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ShowWhole(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

QString PathLabel::ShownText() const
{
    const int width = contentsRect().width() - 2 * margin();
    const QFontMetrics metrics = fontMetrics();
    const QString shortened = ShortenPath(text(), width, metrics);
    return metrics.elidedText(shortened, Qt::ElideRight, width);
}

QSize PathLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void PathLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}
