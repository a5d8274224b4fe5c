/*
 * Replaces Qt's tooltips across the application with one BalloonHint. An event filter on qApp
 * catches tooltip requests, HintOf picks the text and ShowBalloon places it. Leaving the control,
 * pressing a key or button, turning the wheel or deactivating the application takes the balloon
 * down. m_balloon and m_control are set and cleared together, as QPointers, since either object
 * may be deleted in the meantime.
 */
#include "ui/assistant/ApplicationHints.h"

#include "ui/assistant/BalloonHint.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

namespace {
const char kHintProperty[] = "qvHint";
}

void ApplicationHints::SetCommandHint(QAction* command, const QString& hint)
{
    // The property is stored even when the hint is empty; that marks the command as described but
    // without a hint.
    command->setProperty(kHintProperty, hint);
    if (!hint.isEmpty())
        command->setToolTip(hint);
}

QString ApplicationHints::CommandHint(const QAction* command)
{
    const QVariant hint = command->property(kHintProperty);
    // An invalid property means SetCommandHint was never called for the command, which differs
    // from an empty hint.
    return hint.isValid() ? hint.toString() : command->toolTip();
}

QString ApplicationHints::HintOf(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QToolButton*>(control))
        if (const QAction* command = button->defaultAction())
            return CommandHint(command);
    return control->toolTip();
}

ApplicationHints& ApplicationHints::Instance()
{
    static const QString name = QStringLiteral("ApplicationHints");
    // Looked up among the children of qApp instead of kept in a static variable, so the filter
    // dies with its application and a later one gets its own.
    auto* hints = qApp->findChild<ApplicationHints*>(name, Qt::FindDirectChildrenOnly);
    if (hints == nullptr) {
        hints = new ApplicationHints(qApp);
        hints->setObjectName(name);
    }
    return *hints;
}

ApplicationHints::ApplicationHints(QObject* application) : QObject(application)
{
    // On the application object the filter sees the events of all its objects, so eventFilter must
    // stay quick and let through what it does not handle.
    application->installEventFilter(this);
}

void ApplicationHints::SetShowHint(bool showHint)
{
    m_showHint = showHint;
    // Switching hints off also removes whatever is on show, be it our balloon or Qt's tooltip.
    if (!showHint) {
        HideBalloon();
        QToolTip::hideText();
    }
}

BalloonHint* ApplicationHints::VisibleBalloon() const
{
    return m_balloon && m_balloon->isVisible() ? m_balloon.data() : nullptr;
}

bool ApplicationHints::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        if (!m_showHint) {
            HideBalloon();
            // Returning true ends the event here, so Qt shows no tooltip of its own.
            return true;
        }
        auto* control = qobject_cast<QWidget*>(watched);
        // Controls without a tooltip of their own (item views, menus) answer the request
        // themselves, or pass it to their parent.
        if (control == nullptr || control->toolTip().isEmpty())
            return false;
        // A command without a hint shows no balloon, not even its caption.
        const QString hint = HintOf(control);
        if (!hint.isEmpty())
            ShowBalloon(control, hint, static_cast<QHelpEvent*>(event)->globalPos());
        // Also true for an empty hint; otherwise Qt would show the caption as the tooltip.
        return true;
    }
    case QEvent::Leave:
    case QEvent::Hide:
        // Leave and Hide arrive for other widgets too; just those of the control that owns the
        // balloon count.
        if (watched == m_control)
            HideBalloon();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        // The balloon goes, but the event is still delivered, as the function then returns false.
        HideBalloon();
        break;
    default:
        break;
    }
    return false;
}

void ApplicationHints::ShowBalloon(QWidget* control, const QString& text, QPoint tip)
{
    // The balloon belongs to the control's window, so it goes with that window.
    // A closed balloon deletes itself; it is never shown again.
    if (m_balloon && (!m_balloon->isVisible() || m_balloon->parentWidget() != control->window()))
        HideBalloon();
    if (!m_balloon)
        m_balloon = new BalloonHint(control->window());
    // Set after the HideBalloon call above, which clears it.
    m_control = control;
    m_balloon->ShowText(text, tip);
}

void ApplicationHints::HideBalloon()
{
    m_control = nullptr;
    if (m_balloon)
        m_balloon->close();
    // Dropped at once, without waiting for the closed balloon to delete itself, so the next hint
    // creates a new one.
    m_balloon = nullptr;
}
