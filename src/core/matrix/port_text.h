#pragma once

// Port keys and names as a matrix's maps hold them: text or a number.
#include "core/common/json.h"

#include <QString>

namespace kelzo {

// The text form of a port key or name.
QString portText(const Json &value);

} // namespace kelzo
