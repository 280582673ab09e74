#pragma once

// Typed reads of the Dante documents: a missing or null member gives the
// default, a member of another type throws, so a stored item of the wrong
// shape is never half read.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::dante {

// Text member; empty when missing or null. Throws for any other type.
QString jsonTextOrEmpty(const Json &object, const char *key);
// Text member; none when missing or null. Throws for any other type.
std::optional<QString> jsonOptionalText(const Json &object, const char *key);
// Whole-number member; `fallback` when missing or null. Throws for text or a fraction.
qint64 jsonWholeNumber(const Json &object, const char *key, qint64 fallback);

} // namespace kelzo::dante
