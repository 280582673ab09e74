#pragma once

// The selection toolbar's button that is briefly highlighted after a copy
// or a paste.
#include <QString>

namespace kelzo::layout {

enum class LayoutSelectionFlash { copy, paste };

inline QString layoutSelectionFlashText(LayoutSelectionFlash flash)
{
    return flash == LayoutSelectionFlash::copy ? QStringLiteral("LayoutSelectionFlash.copy")
                                               : QStringLiteral("LayoutSelectionFlash.paste");
}

} // namespace kelzo::layout
