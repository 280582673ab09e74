#pragma once

// The KV-746 (16 inputs, 16 outputs) and KV-737 (8 by 8) audio matrices:
// inputs are mixed into outputs at set levels, and every input and output
// has a volume. The object keeps the port map in `ports` (names, mixes,
// levels, volumes, shown flags) and the user's options and port groups in
// `settings`, in the form the record stores; the pages read and change them
// typed (audio_ports.h) through the calls below. It reads the matrix's status
// stream on TCP port 3433; every change goes over a short connection of its own.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/naming_capabilities.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kv746/audio_ports.h"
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
    explicit Device(const FamilyServices &context);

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
    // silence is how the matrix takes a command). A demo record's goes to the
    // family's demo matrix in the process.
    QCoro::Task<std::optional<QString>> sendCommand(QString command);

    // The ports of a side in the map's order, and one of them (from 1).
    QList<AudioPort> audioPorts(AudioSide side) const;
    std::optional<AudioPort> audioPort(AudioSide side, int number) const;
    // The numbers of the ports of a side that are shown, in the map's order.
    QList<int> shownPorts(AudioSide side) const;
    // The volume of port `index` (from 0); 0 when it has none.
    int level(AudioSide side, int index) const;
    // Changes the volume here only; sendLevel tells the matrix.
    void setLevel(AudioSide side, int index, int level);
    // Why the matrix did not take the volume; nothing when it did.
    QCoro::Task<std::optional<QString>> sendLevel(AudioSide side, int index, int level);
    // The level of input `input` (from 0) in the mix of output `output` (from 1), and changing it here.
    int mixLevel(int output, int input) const;
    void setMixLevel(int output, int input, int level);
    // Puts input `input` into the mix of output `output` or takes it out (both
    // from 1): the state changes at once, then the matrix is told in the
    // options' command set. Why it failed, the state put back, or nothing.
    QCoro::Task<std::optional<QString>> setMixed(int output, int input, bool on);

    // The user's port groups by id (those without one first).
    QList<PortGroup> groups() const;
    // The settings hold a groups map.
    bool hasGroups() const;
    // Replaces the groups map by an empty one.
    void clearGroups();
    // Stores `groups` as the groups map. Throws when one has no id.
    void setGroups(const QList<PortGroup> &groups);

    AudioOptions options() const;
    void setCommandSet(const QString &set);
    void setAutoRefresh(bool on);
    void setLastViewedPage(int index);
    void setShowMatrixDetails(bool on);
    // Gives every port its shown flag after a read.
    void completePorts();

    // Port names live in the port map only; the matrix has no names.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    void readStoredFields(StoredFields changed) override;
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
