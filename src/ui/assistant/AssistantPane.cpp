#include "ui/assistant/AssistantPane.h"

#include "platform/HostPath.h"
#include "ui/assistant/BulbPicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>

namespace {

const char kAssistantPageName[] = "old_assistant.txt";

// A text view that opens its page at the top. A text view scrolls its cursor into sight when it is
// first shown, which the pane may do while it is still a few pixels high.
class AssistantView : public QTextBrowser
{
  public:
    using QTextBrowser::QTextBrowser;

  protected:
    void showEvent(QShowEvent* event) override
    {
        QTextBrowser::showEvent(event);
        if (!m_shown)
            verticalScrollBar()->setValue(0);
        m_shown = true;
    }

  private:
    bool m_shown = false;
};

} // namespace

AssistantPane::AssistantPane(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette tooltip = palette();
    tooltip.setColor(QPalette::Window, tooltip.color(QPalette::ToolTipBase));
    setPalette(tooltip);

    BulbImage = new QLabel(this);
    BulbImage->setObjectName(QStringLiteral("BulbImage"));
    BulbImage->setPixmap(BulbPicture());
    BulbImage->move(4, 4);
    BulbImage->adjustSize();

    htmlAssistant = new AssistantView(this);
    htmlAssistant->setObjectName(QStringLiteral("htmlAssistant"));
    htmlAssistant->move(40, 4);
    // Show the page and nothing more: links neither navigate nor open anything.
    htmlAssistant->setOpenLinks(false);
    htmlAssistant->setOpenExternalLinks(false);
    htmlAssistant->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont song(QStringLiteral("宋体"));
    song.setPointSize(12);
    htmlAssistant->setFont(song);
    htmlAssistant->document()->setDefaultStyleSheet(QStringLiteral("pre { font-family: '宋体'; }"));
    // The page lies on the system's colour of text areas, not on the pane's tooltip colour.
    QPalette view = htmlAssistant->palette();
    view.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    view.setColor(QPalette::Text, QColor(0, 0, 128));
    htmlAssistant->setPalette(view);

    // High enough for two whole lines of the page, whatever the font's size on this system.
    const QFontMetrics metrics(htmlAssistant->document()->defaultFont());
    const int margin = static_cast<int>(std::ceil(htmlAssistant->document()->documentMargin()));
    const int viewHeight = 2 * metrics.lineSpacing() + 2 * margin + 2 * htmlAssistant->frameWidth() + 4;
    m_height = std::max(66, htmlAssistant->y() + viewHeight + 4);
    setMinimumHeight(m_height);
}

void AssistantPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

ToolWindowAssistant::ToolWindowAssistant(QWidget* parent)
    : QDockWidget(QStringLiteral("助手"), parent), m_pane(new AssistantPane(this))
{
    setObjectName(QStringLiteral("ToolWinAssistant"));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    setWidget(m_pane);
}

void ToolWindowAssistant::closeEvent(QCloseEvent* event)
{
    QDockWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

QString ReadAssistantPage(const std::string& exeDir)
{
    QStringList places;
    for (const char* folder : {"", "..\\share\\quorvane\\"}) {
        const std::string drivePath = exeDir + folder + kAssistantPageName;
        const auto hostPath = qv::ToHostPath(drivePath);
        if (!hostPath) {
            places << QString::fromStdString(drivePath);
            continue;
        }
        QFile page(QString::fromStdString(*hostPath));
        if (QFileInfo(page).isFile() && page.open(QIODevice::ReadOnly))
            return QString::fromUtf8(page.readAll());
        places << QDir::cleanPath(page.fileName());
    }
    // Without its page the pane would stay empty with no word of what is missing.
    return QStringLiteral("<p>") +
           QStringLiteral("找不到助手页面：%1").arg(places.join(QStringLiteral(" 或 "))).toHtmlEscaped() +
           QStringLiteral("</p>");
}
