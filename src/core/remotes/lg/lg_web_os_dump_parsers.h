#pragma once

// Reads the TV's own words: its power-state text.
#include <QString>
#include <optional>

namespace kelzo::lg {

enum class LgPower { on, off, unknown };

class LgWebOsDumpParsers
{
public:
    // "Active" is on; "Suspend", "Standby", "Power Off" and "Screen Off" are
    // off; anything else, or nothing, is unknown. Exact and case-sensitive.
    static LgPower powerOnFromState(const std::optional<QString> &state);
};

} // namespace kelzo::lg
