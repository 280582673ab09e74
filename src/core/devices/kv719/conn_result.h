#pragma once

namespace kelzo {

// The outcome of a device login.
enum class ConnResult { success, failed, exception, ipError, nameOrPassError, telnetError };

} // namespace kelzo
