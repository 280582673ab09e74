#pragma once

// What a layout kit records in the commands it inserts, so that a command the
// user changed afterwards can be told apart.
#include "core/layout/model/layout_command.h"

namespace kelzo::layout {

class LayoutKitProvenance
{
public:
    // Lower-case hexadecimal SHA-1 of the command's transport fields as JSON.
    static QString fingerprintCommand(const LayoutCommand &command);
};

} // namespace kelzo::layout
