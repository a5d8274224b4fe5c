#pragma once

#include <QDockWidget>
#include <QWidget>

#include <string>

class QLabel;
class QTextBrowser;

// What the assistant tool window holds: the bulb picture on the tooltip colour and the view of
// the assistant page, at least two lines high.
class AssistantPane : public QWidget
{
    Q_OBJECT

  public:
    explicit AssistantPane(QWidget* parent = nullptr);

    QLabel* BulbImage = nullptr;
    QTextBrowser* htmlAssistant = nullptr;

    QSize sizeHint() const override { return {574, m_height}; }

  signals:
    void resized();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_height = 66;
};

// The assistant tool window; its close button reports through closed().
class ToolWindowAssistant : public QDockWidget
{
    Q_OBJECT

  public:
    explicit ToolWindowAssistant(QWidget* parent = nullptr);

    AssistantPane* Pane() const { return m_pane; }

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    AssistantPane* m_pane;
};

// The assistant page, "old_assistant.txt" beside the program (in the given program folder, a drive
// path) or else where the program is installed (<prefix>/share/quorvane beside <prefix>/bin), as
// UTF-8 HTML text; when neither file can be read, one line that names both places.
QString ReadAssistantPage(const std::string& exeDir);
