#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons, one below the other, of which one or none is selected.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
    // The name the settings file stores the selection under.
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

  public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // The selected item, or -1 when none is selected.
    int ItemIndex() const;
    // Selects an item; an index below 0 selects none, one past the last item selects the last.
    void SetItemIndex(int index);

    int Count() const;
    QRadioButton* Button(int index) const;

  private:
    QButtonGroup* m_buttons;
};
