#pragma once

#include <QObject>

class QSplitter;

// Keeps the first pane of a splitter at a width of its own, as a panel with a fixed width would:
// the splitter takes that width whenever it is shown or resized, so the value holds while the page
// is hidden, before the window has its final size and after the window was too narrow for it.
// Only the user's drag of the splitter changes it.
class FirstPaneWidth : public QObject
{
    Q_OBJECT

  public:
    FirstPaneWidth(QSplitter* splitter, int width);

    int Width() const noexcept { return m_width; }
    void SetWidth(int width);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();

    QSplitter* m_splitter;
    int m_width;
};
