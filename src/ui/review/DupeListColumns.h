#pragma once

#include <QString>

#include "platform/DateTime.h"

class TreeListAdapter;

// The columns of the duplicate list, in display order.
enum DupeColumn : int {
    tlPath = 0,
    tlDelete,
    tlErrors,
    tlSize,
    tlWidth,
    tlHeight,
    tlRatio,
    tlDate,
    tlVolume,
    kDupeColumnCount
};

// Captions, fonts, colours and the columns' share of the width; the widths follow the list's
// width from then on.
void SetUpDupeListColumns(TreeListAdapter* list);

// The cell forms of a ratio (up to 15 significant digits, the locale's decimal separator) and of a
// date-time (the locale's short date and long time).
QString RatioText(double ratio);
QString DateText(TDateTime date);
