#pragma once

// The command bodies a KV-751 sends to its decoder: window opens and closes
// ("wnd" 56000–56003), the window sync after a clear (55200) and the
// configuration commands (55100, 55156–55158), with chunkers that keep each
// frame to at most 1400 bytes or 32 windows. Pure builders: the transport
// frames and sends them.
#include "core/common/json.h"
#include "core/devices/kv751/scene_model.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::kv751 {

struct SpecPane {
    LayoutCell cell;
    QString pos;
    QString sourceChannel;
};

struct BindClose {
    qint64 handle = 0;
    QString sourceChannel;
    qint64 streamKey = 0;
};

struct OpenPair {
    Json bind;
    Json spec;
};

class Ip694ZuzePackets
{
public:
    static constexpr qint64 kHandleBase = 1888888799;
    static constexpr qint64 kLayerBase = 1073741824;
    static constexpr qint64 kStreamKeyBase = 1600000000;
    static constexpr int kMaxFrameBytes = 1400;
    static constexpr int kMaxItems = 32;

    static qint64 handleOf(int paneIndex) { return kHandleBase + paneIndex; }
    static qint64 layerOf(int paneIndex) { return kLayerBase + paneIndex; }
    static qint64 streamKeyOf(int paneIndex) { return kStreamKeyBase + paneIndex; }

    static Json specOpen(const LayoutCell &cell, const QString &decoderChannel, const QString &pos,
                         const QString &sourceChannel);
    static Json specOpenBatch(const QString &decoderChannel, const QList<SpecPane> &panes);
    static Json bindOpen(const QString &fullPos, const LayoutCell &cell, const QString &decoderChannel,
                         const QString &decoderIp, const QString &destIp, int destPort, const QString &password,
                         const QString &pos, const QString &sourceChannel, const QString &streamAddr,
                         const QString &user);
    static Json bindOpenBatch(const QList<Json> &bodies);
    static OpenPair openPair(Ip694Canvas canvas, const LayoutCell &cell, const QString &decoderChannel,
                             const QString &decoderIp, const Ip694Source &source);
    static OpenPair openPairTx(Ip694Canvas canvas, const LayoutCell &cell, const QString &decoderChannel,
                               const QString &decoderIp, const Ip694Source &source);
    static OpenPair openPairDecoderDirect(Ip694Canvas canvas, const LayoutCell &cell, const QString &decoderChannel,
                                          const QString &decoderIp, const QString &destIp, const QString &streamUrl,
                                          const QString &sourceChannel);
    static Json closeSpecBatch(const QString &decoderChannel, const QList<qint64> &handles);
    static Json closeBindBatch(const QList<BindClose> &closes);
    static Json wndSync(const QString &decoderChannel);
    static Json setRes(Ip694Canvas canvas, const QString &decoderChannel);
    static Json osdInfo(Ip694OsdColor color, Ip694OsdCorner corner, const QString &decoderChannel);
    static Json deviceName(const QString &decoderChannel, const QString &name);
    static Json idOsd(const QString &decoderChannel, bool on);

    static QList<QList<SpecPane>> chunkSpecPanes(const QString &decoderChannel, const QList<SpecPane> &panes);
    static QList<QList<Json>> chunkBindBodies(const QList<Json> &bodies);
    static QList<QList<qint64>> chunkSpecCloses(const QString &decoderChannel, const QList<qint64> &handles);
    static QList<QList<BindClose>> chunkBindCloses(const QList<BindClose> &closes);
};

class Ip694DeviceName
{
public:
    // The trimmed name when it has 1 to 16 characters; longer is refused, not cut.
    static std::optional<QString> normalize(const QString &text);
};

} // namespace kelzo::kv751
