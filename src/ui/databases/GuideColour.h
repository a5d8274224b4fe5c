#pragma once

class QToolButton;

// The caption colour of a header-bar button that points the user at the next step: normal (the
// bar's own white), yellow (do this next) or red (the add-database button when nothing is shown).
enum class GuideColour { Normal, Yellow, Red };

// A colour other than normal gives the button a palette of its own; normal drops it again, so
// the button follows its header bar's palette once more.
void SetGuideColour(QToolButton* button, GuideColour colour);
