/*
 * Splits the checking of typed text in two: validate refuses only what can't grow into a number,
 * and fixup and valueFromText bring the rest into the range. Both read the text with the widget's
 * locale and fall back to the last value when it is no number.
 */
#include "ui/widgets/RangeSpinEdit.h"

#include <QLocale>

#include <algorithm>

RangeSpinEdit::RangeSpinEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Typing does not report each intermediate value as a change.
    setKeyboardTracking(false);
}

double RangeSpinEdit::Value() const
{
    return valueFromText(cleanText());
}

QValidator::State RangeSpinEdit::validate(QString& text, int& /*pos*/) const
{
    const QString t = text.trimmed();
    const QLocale l = locale();
    const bool negativeAllowed = minimum() < 0;
    if (t.isEmpty() || (negativeAllowed && t == l.negativeSign()))
        return QValidator::Intermediate;

    // Digits with an optional sign and at most `decimals` digits after the separator; anything
    // else cannot become a number and is refused at the keystroke.
    int i = 0;
    if (t.startsWith(l.negativeSign())) {
        if (!negativeAllowed)
            return QValidator::Invalid;
        i = static_cast<int>(l.negativeSign().size());
    }
    // Stays -1 until the separator is met, then counts the digits behind it: with 2 decimals, the
    // 4 of 1.234 makes it 3 and is refused.
    int digitsAfter = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit()) {
            if (digitsAfter >= 0 && ++digitsAfter > decimals())
                return QValidator::Invalid;
        } else if (QString(c) == l.decimalPoint() && digitsAfter < 0 && decimals() > 0) {
            digitsAfter = 0;
        } else {
            return QValidator::Invalid;
        }
    }
    bool ok = false;
    const double v = l.toDouble(t, &ok);
    if (!ok)
        return QValidator::Intermediate;
    // Out of range is not refused: in a range of 10 to 99, a typed 5 may still become 50.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void RangeSpinEdit::fixup(QString& text) const
{
    bool ok = false;
    const double v = locale().toDouble(text.trimmed(), &ok);
    text = textFromValue(ok ? std::clamp(v, minimum(), maximum()) : value());
}

double RangeSpinEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    const double v = locale().toDouble(text.trimmed(), &ok);
    return ok ? std::clamp(v, minimum(), maximum()) : value();
}
