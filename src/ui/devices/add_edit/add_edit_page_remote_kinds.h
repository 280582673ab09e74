#pragma once

// What the remote setup page shows for each remote kind: its title, accent
// colour and setup steps, and which address change drops its pairing.
#include <QColor>
#include <QString>
#include <QStringList>

namespace kelzo {

struct RemoteKindLook {
    // The theme's primary colour for a kind without one of its own.
    static QColor accent(const QString &kvId);
    // Empty: no setup panel.
    static QStringList setupSteps(const QString &kvId);
    // The two stream decoders' own names; the model name for the others.
    static QString title(const QString &kvId, const QString &modelName);
    static bool isDecoderModel(const QString &kvId);
    // Kinds whose pairing is bound to the address.
    static bool pairsByAddress(const QString &kvId);
    // Kinds that also pin the TV's certificate.
    static bool pinsCertificate(const QString &kvId);
};

} // namespace kelzo
