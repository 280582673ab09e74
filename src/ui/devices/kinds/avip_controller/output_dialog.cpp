/*
 * Answers the output dialog's questions for one decoder or one video wall and turns a tapped
 * encoder into routing commands. The opened output and the shown encoders are kept as they were at
 * construction, while the answers about the output look up its current record in a fresh
 * controller state. A tap runs from inputChosen to handleSelection, which reads the target list
 * shared with the wall grid and then announces a selection change. The two coroutines at the end
 * build the model and keep it, and the hold on polling, until the dialog closes.
 */
#include "ui/devices/kinds/avip_controller/output_dialog.h"

#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "ui/devices/kinds/avip_controller/output_controls.h"
#include "ui/devices/kinds/avip_controller/preview_addresses.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"
#include "ui/devices/kinds/avip_controller/rename_prompt.h"
#include "ui/devices/kinds/avip_controller/tx_unit_selection_dialog.h"
#include "ui/devices/kinds/avip_controller/unit_previews.h"
#include "ui/devices/kinds/avip_controller/wall_presets.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelzo::avip {

namespace {

// The output takes this route from the encoder: it names the encoder's alias.
bool takesFrom(const std::optional<QString> &route, const Encoder &encoder)
{
    // The alias check keeps an encoder without an alias from matching a route that is set but
    // empty.
    return route && !encoder.alias.isEmpty() && *route == encoder.alias;
}

} // namespace

// The capability is dereferenced at once, so the device must offer AvipController. m_device is
// declared before m_controller and so is ready when the capability is looked up in it.
OutputDialog::OutputDialog(std::shared_ptr<DeviceObject> device, streams::StreamEngineRegistry &engines, Output output,
                           QWidget *context)
    : m_device(std::move(device)), m_controller(*capability<AvipController>(m_device.get())), m_output(std::move(output)),
      m_context(context), m_engines(engines)
{
    // A card's index is a position in this filtered list, not in the controller's: with A shown, B
    // hidden and C shown, C is card 1. The list is not refilled later, so an index keeps naming
    // the same encoder while the dialog is open.
    for (const Encoder &encoder : m_controller.controllerState().encoders)
        if (encoder.shown)
            m_inputs << encoder;
    // A wall opens with itself as the one target, chosen whole. For a decoder the list stays
    // empty, which sends handleSelection on to its decoder branch.
    if (const Wall *wall = std::get_if<Wall>(&m_output))
        *m_targets = {WallTarget{wall->name, true}};
}

// Matches by name alone, so a wall that was removed or renamed since opening gives nothing and the
// caller picks the fallback. Call it only for a wall, since std::get throws for the other kind.
std::optional<Wall> OutputDialog::liveWall(const ControllerState &state) const
{
    const Wall &opened = std::get<Wall>(m_output);
    for (const Wall &wall : state.walls)
        if (wall.name == opened.name)
            return wall;
    return std::nullopt;
}

// The opened record decides which name is compared for all candidates. With a true name the
// decoder is still found after its alias changes; without one, a changed alias gives nothing. Call
// it only for a decoder.
std::optional<Decoder> OutputDialog::liveDecoder(const ControllerState &state) const
{
    const Decoder &opened = std::get<Decoder>(m_output);
    // By its own name when it has one, else by its alias.
    const bool byTrueName = namesSomething(opened.trueName);
    for (const Decoder &decoder : state.decoders)
        if (byTrueName ? decoder.trueName == opened.trueName : decoder.alias == opened.alias)
            return decoder;
    return std::nullopt;
}

Output OutputDialog::output() const
{
    const ControllerState state = m_controller.controllerState();
    if (isWall())
        return liveWall(state).value_or(std::get<Wall>(m_output));
    return liveDecoder(state).value_or(std::get<Decoder>(m_output));
}

// With audio "TX2" and video "TX1" the result is TX2; with no audio named it is TX1. A wall has no
// single source here and gives nothing.
std::optional<Encoder> OutputDialog::sourceEncoder() const
{
    if (isWall())
        return std::nullopt;
    const ControllerState state = m_controller.controllerState();
    const Decoder decoder = liveDecoder(state).value_or(std::get<Decoder>(m_output));
    // An audio source that names no encoder leaves no encoder, even when the video names one.
    const std::optional<QString> &route = namesSomething(decoder.audio) ? decoder.audio : decoder.video;
    if (!namesSomething(route))
        return std::nullopt;
    const Encoder *encoder = state.encoderNamed(*route);
    return encoder ? std::optional<Encoder>(*encoder) : std::nullopt;
}

// A wall that is gone is titled "Unknown" instead of by its opened name, unlike output(), which
// falls back to the opened record. A decoder that is gone keeps the alias it was opened with.
QString OutputDialog::title() const
{
    const ControllerState state = m_controller.controllerState();
    if (isWall()) {
        const std::optional<Wall> wall = liveWall(state);
        const QString shown = wall ? wall->displayName() : QString();
        return QStringLiteral("Video Wall: ") + (shown.isEmpty() ? QStringLiteral("Unknown") : shown);
    }
    return QStringLiteral("Decoder: ") + liveDecoder(state).value_or(std::get<Decoder>(m_output)).alias;
}

// Calls `presets` before returning and does not keep it, so the callable may refer to the caller's
// locals. The presets column and the grid share the width one to two.
QWidget *OutputDialog::makeWallControls(QWidget *parent, const QString &name, const WallPicture &picture,
                                        const std::function<QWidget *(QWidget *controls)> &presets)
{
    auto *controls = new QWidget(parent);
    controls->setObjectName(name);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    if (QWidget *column = presets(controls))
        row->addWidget(column, 1);
    auto *divider = new QFrame(controls);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(8);
    row->addWidget(divider);
    // The grid gets the same list object that handleSelection reads, so both work on one set of
    // targets.
    row->addWidget(new WallTargetGrid(picture, m_targets, controls), 2);
    return controls;
}

QWidget *OutputDialog::makeControls(QWidget *parent)
{
    const ControllerState state = m_controller.controllerState();
    if (!isWall()) {
        auto *controls = new QWidget(parent);
        controls->setObjectName(QStringLiteral("outputControls"));
        auto *column = new QVBoxLayout(controls);
        column->setContentsMargins(0, 0, 0, 0);
        const std::optional<Encoder> encoder = sourceEncoder();
        const Decoder decoder = liveDecoder(state).value_or(std::get<Decoder>(m_output));
        column->addWidget(new EncAudioSourceControls(m_controller, encoder, controls), 1);
        column->addWidget(new UnitIdentifyTools(m_controller, encoder ? std::optional<Unit>(*encoder) : std::nullopt, true, controls),
                          1);
        // The volume controls get a function instead of a record, so each call yields the decoder
        // as it is then. The function captures this model, which must therefore outlive the
        // controls. output() keeps the opened kind, so std::get holds in this branch.
        column->addWidget(new OutputVolumeControls(
                              m_controller, [this] { return std::get<Decoder>(output()); }, controls),
                          1);
        column->addWidget(new UnitIdentifyTools(m_controller, Unit(decoder), false, controls), 1);
        return controls;
    }
    // The layout's decoders by row; a cell naming no decoder is left out.
    const Wall &opened = std::get<Wall>(m_output);
    const Wall wall = liveWall(state).value_or(opened);
    // The picture gets the opened name, under which the wall was also put into the targets, beside
    // the current display name.
    const WallPicture picture
        = wallPictureOf(state, wall, opened.name, wall.displayName(), [](const Decoder &decoder) { return decoder.alias; });
    return makeWallControls(parent, QStringLiteral("outputControls"), picture,
                            [this, &wall](QWidget *controls) { return new WallPresetsColumn(m_controller, wall, controls); });
}

// The index must be in range, as m_inputs.at() requires. Routes and preview settings are read
// afresh, but the encoder is the one remembered at opening.
InputTile OutputDialog::input(int index) const
{
    const Encoder &encoder = m_inputs.at(index);
    const ControllerState state = m_controller.controllerState();
    InputTile tile;
    tile.name = encoder.name();
    if (!isWall()) {
        const Decoder decoder = liveDecoder(state).value_or(std::get<Decoder>(m_output));
        const bool video = takesFrom(decoder.video, encoder);
        const bool audio = takesFrom(decoder.audio, encoder);
        // Video wins when the output takes both from this encoder, because a card has one frame.
        if (video)
            tile.feed = InputTile::Feed::video;
        else if (audio)
            tile.feed = InputTile::Feed::audio;
        // With video and audio both "TX1", that card gets the video badge only. With video "TX1"
        // and audio "TX2", TX1 gets the video badge and TX2 the audio badge. The audio badge thus
        // marks audio that comes from elsewhere than the video.
        tile.videoBadge = namesSomething(decoder.video) && video;
        tile.audioBadge = namesSomething(decoder.audio) && audio && *decoder.audio != decoder.video.value_or(QString());
    }
    // Previews being off outranks demo mode, and demo mode outranks a real stream. The address is
    // part of the key, so a changed address changes the key and the card does not keep the old
    // picture.
    if (!state.previews)
        tile.pictureKey = QStringLiteral("previewOff");
    else if (state.demo)
        tile.pictureKey = QStringLiteral("demo");
    else if (const QString url = encoderVideoUrl(m_controller, encoder); !url.isEmpty())
        tile.pictureKey = QStringLiteral("rtsp_video_") + url;
    else
        tile.pictureKey = QStringLiteral("previewOff");
    return tile;
}

QWidget *OutputDialog::makeInputPicture(int index, QWidget *parent)
{
    const InputTile tile = input(index);
    if (tile.pictureKey == QLatin1String("demo"))
        return new DemoCapture(Qt::transparent, parent);
    // The key carries the address behind an 11-character prefix, which is cut off here. The prefix
    // must stay the same as the one input() writes.
    if (tile.pictureKey.startsWith(QLatin1String("rtsp_video_")))
        return makeStreamPreview(m_engines, tile.pictureKey.mid(int(qstrlen("rtsp_video_"))), tile.pictureKey, parent);
    return new PreviewPlaceholder(PreviewPlaceholder::Kind::previewOff, parent);
}

// Without audio routing there is no menu, so a tap arrives as choice -1 and routes everything.
QStringList OutputDialog::inputChoices() const
{
    if (!m_controller.controllerState().audioRouting)
        return {};
    return {QStringLiteral("Video+Audio"), QStringLiteral("Only Video"), QStringLiteral("Only Audio")};
}

bool OutputDialog::inputChosen(int index, int choice)
{
    // False leaves the dialog open, as nothing was routed.
    if (index < 0 || index >= m_inputs.size())
        return false;
    // The order must match the texts of inputChoices(). Choice 1 gives video and 2 gives audio; 0,
    // -1 and anything from 3 up give all.
    static const RouteMode modes[] = {RouteMode::all, RouteMode::video, RouteMode::audio};
    handleSelection(choice > 0 && choice < 3 ? modes[choice] : modes[0], m_inputs[index]);
    return true;
}

// m_context is a QPointer and turns null once the widget is destroyed, in which case no prompt is
// opened.
void OutputDialog::inputRenameRequested(int index)
{
    if (index < 0 || index >= m_inputs.size() || !m_context)
        return;
    detachShown(m_context, promptRenameUnit(m_context, m_device, true, m_inputs[index]), QStringLiteral("Renaming an encoder"));
}

void OutputDialog::sendToWall(const QString &wall, const Encoder &encoder)
{
    adviseWallSend(m_context, m_controller.setWallSource(wall, encoder), wall, encoder.name());
}

// Derived dialogs can replace this step; inputChosen reports the dialog as done after it returns.
void OutputDialog::handleSelection(RouteMode mode, const Encoder &encoder)
{
    QStringList chosen;
    for (const WallTarget &target : *m_targets)
        chosen << target.name + (target.wholeWall ? QStringLiteral(" (wall)") : QString());
    qInfo().noquote() << QStringLiteral("Input ") + encoder.name() + QStringLiteral(" chosen for ")
                             + chosen.join(QStringLiteral(", "));
    // An empty list means a decoder, or a wall with no target chosen. The latter falls through to
    // the branch below and is sent to as a whole.
    if (!m_targets->isEmpty()) {
        // Works on a copy, so a change to the shared list during the commands can disturb neither
        // the loop nor the size test.
        const WallTargets targets = *m_targets;
        for (const WallTarget &target : targets) {
            // A whole wall standing alone goes through setWallSource, which takes no mode. With
            // the wall and decoder "D1" both listed, the size is 2 and each is routed by name with
            // the mode.
            if (target.wholeWall && targets.size() == 1)
                sendToWall(target.name, encoder);
            else
                m_controller.route(mode, target.name, encoder.name());
        }
        m_device->announce(DeviceChange::selection);
        return;
    }
    if (const Wall *wall = std::get_if<Wall>(&m_output)) {
        sendToWall(wall->name, encoder);
        m_device->announce(DeviceChange::selection);
        return;
    }
    // Read afresh, so the command names the decoder by its present name and not by the one it had
    // at opening.
    const Decoder decoder = std::get<Decoder>(output());
    m_controller.pickSource(mode, decoder.name(), encoder);
    m_device->announce(DeviceChange::selection);
}

QCoro::Task<void> openOutputDialog(QWidget *context, std::shared_ptr<DeviceObject> device, streams::StreamEngineRegistry &engines,
                                   Output output)
{
    // The model takes its own share of the device before the second share is moved on.
    auto model = std::make_shared<OutputDialog>(device, engines, std::move(output), context);
    co_await execOutputDialog(context, std::move(device), std::move(model));
}

// `context` must not be null, as its window is asked for directly. The parameters are taken by
// value so that the coroutine still holds them after it suspends.
QCoro::Task<void> execOutputDialog(QWidget *context, std::shared_ptr<DeviceObject> device,
                                   std::shared_ptr<OutputDialogModel> model)
{
    // Lives in the coroutine's frame, so the hold lasts until the wait below is over.
    auto hold = device->holdPolling();
    // The dialog gets a plain reference to the model, which the `model` parameter keeps alive
    // during the wait.
    auto *dialog = new TxUnitSelectionDialog(*model, context->window());
    // With the dialog as context object, Qt drops the connection when the dialog is destroyed.
    QObject::connect(device.get(), &DeviceObject::changed, dialog, [dialog] { dialog->reload(); });
    co_await execAsync(dialog);
}

} // namespace kelzo::avip
