#pragma once

#include <QIcon>

// The pictures of the review's glyph buttons beside the duplicate list, drawn at run time.
enum class ReviewGlyph { Mark, Delete, Spam, NotDupe };

QIcon ReviewGlyphIcon(ReviewGlyph glyph);
