#pragma once

#include <QLabel>

// A one-line label for a path or a name that never widens its panel: it takes the width it is
// given, down to none, and draws its text shortened to fit, a path as the trees shorten it
// (leading folders first), any other text cut at its end. text() stays whole.
class PathLabel : public QLabel
{
    Q_OBJECT

  public:
    explicit PathLabel(QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Sets a label's text with the same text as its tooltip, which shows it whole where the label
// draws it shortened.
void ShowWhole(QLabel* label, const QString& text);
