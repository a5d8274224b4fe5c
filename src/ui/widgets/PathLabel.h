#pragma once

#include <QLabel>

// A one-line label for a path or a name that never widens its panel: it takes the width it is
// given, down to none, and while it shows, its text is the path shortened to fit as the trees
// shorten paths (leading folders first; any other text is cut at its end). The whole path is its
// tooltip, and its text while it is hidden.
class PathLabel : public QLabel
{
    Q_OBJECT

  public:
    explicit PathLabel(QWidget* parent = nullptr);

    void SetPath(const QString& path);
    QString Path() const { return m_path; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Puts the path, shortened to the present width, in the text.
    void Fit();

    QString m_path;
    QString m_shown; // the text Fit put in; another one was set from outside and is the path now
};
