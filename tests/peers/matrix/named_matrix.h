#pragma once

// The fake matrix family with a denied list for port names switched on or
// off per test.
#include "peers/fake_matrix.h"

namespace kelzo {
class AppContext;
class DeviceData;
}

namespace kelzo::test::matrix {

class NamedMatrix : public fakematrix::Device
{
    Q_OBJECT
public:
    explicit NamedMatrix(AppContext &context);

    std::optional<QStringList> denied;

    std::optional<QStringList> deniedInput() const override { return denied; }

    // A record, stored in the device store, for the address given.
    static std::shared_ptr<NamedMatrix> stored(AppContext &context, const QString &ip = QStringLiteral("127.0.0.1"));
};

} // namespace kelzo::test::matrix
