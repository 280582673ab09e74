#pragma once

// The outcome of a device login and the short message the user sees for it.
#include <QString>

namespace kelzo {

enum class ConnResult {
    success,
    failed,
    exception,
    ipError,
    nameOrPassError,
    telnetError,
    // The kind is known but its family is not part of this build.
    notSupported,
};

// "ConnResult.success", ... for log lines.
QString connResultName(ConnResult result);
// What checkConnResult shows; empty for success.
QString connResultMessage(ConnResult result);

} // namespace kelzo
