#pragma once

#include <QWidget>

#include <array>
#include <functional>

// The window's status bar: four panels side by side, the last one reaching to the right edge.
// A panel marked owner-drawn is painted by OnDrawPanel instead of showing its text.
class TStatusBar : public QWidget
{
    Q_OBJECT

  public:
    static constexpr int kPanels = 4;

    explicit TStatusBar(QWidget* parent = nullptr);

    QString PanelText(int panel) const { return m_text.at(panel); }
    void SetPanelText(int panel, const QString& text);
    int PanelWidth(int panel) const { return m_width.at(panel); }
    void SetPanelWidth(int panel, int width);
    void SetOwnerDrawn(int panel, bool ownerDrawn);
    // The panel's rectangle inside the bar's border: left, top, right and bottom edges.
    QRect PanelRect(int panel) const;

    // Draws an owner-drawn panel: panel index and edges Left, Top, Right, Bottom (right and bottom excluded).
    std::function<void(QPainter&, int, int, int, int, int)> OnDrawPanel;
    std::function<void()> OnResize;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QString, kPanels> m_text;
    std::array<int, kPanels> m_width{};
    std::array<bool, kPanels> m_ownerDrawn{};
};
