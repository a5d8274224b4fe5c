/*
 * Builds the buttons once from the item list and leaves the selection itself to the button group.
 * An item's position in the list is its button's id, so the index methods need no table of their
 * own.
 */
#include "ui/widgets/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
}

int RadioGroup::ItemIndex() const
{
    // The group answers -1 when no button is checked.
    return m_buttons->checkedId();
}

void RadioGroup::SetItemIndex(int index)
{
    // With 3 items, 7 becomes 2; with no items, any index becomes -1 or less and selects nothing.
    index = std::min(index, Count() - 1);
    if (index < 0) {
        // An exclusive group never lets its last button go, so the rule is lifted for a moment.
        if (QAbstractButton* checked = m_buttons->checkedButton()) {
            m_buttons->setExclusive(false);
            checked->setChecked(false);
            m_buttons->setExclusive(true);
        }
        return;
    }
    m_buttons->button(index)->setChecked(true);
}

int RadioGroup::Count() const
{
    return static_cast<int>(m_buttons->buttons().size());
}

QRadioButton* RadioGroup::Button(int index) const
{
    // An index without a button gives null, which the cast passes on.
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}
