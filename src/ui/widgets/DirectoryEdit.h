#pragma once

#include <QLineEdit>

class QAction;

// A one-line edit for a folder path with a browse button at its end; the button and Alt+Down
// ask for a folder browser through BrowseRequested. Whoever answers puts the chosen folder in
// with setText, which reports a change as typing does.
class DirectoryEdit : public QLineEdit
{
    Q_OBJECT

  public:
    explicit DirectoryEdit(QWidget* parent = nullptr);

    QAction* BrowseAction() const { return m_browse; }

  signals:
    void BrowseRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QAction* m_browse;
};
