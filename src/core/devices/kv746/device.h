#pragma once

// The KV-746 (16 inputs, 16 outputs) and KV-737 (8 by 8) audio matrices:
// inputs are mixed into outputs at set levels, and every input and output
// has a volume. The object keeps the port map the pages show and edit in
// `ports` (names, mixes, levels, volumes, shown flags), the user's options
// and port groups in `settings`, and reads the matrix's status stream on
// TCP port 3433. Every change goes over a short connection of its own.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/naming_capabilities.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kv746/status_reply.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo::kv746 {

inline constexpr quint16 kMatrixPort = 3433;

class Device : public MatrixDevice, public PresetSource, public UserLockable, public PortNaming, public PortFiltering
{
    Q_OBJECT
public:
    explicit Device(AppContext &context);

    int inputCount() const override { return m_size.inputs; }
    int outputCount() const override { return m_size.outputs; }
    int volumeCount() const { return m_size.volumes(); }
    int presetCount() const override { return 1; }
    MatrixSize size() const { return m_size; }

    // Device channels by port: {"inputs": [0..15], "outputs": [100..115]}.
    Json ioTables;
    // A status read is under way; a second one does not start.
    bool isRefreshing = false;
    // The page that owned the object has closed: no read starts, one under way stops.
    bool isDisposed = false;
    // Where the matrix listens; every unit uses 3433.
    quint16 matrixPort = kMatrixPort;
    // How long one status read may take from the moment it connected.
    int readLimit_ms = 8000;

    Json userLockableMap() const override;

    // Takes `ports`, `modes` and `settings` from the record where it holds
    // usable ones (the page start).
    void restoreFromRecord();
    // Sizes the object by the record's model and puts every port, group
    // "All" and the default options in place; stored values that fit stay.
    void initSettings();

    // Tests that the matrix takes connections on its port (up to four tries).
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // One status read into `ports`. Failures are logged and shown as the
    // matrix's reach; it never throws.
    QCoro::Task<> getAllSettings() override;
    // Fills in the missing "show" flags and gives `ports`.
    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &) override { return modes; }
    void dispose();

    // The command text for the port map as it stands (see commands.h).
    QString generateCommand(const QStringList &arguments, const QString &kind, const QString &cmdSet) const;
    // The options' command syntax: "tcp" or "rs232".
    QString cmdSet() const;
    // Sends one command on a connection of its own. Gives why it failed, for
    // the user; nothing when the matrix took it (a reply is not awaited:
    // silence is how the matrix takes a command). The demo sends nothing.
    QCoro::Task<std::optional<QString>> sendCommand(QString command);

    // Port names live in the port map only; the matrix has no names.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;
    // Puts the port names and shown flags of `ports` into the typed port lists.
    void showPorts();

private:
    QString address() const;
    Json defaultSettings() const;
    void normaliseSide(const char *side, int count);

    MatrixSize m_size;
};

} // namespace kelzo::kv746
