/*
 * Fills the shared output dialog for this family: title, controls, input tiles and the effect of
 * choosing an input. Most of it splits on whether m_output holds a wall or a decoder, and the
 * decoder side works from decoder(), which prefers the controller's current record to the one the
 * dialog opened with. input() packs the choice of picture into a text key, and makeInputPicture()
 * reads that key back to make the widget. handleSelection() routes the chosen encoder according to
 * m_targets.
 */
#include "ui/devices/kv670/output_dialog.h"

#include "core/devices/kv670/device.h"
#include "core/services/service_provider.h"
#include "ui/devices/kinds/avip_controller/unit_previews.h"
#include "ui/devices/kv670/decoder_controls.h"
#include "ui/devices/kv670/live_views.h"
#include "ui/devices/kv670/scenes_column.h"
#include "ui/streams/still_image_view.h"

#include <QDebug>

namespace kelzo::kv670 {

namespace {

// input() writes these prefixes and makeInputPicture() tests for them, so none may be the
// beginning of another.
const QLatin1String kCardStill("cardStill:");
const QLatin1String kCardLive("cardLive:");
const QLatin1String kCardDemo("cardDemo:");

bool takesFrom(const std::optional<QString> &route, const avip::Encoder &encoder)
{
    // The first test guards the dereference: a route that is absent matches no encoder.
    return avip::namesSomething(route) && *route == encoder.name();
}

// For the log: a whole wall "A" and a decoder "B" give "[A (videoWall), B (decoder)]", and no
// targets give "[]".
QString targetsText(const avip::WallTargets &targets)
{
    QStringList names;
    for (const avip::WallTarget &target : targets)
        names << target.name + (target.wholeWall ? QStringLiteral(" (videoWall)") : QStringLiteral(" (decoder)"));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// `device` is copied to the base and not moved, because m_family still binds to `*device`
// afterwards.
OutputDialog::OutputDialog(ServiceProvider &services, std::shared_ptr<Device> device, streams::GlobalImageCacheService &stills,
                           LiveViews &live, avip::Output output, QWidget *context)
    : avip::OutputDialog(device, services.streamEngines(), std::move(output), context), m_services(services), m_family(*device),
      m_stills(stills), m_live(live)
{
}

avip::Decoder OutputDialog::decoder() const
{
    // Throws std::bad_variant_access if the output is a wall, so callers must rule that out with
    // isWall() first.
    const avip::Decoder &opened = std::get<avip::Decoder>(m_output);
    const avip::ControllerState state = m_controller.controllerState();
    const avip::Decoder *live = state.decoderNamed(opened.trueName.isEmpty() ? opened.alias : opened.trueName);
    return live ? *live : opened;
}

// Empty for a wall, for a decoder without an audio route, and for a route naming an encoder the
// controller does not list.
std::optional<avip::Encoder> OutputDialog::audioSource() const
{
    if (isWall())
        return std::nullopt;
    const avip::Decoder shown = decoder();
    if (!avip::namesSomething(shown.audio))
        return std::nullopt;
    const avip::ControllerState state = m_controller.controllerState();
    for (const avip::Encoder &encoder : state.encoders)
        if (encoder.name() == *shown.audio)
            return encoder;
    return std::nullopt;
}

QString OutputDialog::title() const
{
    // Shows the part after the last underscore: "main_lobby" becomes "lobby", and a name without
    // an underscore stays whole.
    if (const auto *wall = std::get_if<avip::Wall>(&m_output))
        return QStringLiteral("Video Wall: ") + wall->name.section(QLatin1Char('_'), -1);
    return QStringLiteral("Decoder: ") + decoder().name();
}

QWidget *OutputDialog::makeControls(QWidget *parent)
{
    if (!isWall())
        return new DecoderControls(m_services, m_family, decoder(), audioSource(), parent);
    const avip::Wall &wall = std::get<avip::Wall>(m_output);
    const avip::ControllerState state = m_controller.controllerState();
    const QList<avip::Scene> scenes = ScenesColumn::scenesOf(state, wall.name);
    // The wall's decoders by row, by the names the routes use; a name that is no decoder is left out.
    const avip::WallPicture picture = avip::wallPictureOf(state, wall, wall.name, wall.name.section(QLatin1Char('_'), -1),
                                                          [](const avip::Decoder &member) { return member.name(); });
    // The builder holds `scenes` by reference, so it must run before this method returns. It gives
    // nullptr when the wall has no scenes.
    return makeWallControls(parent, QStringLiteral("wallControls"), picture, [this, &scenes](QWidget *controls) -> QWidget * {
        return scenes.isEmpty() ? nullptr : new ScenesColumn(m_family, scenes, controls);
    });
}

avip::InputTile OutputDialog::input(int index) const
{
    const avip::Encoder &encoder = m_inputs.at(index);
    const avip::ControllerState state = m_controller.controllerState();
    avip::InputTile tile;
    tile.name = encoder.name();
    if (!isWall()) {
        const avip::Decoder shown = decoder();
        const bool video = takesFrom(shown.video, encoder);
        const bool audio = takesFrom(shown.audio, encoder);
        // Video wins when the encoder feeds both, so such a tile counts as a video feed.
        tile.feed = video ? avip::InputTile::Feed::video : audio ? avip::InputTile::Feed::audio : avip::InputTile::Feed::none;
        tile.videoBadge = video;
        // The audio badge marks audio that is routed apart from the video. With video and audio
        // both from "A", tile A has only the video badge; with video from "B" and audio from "A",
        // B gets the video badge and A the audio badge.
        tile.audioBadge = audio && *shown.audio != shown.video.value_or(QString());
    }
    // Demo pictures repeat after 16, so index 18 gives "cardDemo:2". The other keys join name and
    // address, so they differ as soon as either changes. With previews on, an encoder without an
    // address gets no key and thus no picture; stills are used only with previews off.
    if (state.demo)
        tile.pictureKey = kCardDemo + QString::number(index % 16);
    else if (state.previews && !encoder.ip.isEmpty())
        tile.pictureKey = kCardLive + encoder.name() + QLatin1Char('@') + encoder.ip;
    else if (!state.previews && !Device::stillAddress(encoder.ip).isEmpty())
        tile.pictureKey = kCardStill + encoder.name() + QLatin1Char('@') + encoder.ip;
    return tile;
}

QWidget *OutputDialog::makeInputPicture(int index, QWidget *parent)
{
    const QString key = input(index).pictureKey;
    const avip::Encoder &encoder = m_inputs.at(index);
    if (key.startsWith(kCardDemo))
        return new avip::DemoCapture(avip::demoTint(key.mid(kCardDemo.size()).toInt()), parent);
    // The viewer is null for an encoder without an alias. The code then runs on to the final
    // nullptr, since a live key does not match the still prefix.
    if (key.startsWith(kCardLive))
        if (streams::MjpegView *viewer = m_live.viewer(encoder))
            return new LiveView(viewer, parent);
    if (key.startsWith(kCardStill))
        return new streams::StillImageView(m_stills, Device::stillAddress(encoder.ip), parent);
    return nullptr;
}

void OutputDialog::handleSelection(avip::RouteMode mode, const avip::Encoder &encoder)
{
    qInfo().noquote() << QStringLiteral("Selected TX Unit: ") + encoder.name();
    qInfo().noquote() << QStringLiteral("selectedRx: ") + targetsText(*m_targets);
    if (const auto *wall = std::get_if<avip::Wall>(&m_output)) {
        // The whole wall takes its change once; chosen decoders take only their reconnects.
        const avip::WallTargets targets = *m_targets;
        // No targets, or the wall as the only target, means the whole wall, which goes out as one
        // call without `mode`. A list such as the wall plus decoder "D1" is not whole: the loop
        // skips the wall entry and reconnects D1 alone.
        const bool whole = targets.isEmpty() || (targets.size() == 1 && targets.first().wholeWall);
        if (whole) {
            qInfo().noquote() << QStringLiteral("selected vw: ") + wall->name;
            m_family.setWallSource(wall->name, encoder);
            return;
        }
        // Walks the local copy, so a change to m_targets during a reconnect cannot disturb the
        // loop.
        for (const avip::WallTarget &target : targets)
            if (!target.wholeWall)
                m_family.reconnect(mode, target.name, encoder);
        qInfo().noquote() << QStringLiteral("executed vw logic, selectedRx: ") + targetsText(targets) + QStringLiteral(" to ")
                                 + encoder.name();
        return;
    }
    // Looked up once, so the address used for the reset and the name used for the new source
    // belong to the same record.
    const avip::Decoder shown = decoder();
    qInfo().noquote() << QStringLiteral("selected Rx: ") + shown.name();
    m_family.resetDecoderWall(shown.ip);
    m_family.pickSource(mode, shown.name(), encoder);
}

} // namespace kelzo::kv670
