#pragma once

#include <QObject>

class QSplitter;

// Keeps the first pane of a splitter at a size of its own (its width, or its height in a vertical
// splitter), as a panel with a fixed size would: the splitter takes that size whenever it is shown
// or resized, so the value holds while the page is hidden, before the window has its final size
// and after the window was too small for it (the other pane's minimum size then wins on the
// screen, not in the value). Only the user's drag of the splitter or SetSize changes it.
class FirstPaneSize : public QObject
{
    Q_OBJECT

  public:
    FirstPaneSize(QSplitter* splitter, int size);

    int Size() const noexcept { return m_size; }
    // Any integer; below 0 is 0.
    void SetSize(int size);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();

    QSplitter* m_splitter;
    int m_size;
};
