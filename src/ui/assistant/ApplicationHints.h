#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BalloonHint;
class QAction;

// The pop-up hints of the whole application: an event filter on the application that shows a
// control's tooltip in a balloon of our own while hints are on, and swallows every tooltip
// request while they are off.
class ApplicationHints : public QObject
{
    Q_OBJECT

  public:
    // The one filter of the running application, installed on first use.
    static ApplicationHints& Instance();

    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool showHint);

    // The balloon on show, or null.
    BalloonHint* VisibleBalloon() const;

    // A command's hint text, empty for a command without one (Qt's tooltip of such a command is
    // its caption, which is no hint). A command the window did not describe has its tooltip.
    static void SetCommandHint(QAction* command, const QString& hint);
    static QString CommandHint(const QAction* command);
    // The hint a control shows: its command's for a button bound to one, else its tooltip.
    static QString HintOf(const QWidget* control);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit ApplicationHints(QObject* application);

    void ShowBalloon(QWidget* control, const QString& text, QPoint tip);
    void HideBalloon();

    bool m_showHint = true;
    QPointer<BalloonHint> m_balloon;
    QPointer<QWidget> m_control;
};
