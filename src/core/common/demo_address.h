#pragma once

// The two addresses a record can carry instead of a device's: the demo, which
// every family answers from its own demo device, and the address of a record
// that never logs in.
#include <QString>

namespace kelzo {

inline const QString kDemoAddress = QStringLiteral("999.999.999.999");
inline const QString kNoLoginAddress = QStringLiteral("000.000.000.000");

} // namespace kelzo
