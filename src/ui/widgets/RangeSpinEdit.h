#pragma once

#include <QDoubleSpinBox>

// A spin edit that keeps its value within its range: typed text may leave the range for a
// moment, and the value is put back to the nearest bound when the edit loses the focus or is
// stepped. With 0 decimals it holds whole numbers. Value() is what the edit shows, typed text
// included, so a value typed just before the window closes is not lost.
class RangeSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT
    // The name the settings file stores the value under.
    Q_PROPERTY(double Value READ Value WRITE setValue)

  public:
    explicit RangeSpinEdit(QWidget* parent = nullptr);

    // The value of the text shown, put within the range; the last value when the text reads as
    // no number.
    double Value() const;

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    double valueFromText(const QString& text) const override;
};
