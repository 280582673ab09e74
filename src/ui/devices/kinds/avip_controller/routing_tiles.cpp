/*
 * Turns a controller's state into the tiles of the output grid and the pictures they play.
 * update() reads the state once and fills three parallel vectors, m_outputs, m_tiles and
 * m_pictures, so one index means the same output in each. A tap, a picture request or a rename
 * then arrives with such an index and is answered from those vectors, without reading the state
 * again. What they return is therefore as old as the last update().
 */
#include "ui/devices/kinds/avip_controller/routing_tiles.h"

#include "core/devices/framework/capabilities.h"
#include "ui/devices/kinds/avip_controller/preview_addresses.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"
#include "ui/devices/kinds/avip_controller/rename_prompt.h"
#include "ui/devices/kinds/avip_controller/unit_previews.h"
#include "ui/widgets/detach_shown.h"

namespace kelzo::avip {

namespace {

// The text "No input" names something and still counts as no source, so it is ruled out
// separately. The value is dereferenced only once namesSomething has accepted it.
bool routed(const std::optional<QString> &value)
{
    return namesSomething(value) && *value != QLatin1String("No input");
}

} // namespace

// The audio note needs both sources present and different. With video "Cam 1" and audio "Cam 2"
// the tile reads "A: Cam 2" and "V: Cam 1"; with "Cam 1" for both, the note is left out.
OutputTile decoderTileText(const ControllerState &state, const Decoder &decoder)
{
    OutputTile tile;
    tile.title = decoder.name();
    if (state.audioRouting && decoder.audio && decoder.video && *decoder.audio != *decoder.video)
        tile.notes << QStringLiteral("A: ") + *decoder.audio;
    tile.route = namesSomething(decoder.video) ? QStringLiteral("V: ") + *decoder.video : QStringLiteral("V: No input");
    return tile;
}

// One of the three routes is enough, so a decoder that takes only audio counts as having a source
// too.
bool decoderHasSource(const Decoder &decoder)
{
    return routed(decoder.matrix) || routed(decoder.video) || routed(decoder.audio);
}

// An index outside the list, or an unset onTapped, makes the tap do nothing. The callback gets a
// reference into m_outputs, which holds only until the tiles are next cleared or added to.
void OutputTileList::tileTapped(int index)
{
    if (onTapped && index >= 0 && size_t(index) < m_outputs.size())
        onTapped(m_outputs[size_t(index)]);
}

void OutputTileList::clearTiles()
{
    m_outputs.clear();
    m_tiles.clear();
}

// Both vectors grow together here, because tileCount() counts m_outputs while tile() reads
// m_tiles.
void OutputTileList::addTile(Output output, OutputTile tile)
{
    m_outputs.push_back(std::move(output));
    m_tiles.push_back(std::move(tile));
}

// m_controller is reached through m_device, since the `device` parameter has already been moved
// from. This relies on m_device being declared before m_controller. The capability is dereferenced
// unchecked, hence the precondition on `device`.
RoutingTiles::RoutingTiles(std::shared_ptr<DeviceObject> device, streams::StreamEngineRegistry &engines, QWidget *host,
                           RoutingLook look)
    : m_device(std::move(device)), m_controller(*capability<AvipController>(m_device.get())), m_look(std::move(look)),
      m_engines(engines), m_host(host)
{
}

void RoutingTiles::update()
{
    const ControllerState state = m_controller.controllerState();
    // Hidden units count as well, so emptyText() can tell "all filtered out" from "nothing on the
    // controller".
    m_unitsExist = !state.decoders.isEmpty() || !state.encoders.isEmpty();
    clearTiles();
    // clearTiles() knows only the base class's two vectors, so the pictures are cleared beside it
    // to keep the indexes aligned.
    m_pictures.clear();
    // Tiles are added through this one helper so that no output gets into the list without its
    // picture.
    const auto add = [this](Output output, std::pair<OutputTile, PictureSpec> shown) {
        addTile(std::move(output), std::move(shown.first));
        m_pictures.push_back(std::move(shown.second));
    };
    // The single decoders first, then the walls.
    for (const Decoder &decoder : state.decoders)
        if (decoder.shown && !namesSomething(decoder.wallName))
            add(decoder, decoderTile(state, decoder));
    for (const Wall &wall : state.walls)
        if (wall.shown)
            add(wall, wallTile(state, wall));
}

// Chooses the tile's picture and the key that stands for it. The checks go from the widest to the
// narrowest: no source, previews off, demo, then a live URL.
std::pair<OutputTile, RoutingTiles::PictureSpec> RoutingTiles::decoderTile(const ControllerState &state,
                                                                           const Decoder &decoder) const
{
    OutputTile tile = decoderTileText(state, decoder);
    PictureSpec picture;
    tile.titleRenames = true;
    // Without a source the picture stays a placeholder and no key is set here.
    if (!decoderHasSource(decoder))
        return {tile, picture};
    if (!state.previews) {
        tile.pictureKey = QStringLiteral("previewOff");
    } else if (state.demo) {
        picture.kind = Picture::demo;
        tile.pictureKey = QStringLiteral("demo");
    } else if (const QString url = decoderVideoUrl(m_controller, state, decoder); !url.isEmpty()) {
        picture.kind = Picture::live;
        picture.url = url;
        // The URL is part of the key, so a decoder that moves to another stream gets a new key,
        // while an unchanged one can keep its running picture.
        tile.pictureKey = QStringLiteral("rtsp_video_") + url;
    } else {
        tile.pictureKey = QStringLiteral("previewOff");
    }
    return {tile, picture};
}

std::pair<OutputTile, RoutingTiles::PictureSpec> RoutingTiles::wallTile(const ControllerState &state, const Wall &wall) const
{
    OutputTile tile;
    PictureSpec picture;
    // May be null when no encoder matches the wall's source; the uses below check for that.
    const Encoder *source = state.encoderNamed(wall.sourceKey());
    QString title = wall.displayName();
    if (title.isEmpty() && namesSomething(wall.label))
        title = wall.label;
    tile.title = title.isEmpty() ? QStringLiteral("Video Wall") : title;
    // The first non-empty text wins: the wall's source, its source name, then the matched
    // encoder's trueName. An empty result and the literal text "null" both read as "No input".
    QString sourceText = wall.source.value_or(QString());
    if (sourceText.isEmpty())
        sourceText = wall.sourceName.value_or(QString());
    if (sourceText.isEmpty() && source)
        sourceText = source->trueName;
    if (sourceText.isEmpty() || sourceText == QLatin1String("null"))
        sourceText = QStringLiteral("No input");
    tile.route = QStringLiteral("V: ") + sourceText;
    // One number per wall row, its count of cells: a row of three above a row of two gives 3, 2.
    for (const QStringList &row : wall.rows)
        tile.wallLayout << int(row.size());
    // This applies to demo controllers too: without a matched encoder that has an address, the
    // wall shows the placeholder.
    const bool shown = state.previews && source && !source->ip.isEmpty();
    if (!shown) {
        tile.pictureKey = QStringLiteral("previewOff");
    } else if (state.demo) {
        picture.kind = Picture::demo;
        // An encoder that is not found (a negative index) takes tint 0, and places from 16 on wrap
        // round, so place 17 gives tint 1 and the key "demo_1".
        picture.tint = std::max(state.encoderIndex(source), 0) % 16;
        tile.pictureKey = QStringLiteral("demo_%1").arg(picture.tint);
    } else if (const QString url = unitImageUrl(m_controller, *source); !url.isEmpty()) {
        picture.kind = Picture::live;
        picture.url = url;
        tile.pictureKey = QStringLiteral("rtsp_preview_") + url;
    } else {
        // The encoder is known but gives no image URL, which is shown differently from previews
        // being off.
        picture.kind = Picture::fetchError;
        tile.pictureKey = QStringLiteral("imageFetchError");
    }
    return {tile, picture};
}

// Builds a new widget on each call, owned by `parent`, or returns null for an index outside the
// list. A demo decoder keeps tint 0, which is transparent and leaves the capture uncoloured.
QWidget *RoutingTiles::makePicture(int index, QWidget *parent)
{
    if (index < 0 || size_t(index) >= m_pictures.size())
        return nullptr;
    const PictureSpec &picture = m_pictures[size_t(index)];
    switch (picture.kind) {
    case Picture::placeholder: return new PreviewPlaceholder(PreviewPlaceholder::Kind::previewOff, parent);
    case Picture::fetchError: return new PreviewPlaceholder(PreviewPlaceholder::Kind::noImage, parent);
    case Picture::demo: return new DemoCapture(demoTint(picture.tint), parent);
    case Picture::live: return makeStreamPreview(m_engines, picture.url, m_tiles[size_t(index)].pictureKey, parent);
    }
    return nullptr;
}

QString RoutingTiles::emptyText() const
{
    if (m_unitsExist)
        return QStringLiteral("No visible decoders.\nCheck Filter to show outputs or video walls.");
    return m_look.noUnitsText;
}


// Only decoder tiles set titleRenames, so a long press on a wall's title ends here.
void RoutingTiles::renameRequested(int index)
{
    if (index < 0 || size_t(index) >= m_outputs.size() || !m_tiles[size_t(index)].titleRenames)
        return;
    const auto *decoder = std::get_if<Decoder>(&m_outputs[size_t(index)]);
    if (decoder)
        detachShown(m_host, promptRenameUnit(m_host, m_device, false, *decoder), QStringLiteral("Renaming a decoder"));
}

} // namespace kelzo::avip
