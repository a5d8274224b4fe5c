#pragma once

#include "ui/configure/SearchOptions.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class RadioGroup;
class RangeSpinEdit;
class TFormStorage;

// The contents of the page "Configure": the search options and the recycle-bin choice at fixed
// positions. The controls carry their names as object names; the settings file stores them by
// those names (check boxes by "checked", spin edits by "Value", radio groups by "ItemIndex").
class ConfigurePage : public QWidget
{
    Q_OBJECT

  public:
    explicit ConfigurePage(QWidget* parent = nullptr);

    ConfigureValues Values() const;
    void SetValues(const ConfigureValues& values);
    // Lets the settings file keep the nine values; each setter holds its control's bounds.
    void BindSettings(TFormStorage& storage);

    // Header strip.
    QFrame* Panel7;
    QLabel* Label15;
    QFrame* Shape6;

    // In tab order.
    QCheckBox* cbDeleteToRecycle;
    RangeSpinEdit* seFuzzFactor;
    RangeSpinEdit* seImageRatio;
    RadioGroup* rgListCreationOptions;
    QCheckBox* cbBaseIsParent;
    QCheckBox* cbCheckRatio;
    QCheckBox* cbCheckSet;
    RadioGroup* rgScanFor;
    QCheckBox* cbMarkIfCRC;

    QLabel* Label12;
    QLabel* Label13;
};
