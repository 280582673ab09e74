#pragma once

// The container and outline tones the bench screens tint with, derived from
// the theme's colour scheme, which names only the main roles.
#include "ui/base/theme.h"

namespace kelzo::provisioning {

struct BenchPalette {
    ColorScheme scheme;
    QColor outlineVariant;
    QColor secondaryContainer;
    QColor tertiaryContainer;
    QColor surfaceLowest;
    QColor surfaceHighest;
    QColor verified{0xFF43A047u};
    QColor verifiedOutline{0xFF2E7D32u};
    QColor legendVerifiedOutline{0xFF1B5E20u};

    static BenchPalette current();
    static QColor withOpacity(QColor color, qreal opacity);
};

} // namespace kelzo::provisioning
