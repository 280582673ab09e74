#include "ui/devices/kv752/routing_tiles.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"
#include "ui/devices/kv752/rename_prompt.h"
#include "ui/devices/kv752/routing_lookups.h"
#include "ui/devices/kv752/unit_previews.h"
#include "ui/widgets/detach_shown.h"

namespace kelzo::kv752 {

namespace {

bool routed(const Json &value)
{
    return isPresentName(value) && textOf(value) != QLatin1String("No input");
}

} // namespace

RoutingTiles::RoutingTiles(Device &device, streams::StreamEngineRegistry &engines, QWidget *host)
    : m_device(device), m_engines(engines), m_host(host)
{
}

void RoutingTiles::update()
{
    const Json outputs = portList(m_device.ports, "outputs");
    const Json walls = portList(m_device.ports, "videoWalls");
    m_unitsExist = !outputs.empty() || !portList(m_device.ports, "inputs").empty();
    m_records.clear();
    m_tiles.clear();
    m_pictures.clear();
    // The walls come after the single decoders; a wall record is drawn as a
    // wall even when its name is unusable.
    const Json records = buildFlatRoutingTiles(outputs, Json::array());
    const size_t singles = records.size();
    Json all = buildFlatRoutingTiles(outputs, walls);
    for (size_t i = 0; i < all.size(); ++i) {
        const Json &record = all[i];
        auto [tile, picture] = i >= singles ? wallTile(record) : decoderTile(record);
        m_records.push_back(record);
        m_tiles.push_back(std::move(tile));
        m_pictures.push_back(std::move(picture));
    }
}

std::pair<avip::OutputTile, RoutingTiles::PictureSpec> RoutingTiles::decoderTile(const Json &output) const
{
    avip::OutputTile tile;
    PictureSpec picture;
    tile.title = textAt(output, "aliasName").isEmpty() ? textAt(output, "trueName") : textAt(output, "aliasName");
    tile.titleRenames = true;
    const Json none;
    const Json &matrix = output.contains("inputMatrix") ? output["inputMatrix"] : none;
    const Json &video = output.contains("inputVideo") ? output["inputVideo"] : none;
    const Json &audio = output.contains("inputAudio") ? output["inputAudio"] : none;
    if (pageOptionOn(m_device.settings, "audioRouting") && output.contains("inputAudio") && output.contains("inputVideo")
        && textOf(audio) != textOf(video))
        tile.notes << QStringLiteral("A: ") + textOf(audio);
    tile.route = isPresentName(video) ? QStringLiteral("V: ") + textOf(video) : QStringLiteral("V: No input");
    if (!(routed(matrix) || routed(video) || routed(audio)))
        return {tile, picture};
    if (!showLivePreviews(m_device)) {
        tile.pictureKey = QStringLiteral("previewOff");
    } else if (m_device.item.isDemo()) {
        picture.kind = Picture::demo;
        tile.pictureKey = QStringLiteral("demo");
    } else if (const QString url = videoPreviewUrl(output, m_device.ports); !url.isEmpty()) {
        picture.kind = Picture::live;
        picture.url = url;
        tile.pictureKey = QStringLiteral("rtsp_video_") + url;
    } else {
        tile.pictureKey = QStringLiteral("previewOff");
    }
    return {tile, picture};
}

std::pair<avip::OutputTile, RoutingTiles::PictureSpec> RoutingTiles::wallTile(const Json &record) const
{
    avip::OutputTile tile;
    PictureSpec picture;
    const Json tileName = record.value("videoWallName", Json());
    Json wall = findPortMap(portList(m_device.ports, "videoWalls"), [&](const Json &candidate) {
        return (candidate.contains("videoWallName") && candidate["videoWallName"] == tileName)
               || (candidate.contains("name") && candidate["name"] == tileName)
               || (candidate.contains("videoWallName") && record.contains("name") && candidate["videoWallName"] == record["name"]);
    });
    if (wall.empty())
        wall = record;
    const Json sourceName = wall.contains("tx") ? wall["tx"] : wall.value("txName", Json());
    const Json inputs = portList(m_device.ports, "inputs");
    const Json source = findPortMap(inputs, [&](const Json &encoder) { return unitMatchesName(encoder, sourceName); });
    QString title = videoWallDisplayName(wall.value("videoWallName", Json()));
    if (title.isEmpty() && isPresentName(wall.value("name", Json())))
        title = textAt(wall, "name");
    if (title.isEmpty() && isPresentName(record.value("videoWallName", Json())))
        title = textAt(record, "videoWallName");
    tile.title = title.isEmpty() ? QStringLiteral("Video Wall") : title;
    QString sourceText = textAt(wall, "tx");
    if (sourceText.isEmpty())
        sourceText = textAt(wall, "txName");
    if (sourceText.isEmpty())
        sourceText = textAt(source, "trueName");
    if (sourceText.isEmpty() || sourceText == QLatin1String("null"))
        sourceText = QStringLiteral("No input");
    tile.route = QStringLiteral("V: ") + sourceText;
    if (wall.contains("rx") && wall["rx"].is_array())
        for (const Json &row : wall["rx"])
            tile.wallLayout << (row.is_array() ? int(row.size()) : 0);
    const bool shown = showLivePreviews(m_device) && !source.empty() && !textAt(source, "ip").isEmpty();
    if (!shown) {
        tile.pictureKey = QStringLiteral("previewOff");
    } else if (m_device.item.isDemo()) {
        picture.kind = Picture::demo;
        for (size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i] == source) {
                picture.tint = int(i % 16);
                break;
            }
        tile.pictureKey = QStringLiteral("demo_%1").arg(picture.tint);
    } else if (const QString url = imagePreviewUrl(source, m_device.ports); !url.isEmpty()) {
        picture.kind = Picture::live;
        picture.url = url;
        tile.pictureKey = QStringLiteral("rtsp_preview_") + url;
    } else {
        picture.kind = Picture::fetchError;
        tile.pictureKey = QStringLiteral("imageFetchError");
    }
    return {tile, picture};
}

QWidget *RoutingTiles::makePicture(int index, QWidget *parent)
{
    if (index < 0 || size_t(index) >= m_pictures.size())
        return nullptr;
    const PictureSpec &picture = m_pictures[size_t(index)];
    switch (picture.kind) {
    case Picture::placeholder: return new avip::PreviewPlaceholder(avip::PreviewPlaceholder::Kind::previewOff, parent);
    case Picture::fetchError: return new avip::PreviewPlaceholder(avip::PreviewPlaceholder::Kind::noImage, parent);
    case Picture::demo: return new DemoCapture(demoTint(picture.tint), parent);
    case Picture::live: return makeStreamPreview(m_engines, picture.url, m_tiles[size_t(index)].pictureKey, parent);
    }
    return nullptr;
}

QString RoutingTiles::emptyText() const
{
    if (m_unitsExist)
        return QStringLiteral("No visible decoders.\nCheck Filter to show outputs or video walls.");
    return QStringLiteral("No encoders/decoders in the controller project.\nCommission units on the controller (KVY GET STATUS "
                          "In/Out), then reopen this page.");
}

void RoutingTiles::tileTapped(int index)
{
    if (onTapped && index >= 0 && size_t(index) < m_records.size())
        onTapped(m_records[size_t(index)]);
}

void RoutingTiles::renameRequested(int index)
{
    if (index < 0 || size_t(index) >= m_records.size() || !m_tiles[size_t(index)].titleRenames)
        return;
    detachShown(m_host, promptRenameUnit(m_host, QPointer<Device>(&m_device), false, m_records[size_t(index)]),
                QStringLiteral("Renaming a decoder"));
}

} // namespace kelzo::kv752
