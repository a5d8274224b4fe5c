#pragma once

#include <QObject>
#include <QPointer>

class BalloonHint;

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

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit ApplicationHints(QObject* application);

    void ShowBalloon(QWidget* control, const QString& text, QPoint tip);
    void HideBalloon();

    bool m_showHint = true;
    QPointer<BalloonHint> m_balloon;
    QPointer<QWidget> m_control;
};
