#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <vector>

// A panel that, while active, hides the controls it holds and scrolls its text lines upwards
// through its area, one pixel every 30 ms. Made inactive it stops and shows again exactly the
// controls it hid.
class TSecretPanel : public QWidget
{
    Q_OBJECT

  public:
    explicit TSecretPanel(QWidget* parent = nullptr);

    void SetLines(const QStringList& lines);
    const QStringList& Lines() const { return m_lines; }

    bool Active() const { return m_timer.isActive(); }
    void SetActive(bool active);

    // Top of the first text line, relative to the panel's top.
    int ScrollPosition() const { return m_scrollTop; }

    static constexpr int StepMilliseconds = 30;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void Step();
    int TextHeight() const;

    QStringList m_lines;
    QTimer m_timer;
    int m_scrollTop = 0;
    std::vector<QPointer<QWidget>> m_hidden;
};
