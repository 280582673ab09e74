#pragma once

// The fake matrix family with the optional naming members switched on or off
// per test: a denied list for port names and renaming on the device, which
// records what it was handed.
#include "peers/fake_matrix.h"

namespace kelzo {
class DeviceData;
}

namespace kelzo::test::matrix {

class NamedMatrix : public fakematrix::Device, public PortNaming, public PresetNaming
{
    Q_OBJECT
public:
    explicit NamedMatrix(AppContext &context);

    std::optional<QStringList> denied;
    QList<Json> sentPortNames;
    QList<Json> sentPresetNames;

    std::optional<QStringList> deniedInput() const override { return denied; }
    void remoteSetPortNames(const Json &ports, QObject *context) override;
    void remoteSetPresetNames(const Json &presets, QObject *context) override;

    // A record, stored in the device store, for the address given.
    static std::shared_ptr<NamedMatrix> stored(AppContext &context, const QString &ip = QStringLiteral("127.0.0.1"));
};

} // namespace kelzo::test::matrix
