#pragma once

// The login the agent endpoint's tests give the endpoint and its clients: a
// colon and a space in the password, which a Basic login must carry through.
#include <QString>

namespace kelzo::test {

inline const QString kMcpUser = QStringLiteral("agent");
inline const QString kMcpPassword = QStringLiteral("sdk:pass word");

} // namespace kelzo::test
