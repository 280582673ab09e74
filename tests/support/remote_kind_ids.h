#pragma once

// The kind ids of the remotes the hub tests store.
#include <QString>

namespace kelzo::test {

inline const QString kRokuKind = QStringLiteral("-10");
inline const QString kSamsungKind = QStringLiteral("-11");
inline const QString kLgKind = QStringLiteral("-12");
inline const QString kDecoderKind = QStringLiteral("-18");

} // namespace kelzo::test
