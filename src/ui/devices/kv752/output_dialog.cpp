#include "ui/devices/kv752/output_dialog.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_units.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"
#include "ui/devices/kinds/avip_controller/tx_unit_selection_dialog.h"
#include "ui/devices/kv752/output_controls.h"
#include "ui/devices/kv752/rename_prompt.h"
#include "ui/devices/kv752/routing_lookups.h"
#include "ui/devices/kv752/unit_previews.h"
#include "ui/devices/kv752/wall_presets.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelzo::kv752 {

namespace {

bool inputHiddenByFilter(const Json &entry)
{
    return entry.contains("show") && entry["show"].is_boolean() && !entry["show"].get<bool>();
}

QString shownUnitName(const Json &unit, const char *first, const char *second)
{
    const QString name = textAt(unit, first);
    return name.isEmpty() ? textAt(unit, second) : name;
}

// The record's value for `key` equals the encoder's alias.
bool outputTakesFrom(const Json &output, const char *key, const Json &unit)
{
    return output.contains(key) && unit.contains("aliasName") && textAt(output, key) == textAt(unit, "aliasName");
}

} // namespace

OutputDialog::OutputDialog(std::shared_ptr<Device> device, streams::StreamEngineRegistry &engines, Json output,
                           QWidget *context)
    : m_device(std::move(device)), m_engines(engines), m_output(std::move(output)), m_context(context)
{
    for (const Json &input : portList(m_device->ports, "inputs"))
        if (input.is_object() && !inputHiddenByFilter(input))
            m_inputs.push_back(input);
    if (isWall()) {
        *m_targets = {avip::WallTarget{textAt(m_output, "videoWallName"), true}};
        m_wallCopy = wallMap();
    }
}

bool OutputDialog::isWall() const
{
    return isPresentName(m_output.value("videoWallName", Json()));
}

Json *OutputDialog::liveOutput() const
{
    if (isWall()) {
        for (Json &wall : m_device->ports["videoWalls"])
            if (wall.is_object() && wall.value("videoWallName", Json()) == m_output["videoWallName"])
                return &wall;
        return nullptr;
    }
    Json &outputs = m_device->ports["outputs"];
    if (!outputs.is_array())
        return nullptr;
    const bool byTrueName = isSetText(m_output, "trueName");
    for (Json &decoder : outputs)
        if (decoder.is_object()
            && (byTrueName ? textAt(decoder, "trueName") == textAt(m_output, "trueName")
                           : textAt(decoder, "aliasName") == textAt(m_output, "aliasName")))
            return &decoder;
    return nullptr;
}

Json &OutputDialog::output()
{
    Json *live = liveOutput();
    return live ? *live : m_output;
}

Json OutputDialog::wallMap() const
{
    const Json name = m_output.value("videoWallName", Json());
    return findPortMap(portList(m_device->ports, "videoWalls"),
                       [&](const Json &wall) { return wall.contains("videoWallName") && wall["videoWallName"] == name; });
}

Json OutputDialog::sourceEncoder()
{
    const Json &record = output();
    const Json inputs = portList(m_device->ports, "inputs");
    const auto source = [&](const char *key) {
        const Json name = record.value(key, Json());
        return findPortMap(inputs, [&](const Json &unit) { return unitMatchesName(unit, name); });
    };
    // An audio source that names no encoder leaves no encoder, even when the video names one.
    if (isPresentName(record.value("inputAudio", Json())))
        return source("inputAudio");
    if (isPresentName(record.value("inputVideo", Json())))
        return source("inputVideo");
    return Json::object();
}

QString OutputDialog::title() const
{
    if (isWall()) {
        const QString shown = videoWallDisplayName(wallMap().value("videoWallName", Json()));
        return QStringLiteral("Video Wall: ") + (shown.isEmpty() ? QStringLiteral("Unknown") : shown);
    }
    const Json *live = liveOutput();
    return QStringLiteral("Decoder: ") + textAt(live ? *live : m_output, "aliasName");
}

QWidget *OutputDialog::makeControls(QWidget *parent)
{
    auto *controls = new QWidget(parent);
    controls->setObjectName(QStringLiteral("outputControls"));
    if (!isWall()) {
        auto *column = new QVBoxLayout(controls);
        column->setContentsMargins(0, 0, 0, 0);
        const Json encoder = sourceEncoder();
        column->addWidget(new EncAudioSourceControls(*m_device, encoder, controls), 1);
        column->addWidget(new UnitIdentifyTools(*m_device, encoder, true, controls), 1);
        column->addWidget(new OutputVolumeControls(*m_device, [this]() -> Json & { return output(); }, controls), 1);
        column->addWidget(new UnitIdentifyTools(*m_device, output(), false, controls), 1);
        return controls;
    }
    // The layout's decoders by row; a cell naming no decoder is left out.
    Json layout = m_wallCopy.contains("rx") ? m_wallCopy["rx"] : m_output.value("rx", Json());
    if (!layout.is_array())
        layout = Json::array();
    avip::WallPicture picture;
    picture.wallName = textAt(m_output, "videoWallName");
    picture.displayName = videoWallDisplayName(m_wallCopy.value("videoWallName", Json()));
    picture.sketchRows = int(layout.size());
    picture.sketchColumns = !layout.empty() && layout[0].is_array() ? int(layout[0].size()) : 1;
    const Json outputs = portList(m_device->ports, "outputs");
    for (const Json &row : layout) {
        QStringList names;
        if (row.is_array())
            for (const Json &cell : row) {
                const QString text = textOf(cell);
                for (const Json &decoder : outputs)
                    if (decoder.is_object() && (textAt(decoder, "aliasName") == text || textAt(decoder, "trueName") == text)) {
                        names << textAt(decoder, "aliasName");
                        break;
                    }
            }
        picture.decoders << names;
    }
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new WallPresetsColumn(*m_device, m_wallCopy, controls), 1);
    auto *divider = new QFrame(controls);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(8);
    row->addWidget(divider);
    row->addWidget(new avip::WallTargetGrid(picture, m_targets, controls), 2);
    return controls;
}

avip::InputTile OutputDialog::input(int index) const
{
    const Json &unit = m_inputs.at(size_t(index));
    const Json *live = liveOutput();
    const Json &record = live ? *live : m_output;
    avip::InputTile tile;
    tile.name = shownUnitName(unit, "aliasName", "trueName");
    if (outputTakesFrom(record, "inputVideo", unit))
        tile.feed = avip::InputTile::Feed::video;
    else if (outputTakesFrom(record, "inputAudio", unit))
        tile.feed = avip::InputTile::Feed::audio;
    tile.videoBadge = isSetText(record, "inputVideo") && outputTakesFrom(record, "inputVideo", unit);
    tile.audioBadge = isSetText(record, "inputAudio") && outputTakesFrom(record, "inputAudio", unit)
                      && textAt(record, "inputAudio") != textAt(record, "inputVideo");
    if (!showLivePreviews(*m_device))
        tile.pictureKey = QStringLiteral("previewOff");
    else if (m_device->item.isDemo())
        tile.pictureKey = QStringLiteral("demo");
    else if (const QString url = videoPreviewUrl(unit, m_device->ports); !url.isEmpty())
        tile.pictureKey = QStringLiteral("rtsp_video_") + url;
    else
        tile.pictureKey = QStringLiteral("previewOff");
    return tile;
}

QWidget *OutputDialog::makeInputPicture(int index, QWidget *parent)
{
    const avip::InputTile tile = input(index);
    if (tile.pictureKey == QLatin1String("demo"))
        return new DemoCapture(Qt::transparent, parent);
    if (tile.pictureKey.startsWith(QLatin1String("rtsp_video_")))
        return makeStreamPreview(m_engines, tile.pictureKey.mid(int(qstrlen("rtsp_video_"))), tile.pictureKey, parent);
    return new avip::PreviewPlaceholder(avip::PreviewPlaceholder::Kind::previewOff, parent);
}

QStringList OutputDialog::inputChoices() const
{
    if (!pageOptionOn(m_device->settings, "audioRouting"))
        return {};
    return {QStringLiteral("Video+Audio"), QStringLiteral("Only Video"), QStringLiteral("Only Audio")};
}

bool OutputDialog::inputChosen(int index, int choice)
{
    if (index < 0 || size_t(index) >= m_inputs.size())
        return false;
    static const char *const modes[] = {"matrix", "video", "audio"};
    handleSelection(QString::fromLatin1(choice > 0 && choice < 3 ? modes[choice] : modes[0]), m_inputs[size_t(index)]);
    return true;
}

void OutputDialog::inputRenameRequested(int index)
{
    if (index < 0 || size_t(index) >= m_inputs.size() || !m_context)
        return;
    detachShown(m_context, promptRenameUnit(m_context, QPointer<Device>(m_device.get()), true, m_inputs[size_t(index)]),
                QStringLiteral("Renaming an encoder"));
}

void OutputDialog::handleSelection(const QString &mode, const Json &unit)
{
    const QString encoder = shownUnitName(unit, "aliasName", "trueName");
    QStringList chosen;
    for (const avip::WallTarget &target : *m_targets)
        chosen << target.name + (target.wholeWall ? QStringLiteral(" (wall)") : QString());
    qInfo().noquote() << QStringLiteral("KV752: input ") + textAt(unit, "aliasName") + QStringLiteral(" chosen for ")
                             + chosen.join(QStringLiteral(", "));
    const auto setWallSource = [&](WallSend sent) {
        // The wall shows the new source only when the controller was told it.
        if (sent == WallSend::sent && isSetText(output(), "videoWallName"))
            output()["tx"] = unit.value("aliasName", Json());
    };
    if (!m_targets->isEmpty()) {
        const avip::WallTargets targets = *m_targets;
        for (const avip::WallTarget &target : targets) {
            if (target.wholeWall && targets.size() == 1) {
                const Json wall = findWallByName(target.name);
                const QString handle = isSetText(wall, "wallHandle") ? textAt(wall, "wallHandle") : target.name;
                setWallSource(sendWallSource(unit, wall, handle));
            } else {
                m_device->routeImmediate(mode, target.name, encoder);
            }
        }
        m_device->bumpRefresh();
        return;
    }
    if (isSetText(output(), "videoWallName")) {
        const Json wall = output();
        const QString handle = isSetText(wall, "wallHandle") ? textAt(wall, "wallHandle") : textAt(wall, "videoWallName");
        setWallSource(sendWallSource(unit, wall, handle));
        m_device->bumpRefresh();
        return;
    }
    Json &record = output();
    if (mode == QLatin1String("audio")) {
        record["inputAudio"] = unit.value("aliasName", Json());
    } else {
        record["txName"] = unit.value("trueName", Json());
        record["inputMatrix"] = unit.value("aliasName", Json());
        record["inputVideo"] = unit.value("aliasName", Json());
        if (mode == QLatin1String("matrix"))
            record["inputAudio"] = unit.value("aliasName", Json());
    }
    qInfo().noquote() << QStringLiteral("KV752: video wall reset skipped for ") + textAt(record, "ip");
    const QString decoder = shownUnitName(record, "aliasName", "trueName");
    m_device->routeImmediate(mode, decoder, encoder);
    m_device->bumpRefresh();
}

OutputDialog::WallSend OutputDialog::sendWallSource(const Json &unit, const Json &wall, const QString &fallbackHandle)
{
    const std::optional<QString> encId = resolveUnitId(unit, true);
    if (!encId) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve ENC id for wall source ") + QString::fromStdString(unit.dump());
        adviseEncoderWithoutNumber(m_context, shownUnitName(unit, "aliasName", "trueName"));
        return WallSend::noEncoder;
    }
    const std::optional<QString> handle = wallNumber(isSetText(wall, "wallHandle") ? textAt(wall, "wallHandle") : fallbackHandle);
    const std::optional<QString> preset = wallNumber(isSetText(wall, "preset") ? textAt(wall, "preset") : QStringLiteral("01"));
    const std::optional<QString> window = wallNumber(isSetText(wall, "window") ? textAt(wall, "window") : QStringLiteral("01"));
    if (!handle || !preset || !window) {
        adviseWallWithoutNumber(m_context, isSetText(wall, "videoWallName") ? textAt(wall, "videoWallName") : fallbackHandle);
        return WallSend::noNumber;
    }
    for (const QString &command : {buildWallSource(*encId, *preset, *handle, *window), buildApplyWall(*preset, *handle)}) {
        qInfo().noquote() << QStringLiteral("KV752: ") + command;
        m_device->writeCommand(command);
    }
    return WallSend::sent;
}

Json OutputDialog::findWallByName(const QString &name) const
{
    return findPortMap(portList(m_device->ports, "videoWalls"), [&](const Json &wall) {
        for (const char *key : {"videoWallName", "name", "wallHandle"})
            if (wall.contains(key) && textAt(wall, key) == name)
                return true;
        return false;
    });
}

QCoro::Task<void> openOutputDialog(QWidget *context, std::shared_ptr<Device> device, streams::StreamEngineRegistry &engines,
                                   Json output)
{
    auto hold = device->holdPolling();
    auto model = std::make_shared<OutputDialog>(device, engines, std::move(output), context);
    auto *dialog = new avip::TxUnitSelectionDialog(*model, context->window());
    QObject::connect(device.get(), &DeviceObject::refreshChanged, dialog, [dialog] { dialog->reload(); });
    co_await execAsync(dialog);
}

} // namespace kelzo::kv752
