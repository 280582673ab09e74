#pragma once

// What the remote setup page shows for each remote kind, as the kind's
// descriptor says: its title, accent colour and setup steps, the decoder
// fields, and what an address change drops of its pairing.
#include "core/data/device_item.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kelzo {

class SecretStore;

struct RemoteKindLook {
    // The theme's primary colour for a kind without one of its own.
    static QColor accent(const QString &kvId);
    // Empty: no setup panel.
    static QStringList setupSteps(const QString &kvId);
    // The two stream decoders' own names; the model name for the others.
    static QString title(const QString &kvId, const QString &modelName);
    static bool isDecoderModel(const QString &kvId);
    // The stream decoder models the page offers, in list order.
    static QStringList decoderModels();
    // The form has the decoder channel and the endpoint scan.
    static bool hasDecoderChannel(const QString &kvId);
    // The decoder channel as the kind keeps it; the text as it stands for a kind without one.
    static QString formatChannel(const QString &kvId, const QString &text);
    static std::pair<QString, int> channelEditUpdate(const QString &kvId, const QString &oldText, const QString &newText);
    static QString commitChannel(const QString &kvId, const QString &text);
    static std::optional<QString> channelWakeMac(const QString &kvId, const QString &channel);
    static QString channelOf(const QString &kvId, const DeviceItem &record);
    static void setChannel(const QString &kvId, DeviceItem &record, const QString &channel);
    static bool sameChannel(const QString &kvId, const QString &a, const QString &b);
    // The kind keeps its login password in the secret store.
    static bool keepsLoginSecret(const QString &kvId);
    static QCoro::Task<std::optional<QString>> readLoginSecret(QString kvId, SecretStore &secrets, qint64 recordId);
    static QCoro::Task<bool> keepLoginSecret(QString kvId, SecretStore &secrets, qint64 recordId, QString password);
    // Kinds whose pairing is bound to the address.
    static bool pairsByAddress(const QString &kvId);
    // Kinds that also pin the TV's certificate.
    static bool pinsCertificate(const QString &kvId);
    // Keeps (or with none forgets) the control port a kind keeps in its record.
    static void keepStoredPort(const QString &kvId, DeviceItem &record, std::optional<int> port);
};

} // namespace kelzo
