#pragma once

#include <QIcon>

namespace qv {

enum class Glyph { Search, Databases, Logs, Configure, Assistant, Cancel, Exit };

// The toolbar's small pictures, drawn at run time (normal; Qt greys the disabled state).
QIcon GlyphIcon(Glyph glyph);

} // namespace qv
