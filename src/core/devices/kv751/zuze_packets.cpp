#include "core/devices/kv751/zuze_packets.h"

#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/zuze_codec.h"

#include <functional>

namespace kelzo::kv751 {

using ip694::Ip694Allocate;
using ip694::ZuzeCodec;

namespace {

QString norm(const QString &channel)
{
    return Ip694Allocate::normalizeChannelId(channel);
}

Json envelope(const char *cmd, int cmdId, Json channels)
{
    return Json{{"cmd", cmd}, {"cmd id", cmdId}, {"video channels", std::move(channels)}};
}

Json specWindow(const LayoutCell &cell, const QString &pos, const QString &sourceChannel)
{
    return Json{{"dynamic", "false"},
                {"file", "*"},
                {"form", "rectangle"},
                {"handle", Ip694ZuzePackets::handleOf(cell.index)},
                {"layer", Ip694ZuzePackets::layerOf(cell.index)},
                {"opt", "open"},
                {"pos", pos},
                {"src", norm(sourceChannel)},
                {"status", 1},
                {"streams", Json::array({Json{{"v2", "1920|1080|25|H264"}}, Json{{"v1", "704|576|25|H264"}}})},
                {"uploadQ", 0}};
}

Json config(int cmdId, const QString &decoderChannel)
{
    return Json{{"cmd", "config"}, {"cmd id", cmdId}, {"mac", norm(decoderChannel)}};
}

// One rule for every chunker: add items while the frame of the chunk stays
// within 1400 bytes and 32 items; one item always goes, however long.
template <typename T>
QList<QList<T>> chunk(const QList<T> &items, const std::function<Json(const QList<T> &)> &batch)
{
    QList<QList<T>> chunks;
    QList<T> current;
    for (const T &item : items) {
        QList<T> tentative = current;
        tentative.append(item);
        if (current.isEmpty()) {
            current = std::move(tentative);
            continue;
        }
        if (tentative.size() > Ip694ZuzePackets::kMaxItems
            || ZuzeCodec::encode(batch(tentative)).size() > Ip694ZuzePackets::kMaxFrameBytes) {
            chunks.append(current);
            current = QList<T>{item};
        } else {
            current = std::move(tentative);
        }
    }
    if (!current.isEmpty())
        chunks.append(current);
    return chunks;
}

} // namespace

Json Ip694ZuzePackets::specOpen(const LayoutCell &cell, const QString &decoderChannel, const QString &pos,
                                const QString &sourceChannel)
{
    return specOpenBatch(decoderChannel, {SpecPane{cell, pos, sourceChannel}});
}

Json Ip694ZuzePackets::specOpenBatch(const QString &decoderChannel, const QList<SpecPane> &panes)
{
    Json windows = Json::array();
    for (const SpecPane &pane : panes)
        windows.push_back(specWindow(pane.cell, pane.pos, pane.sourceChannel));
    return envelope("wnd", 56000, Json::array({Json{{"channel id", norm(decoderChannel)}, {"wnds", windows}}}));
}

Json Ip694ZuzePackets::bindOpen(const QString &fullPos, const LayoutCell &cell, const QString &decoderChannel,
                                const QString &decoderIp, const QString &destIp, int destPort, const QString &password,
                                const QString &pos, const QString &sourceChannel, const QString &streamAddr,
                                const QString &user)
{
    const QString source = norm(sourceChannel);
    const Json decoders = Json::array(
        {Json{{"ip", QStringLiteral("[") + decoderIp + QStringLiteral("]:0")}, {"mac", norm(decoderChannel)},
              {"pos", fullPos}, {"status", 1}}});
    const Json params{{"audio_in_video", 0}, {"dest_ip", destIp},   {"dest_port", destPort},
                      {"password", password}, {"stream_addr", streamAddr}, {"user", user}};
    const Json window{{"decoders", decoders},
                      {"dynamic", "false"},
                      {"file", "*"},
                      {"form", "rectangle"},
                      {"handle", handleOf(cell.index)},
                      {"layer", layerOf(cell.index)},
                      {"opt", "open"},
                      {"params", params},
                      {"pos", pos},
                      {"src", source + QStringLiteral("/v2/") + QString::number(streamKeyOf(cell.index)) + QStringLiteral("/0")},
                      {"status", 1},
                      {"uploadQ", 0}};
    return envelope("wnd", 56001, Json::array({Json{{"channel id", source}, {"wnds", Json::array({window})}}}));
}

Json Ip694ZuzePackets::bindOpenBatch(const QList<Json> &bodies)
{
    Json channels = Json::array();
    for (const Json &body : bodies) {
        if (!body.is_object() || !body.contains("video channels") || !body.at("video channels").is_array())
            continue;
        for (const Json &entry : body.at("video channels"))
            if (entry.is_object())
                channels.push_back(entry);
    }
    return envelope("wnd", 56001, std::move(channels));
}

OpenPair Ip694ZuzePackets::openPair(Ip694Canvas canvas, const LayoutCell &cell, const QString &decoderChannel,
                                    const QString &decoderIp, const Ip694Source &source)
{
    if (source.kind == Ip694SourceKind::stream)
        return openPairDecoderDirect(canvas, cell, decoderChannel, decoderIp, source.streamDestIp(), source.rtspUrl,
                                     source.encoderChannel);
    return openPairTx(canvas, cell, decoderChannel, decoderIp, source);
}

OpenPair Ip694ZuzePackets::openPairTx(Ip694Canvas canvas, const LayoutCell &cell, const QString &decoderChannel,
                                      const QString &decoderIp, const Ip694Source &source)
{
    const QString url = source.effectiveStreamAddr();
    const QString destIp = Ip694Source::hostFromRtsp(url).value_or(source.encoderIp);
    return openPairDecoderDirect(canvas, cell, decoderChannel, decoderIp, destIp, url,
                                 Ip694ChannelInput::commitEncoderChannel(source.encoderChannel));
}

OpenPair Ip694ZuzePackets::openPairDecoderDirect(Ip694Canvas canvas, const LayoutCell &cell,
                                                 const QString &decoderChannel, const QString &decoderIp,
                                                 const QString &destIp, const QString &streamUrl,
                                                 const QString &sourceChannel)
{
    const QString pos = cell.frac.toPos(canvas);
    const auto [user, password] = Ip694Source::credentialsFromRtsp(streamUrl);
    OpenPair pair;
    pair.spec = specOpen(cell, decoderChannel, pos, sourceChannel);
    pair.bind = bindOpen(Ip694CanvasX::fullPos(canvas), cell, decoderChannel, decoderIp, destIp,
                         Ip694Source::destPortFromRtsp(streamUrl), password, pos, sourceChannel,
                         Ip694Source::streamAddrForBind(streamUrl), user);
    return pair;
}

Json Ip694ZuzePackets::closeSpecBatch(const QString &decoderChannel, const QList<qint64> &handles)
{
    Json windows = Json::array();
    for (const qint64 handle : handles)
        windows.push_back(Json{{"handle", handle}, {"opt", "close"}});
    return envelope("wnd", 56002, Json::array({Json{{"channel id", norm(decoderChannel)}, {"wnds", windows}}}));
}

Json Ip694ZuzePackets::closeBindBatch(const QList<BindClose> &closes)
{
    Json channels = Json::array();
    for (const BindClose &c : closes) {
        channels.push_back(Json{{"channel id", norm(c.sourceChannel)},
                                {"wnds", Json::array({Json{{"handle", c.handle}, {"key", c.streamKey}, {"opt", "close"}}})}});
    }
    return envelope("wnd", 56003, std::move(channels));
}

Json Ip694ZuzePackets::wndSync(const QString &decoderChannel)
{
    return envelope("wnd sync", 55200,
                    Json::array({Json{{"channel id", norm(decoderChannel)}, {"wnds", Json::array()}}}));
}

Json Ip694ZuzePackets::setRes(Ip694Canvas canvas, const QString &decoderChannel)
{
    Json body = config(55100, decoderChannel);
    body["params"] = Json::array({Json{{"video channels[0]/res", Ip694CanvasX::info(canvas).timing}}});
    return body;
}

Json Ip694ZuzePackets::osdInfo(Ip694OsdColor color, Ip694OsdCorner corner, const QString &decoderChannel)
{
    Json body = config(55156, decoderChannel);
    body["params"] = Json::array({Json{{"video channels[0]/text pos", Ip694OsdX::corner(corner).code}},
                                  Json{{"video channels[0]/text color", Ip694OsdX::colorCode(color)}}});
    return body;
}

Json Ip694ZuzePackets::deviceName(const QString &decoderChannel, const QString &name)
{
    Json body = config(55157, decoderChannel);
    body["name"] = name;
    return body;
}

Json Ip694ZuzePackets::idOsd(const QString &decoderChannel, bool on)
{
    Json body = config(55158, decoderChannel);
    body["params"] = Json::array({Json{{"video channels[0]/test pattern", on ? 4 : 0}}});
    return body;
}

QList<QList<SpecPane>> Ip694ZuzePackets::chunkSpecPanes(const QString &decoderChannel, const QList<SpecPane> &panes)
{
    return chunk<SpecPane>(panes, [&decoderChannel](const QList<SpecPane> &c) { return specOpenBatch(decoderChannel, c); });
}

QList<QList<Json>> Ip694ZuzePackets::chunkBindBodies(const QList<Json> &bodies)
{
    return chunk<Json>(bodies, [](const QList<Json> &c) { return bindOpenBatch(c); });
}

QList<QList<qint64>> Ip694ZuzePackets::chunkSpecCloses(const QString &decoderChannel, const QList<qint64> &handles)
{
    return chunk<qint64>(handles, [&decoderChannel](const QList<qint64> &c) { return closeSpecBatch(decoderChannel, c); });
}

QList<QList<BindClose>> Ip694ZuzePackets::chunkBindCloses(const QList<BindClose> &closes)
{
    return chunk<BindClose>(closes, [](const QList<BindClose> &c) { return closeBindBatch(c); });
}

std::optional<QString> Ip694DeviceName::normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 16)
        return std::nullopt;
    return trimmed;
}

} // namespace kelzo::kv751
