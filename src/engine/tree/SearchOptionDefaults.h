#pragma once

// The nine search options the configuration page offers: the control's name, the value it starts
// with and the range it keeps. The page, the settings file and the catalog manager all start
// from this table, so a default is changed here and nowhere else.

enum class SearchOptionKind { CheckBox, SpinEdit, RadioGroup };

struct SearchOptionDefault
{
    const char* name; // the control's object name; the settings key adds the kind's suffix
    SearchOptionKind kind;
    double initial; // check boxes: 1 on, 0 off; radio groups: the selected item
    double min = 0; // spin edits: the range and the arrow keys' step; radio groups: the item indexes
    double max = 0;
    double step = 0;
    int decimals = 0; // spin edits: the decimals shown

    constexpr bool Checked() const { return initial != 0; }
    constexpr int ItemIndex() const { return static_cast<int>(initial); }
};

inline constexpr SearchOptionDefault kDeleteToRecycleDefault{"cbDeleteToRecycle", SearchOptionKind::CheckBox, 0};
// The signature distance limit; the manager starts with it too.
inline constexpr SearchOptionDefault kFuzzFactorDefault{"seFuzzFactor", SearchOptionKind::SpinEdit, 20, 0, 100, 5, 0};
inline constexpr SearchOptionDefault kImageRatioDefault{
    "seImageRatio", SearchOptionKind::SpinEdit, 0.05, 0, 5000, 0.01, 2};
inline constexpr SearchOptionDefault kListCreationOptionsDefault{"rgListCreationOptions", SearchOptionKind::RadioGroup,
                                                                 0, 0, 2};
inline constexpr SearchOptionDefault kBaseIsParentDefault{"cbBaseIsParent", SearchOptionKind::CheckBox, 1};
inline constexpr SearchOptionDefault kCheckRatioDefault{"cbCheckRatio", SearchOptionKind::CheckBox, 1};
inline constexpr SearchOptionDefault kCheckSetDefault{"cbCheckSet", SearchOptionKind::CheckBox, 1};
inline constexpr SearchOptionDefault kScanForDefault{"rgScanFor", SearchOptionKind::RadioGroup, 0, 0, 2};
inline constexpr SearchOptionDefault kMarkIfCRCDefault{"cbMarkIfCRC", SearchOptionKind::CheckBox, 1};

// The nine in the order the settings file keeps them.
inline constexpr const SearchOptionDefault* kSearchOptionDefaults[] = {
    &kListCreationOptionsDefault, &kScanForDefault,    &kBaseIsParentDefault, &kFuzzFactorDefault,
    &kCheckRatioDefault,          &kImageRatioDefault, &kCheckSetDefault,     &kMarkIfCRCDefault,
    &kDeleteToRecycleDefault,
};
