/*
 * Turns the controller state into tiles and, on demand, into the pictures on them. update() copies
 * the state and picks the group, and the other methods read that copy, so they answer for the last
 * update and not for the device as it is now. decoderTile() writes the kind of picture into the
 * tile's key as a prefix, and makePicture() later reads the prefix to choose the widget.
 */
#include "ui/devices/kv670/routing_tiles.h"

#include "core/devices/kv670/device.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"
#include "ui/devices/kinds/avip_controller/unit_previews.h"
#include "ui/devices/kv670/live_views.h"
#include "ui/streams/still_image_view.h"

namespace kelzo::kv670 {

namespace {

// The prefix tells makePicture() what to build. After "demo:" comes a tint number, after the other
// two the encoder's alias and address, so the key changes when either of them does.
const QLatin1String kStill("still:");
const QLatin1String kLive("live:");
const QLatin1String kDemo("demo:");
const QLatin1String kNoImage("imageFetchError");

} // namespace

avip::Group selectedGroupOf(const avip::ControllerState &state, int sequence)
{
    for (const avip::Group &group : state.groups)
        if (group.sequence == sequence)
            return group;
    return avip::Group{QStringLiteral("ungrouped"), 1, {}, true};
}

RoutingTiles::RoutingTiles(avip::AvipController &controller, streams::GlobalImageCacheService &stills, LiveViews &live)
    : m_controller(controller), m_stills(stills), m_live(live)
{
}

// The order is that of the group's name list. Names without a decoder in the state are dropped, as
// are hidden decoders.
QList<avip::Decoder> RoutingTiles::groupDecoders() const
{
    QList<avip::Decoder> decoders;
    for (const QString &name : m_group.decoders)
        if (const avip::Decoder *decoder = m_state.decoderNamed(name); decoder && decoder->shown)
            decoders << *decoder;
    return decoders;
}

void RoutingTiles::update(int sequence)
{
    m_state = m_controller.controllerState();
    m_group = selectedGroupOf(m_state, sequence);
    clearTiles();
    QStringList walls;
    for (const avip::Decoder &decoder : groupDecoders()) {
        // A wall member gets no tile of its own; its wall's name is noted for the loop below.
        if (avip::namesSomething(decoder.wallName)) {
            walls << decoder.wallName;
            continue;
        }
        addTile(decoder, decoderTile(decoder));
    }
    // Going through the state's walls instead of the collected names gives a wall one tile however
    // many members it has: four decoders of one wall add its name four times but match it once.
    for (const avip::Wall &wall : std::as_const(m_state.walls)) {
        if (!wall.shown || !walls.contains(wall.name))
            continue;
        avip::OutputTile tile;
        tile.title = wall.name.isEmpty() ? QString() : wall.displayName();
        // The layout is the number of screens per row, so rows of three and two decoders give 3,
        // 2.
        for (const QStringList &row : wall.rows)
            tile.wallLayout << int(row.size());
        addTile(wall, tile);
    }
    m_live.follow(m_state);
}

// Null when the decoder has no video, an empty one, or one that matches no encoder's alias;
// callers must check.
const avip::Encoder *RoutingTiles::sourceOf(const avip::Decoder &decoder) const
{
    if (!decoder.video || decoder.video->isEmpty())
        return nullptr;
    for (const avip::Encoder &encoder : m_state.encoders)
        if (encoder.alias == *decoder.video)
            return &encoder;
    return nullptr;
}

avip::OutputTile RoutingTiles::decoderTile(const avip::Decoder &decoder) const
{
    avip::OutputTile tile = avip::decoderTileText(m_state, decoder);
    if (!avip::decoderHasSource(decoder))
        return tile;
    const avip::Encoder *source = sourceOf(decoder);
    // Demo tiles take one of 16 tints: encoder index 18 gives "demo:2", an unknown encoder gives
    // 15, and with previews on the number is 0 throughout. Outside the demo, a still also needs an
    // address from stillAddress(), while a live view needs just the encoder's own address.
    if (m_state.demo)
        tile.pictureKey = m_state.previews ? kDemo + QStringLiteral("0")
                                           : kDemo + QString::number(m_state.encoderIndex(source) < 0 ? 15 : m_state.encoderIndex(source) % 16);
    else if (!source || source->ip.isEmpty() || (!m_state.previews && Device::stillAddress(source->ip).isEmpty()))
        tile.pictureKey = kNoImage;
    else
        tile.pictureKey = (m_state.previews ? kLive : kStill) + source->alias + QLatin1Char('@') + source->ip;
    return tile;
}

QWidget *RoutingTiles::makePicture(int index, QWidget *parent)
{
    if (index < 0 || size_t(index) >= m_tiles.size())
        return nullptr;
    const QString key = m_tiles[size_t(index)].pictureKey;
    const auto *decoder = std::get_if<avip::Decoder>(&m_outputs[size_t(index)]);
    // A wall's tile holds no decoder, so its source stays null and it ends at the placeholder, as
    // does a live key for which no viewer is available.
    const avip::Encoder *source = decoder ? sourceOf(*decoder) : nullptr;
    if (key.startsWith(kDemo))
        return new avip::DemoCapture(avip::demoTint(key.mid(kDemo.size()).toInt()), parent);
    if (key.startsWith(kStill) && source)
        return new streams::StillImageView(m_stills, Device::stillAddress(source->ip), parent);
    if (key.startsWith(kLive) && source)
        if (streams::MjpegView *viewer = m_live.viewer(*source))
            return new LiveView(viewer, parent);
    return new avip::PreviewPlaceholder(avip::PreviewPlaceholder::Kind::noImage, parent);
}

} // namespace kelzo::kv670
