#pragma once

// What the endpoint controller's operations share: the decoder's ports, the
// source a window names, and the notes on which sends were echoed.
#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/kv751/endpoint_controller.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace kelzo::kv751 {

inline constexpr quint16 kSpecPort = Ip694Ports::spec;
inline constexpr quint16 kBindPort = Ip694Ports::bind;
inline constexpr quint16 kRawPort = Ip694Ports::raw;

inline const Ip694Source *sourceWithId(const QList<Ip694Source> &sources, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    for (const Ip694Source &s : sources)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Which sends of one operation were echoed, and the first network card seen.
struct WireNotes {
    QStringList notes;
    std::optional<QString> nic;
    bool listened = false;
    bool heard = false;

    void note(const QString &label, const Ip694SendOutcome &outcome)
    {
        if (!nic && outcome.bindIp)
            nic = outcome.bindIp;
        if (!outcome.listenedForEcho)
            return;
        listened = true;
        heard = heard || outcome.heardEcho();
        notes << label + (outcome.heardEcho() ? QStringLiteral("✓") : QStringLiteral("✗"));
    }
    QString notesText() const { return notes.isEmpty() ? QString() : QStringLiteral(" · ") + notes.join(u' '); }
    QString nicText() const { return nic ? QStringLiteral(" · nic=") + *nic : QString(); }
    bool missingEcho() const
    {
        return std::any_of(notes.begin(), notes.end(), [](const QString &n) { return n.endsWith(QStringLiteral("✗")); });
    }
    // Frames waited for an echo and not one came back: the decoder did not
    // hear this operation, so nothing it did may be recorded.
    bool nothingEchoed() const { return listened && !heard; }
};

inline Ip694OpsResult decoderUnheard(const QString &ip, int batches, int phases)
{
    return Ip694OpsResult{false,
                          QStringLiteral("No answer from the decoder at %1 — check its address, decoder channel and "
                                         "network card, then apply again")
                              .arg(ip),
                          true, batches, phases};
}

} // namespace kelzo::kv751
