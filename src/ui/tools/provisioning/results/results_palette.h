#pragma once

// The colours of the result screens that carry meaning: a verified unit's
// green, and the light green card with dark green text of a good outcome.
#include <QColor>

namespace kelzo::provisioning {

struct ResultsPalette {
    static QColor verified() { return QColor(0xFF388E3Cu); }
    static QColor provisioned() { return QColor(0xFF1E88E5u); }
    static QColor goodCard() { return QColor(0xFFE8F5E9u); }
    static QColor goodInk() { return QColor(0xFF1B5E20u); }
};

} // namespace kelzo::provisioning
