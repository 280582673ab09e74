#include "ui/layout/editor/property_panel/stream_preview_section.h"

#include "core/layout/editor/stream_url_map.h"
#include "core/layout/model/rtsp_component.h"
#include "core/streams/stream_mpv_options.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/property_panel_help_label.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/editor/property_panel/variable_picker_field.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

std::shared_ptr<RTSPComponent> selectedStreamIn(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<RTSPComponent>(panel.config().selectedComponent);
}

QString streamHelpText()
{
    return QStringLiteral("Plays a network media URL inside the layout (historical component type “rtsp”). Bind a "
                          "variable to switch sources via the Value → URL map, or leave the map as a single URL.\n\n"
                          "Supported: rtsp · rtmp · http(s) · udp · HLS · DASH.\n"
                          "Not available on web or while the layout is in edit mode.");
}

QString streamUrlMapHelpText()
{
    return QStringLiteral(
        "Leave the field blank until you have a real URL — empty means no stream.\n\n"
        "Supported URL schemes:\n"
        "• rtsp(s)://, rtmp(s):// — media player\n"
        "• http(s):// — MJPEG first, then media player; HLS (.m3u8) / DASH (.mpd)\n"
        "• udp:// — MPEG-TS / multicast via media player\n\n"
        "UDP is often just udp://239.x.x.x:port. Add ?localaddr=<fabricNIC> only if the wrong interface is used "
        "(silence / no IGMP join). Optional ffplay-style params (fifo_size, overrun_nonfatal) are for "
        "troubleshooting.\n\n"
        "Map format: key|url per line (or tab-separated). Empty key = single fixed URL. Credentials may be embedded "
        "in the URL.\n\n"
        "Examples (copy into the field when ready):\n"
        "rtsp://192.168.1.50:554/stream1\n"
        "0|rtsp://192.168.1.51:554/stream1\n"
        "1|udp://239.255.42.42:5004\n\n"
        "In Auto stream tuning, RTSP uses TCP (more reliable on tablets). To use UDP instead, set Custom options: "
        "rtsp_transport=udp.\n\n"
        "Preview is not available on web.");
}

QString streamTuningHelpText()
{
    return QStringLiteral(
        "How the live preview plays on this control.\n\n"
        "• Auto — recommended defaults for each stream type (RTSP over TCP, UDP multicast allowed). Fine when you "
        "mix RTSP and UDP sources.\n"
        "• Low latency / Light decode / Quality — ready-made choices.\n"
        "• Custom — your own options; changing a preset’s text becomes Custom.\n\n"
        "Advanced (Custom) syntax:\n"
        "• One option per line or space-separated (e.g. cache=no)\n"
        "• Flags without = mean on (untimed → untimed=yes)\n"
        "• no-cache turns caching off\n"
        "• Quoted values are allowed (title=\"Lobby cam\")\n"
        "• demuxer-readahead-secs=<seconds> limits how much video to buffer\n"
        "• For RTSP over UDP instead of TCP: rtsp_transport=udp\n"
        "• hwdec=no forces software decoding\n"
        "• Options the player does not understand are ignored\n\n"
        "These settings apply to the built-in player. Simple HTTP camera JPEGs may ignore them until the player "
        "takes over.");
}

QString autoModeDescription()
{
    return QStringLiteral("Uses sensible defaults for each stream type — including when you switch between RTSP and "
                          "UDP on the same control.");
}

// The stored URLs the player refuses to open, shown under the map.
QString streamUrlWarningText(const StreamUrlMap &map)
{
    const QStringList refused = nonStreamUrls(map);
    if (refused.isEmpty())
        return QString();
    return QStringLiteral("Not played (no network stream URL): ") + refused.join(QStringLiteral(", "));
}

// The option names the player ignores, shown under the option lines.
QString streamOptionsWarningText(const QString &options)
{
    const streams::StreamEngineOptionsMapping mapped =
        streams::streamVideoOptionsFromMpvText(options, streams::StreamPreviewProtocol::other);
    QStringList names;
    for (const QString &entry : mapped.unsupported) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return QString();
    return QStringLiteral("Ignored by the player: ") + names.join(QStringLiteral(", "));
}

QLabel *streamWarningLine(const QString &name)
{
    QLabel *line = sectionNote(QString(), name, colorScheme().error);
    line->setWordWrap(true);
    return line;
}

void showStreamWarning(QLabel *line, const QString &text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

std::optional<double> streamNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

const QList<QPair<QString, ImageFit>> &streamFitItems()
{
    static const QList<QPair<QString, ImageFit>> items{
        {QStringLiteral("Cover"), ImageFit::cover},          {QStringLiteral("Contain"), ImageFit::contain},
        {QStringLiteral("Fill (stretch)"), ImageFit::fill},  {QStringLiteral("Fit width"), ImageFit::fitWidth},
        {QStringLiteral("Fit height"), ImageFit::fitHeight}, {QStringLiteral("Scale down"), ImageFit::scaleDown},
        {QStringLiteral("None"), ImageFit::none}};
    return items;
}

void addStreamModeControls(PropertyPanel &panel, QVBoxLayout *column, const RTSPComponent &stream)
{
    QPointer<PropertyPanel> self(&panel);
    const streams::StreamMpvModeId mode = streams::detectStreamMpvMode(stream.mpvOptions);
    // Refilled by the panel's safe refresh only, so that typed lines stay.
    QPlainTextEdit *options = panel.ensureTextField(QStringLiteral("rtsp_mpvOptions"), stream.mpvOptions);

    auto *selector = new QComboBox;
    selector->setObjectName(QStringLiteral("rtsp_mpv_mode_") + stream.id + u'_' + streams::streamMpvModeIdText(mode));
    selector->setProperty("streamModeSelector", true);
    selector->addItem(QStringLiteral("Auto"), streams::streamMpvModeIdText(streams::StreamMpvModeId::auto_));
    for (const streams::StreamMpvPreset &preset : streams::streamMpvPresets())
        selector->addItem(preset.label, preset.id);
    if (mode == streams::StreamMpvModeId::custom)
        selector->addItem(QStringLiteral("Custom"), streams::streamMpvModeIdText(streams::StreamMpvModeId::custom));
    selector->setCurrentIndex(std::max(selector->findData(streams::streamMpvModeIdText(mode)), 0));
    column->addWidget(labelledField(QStringLiteral("Mode"), selector));
    panel.place(selector);
    QObject::connect(selector, &QComboBox::activated, selector, [self, selector](int index) {
        const std::optional<streams::StreamMpvModeId> id =
            streams::streamMpvModeIdFromString(selector->itemData(index).toString());
        if (!self || !id || *id == streams::StreamMpvModeId::custom)
            return;
        const QString lines = streams::optionsForStreamMpvMode(*id).value_or(QString());
        if (QPlainTextEdit *field = self->textField(QStringLiteral("rtsp_mpvOptions")))
            rewriteFieldText(field, lines);
        RTSPComponent::Changes changes;
        changes.mpvOptions = lines;
        self->updateRtsp(changes);
    });

    if (mode == streams::StreamMpvModeId::auto_) {
        column->addWidget(sectionNote(autoModeDescription(), QStringLiteral("streamModeDescription")));
        options->hide();
        return;
    }
    if (const auto preset = streams::streamMpvPresetForMode(mode))
        column->addWidget(sectionNote(preset->description, QStringLiteral("streamModeDescription")));
    QFont small = options->font();
    small.setPixelSize(12);
    options->setFont(small);
    fitToLines(options, 1, 4);
    options->show();
    column->addWidget(wrappedLabelledField(
        mode == streams::StreamMpvModeId::custom ? QStringLiteral("Custom options") : QStringLiteral("Options"), options));
    panel.place(options);
    QLabel *warning = streamWarningLine(QStringLiteral("streamOptionsWarning"));
    showStreamWarning(warning, streamOptionsWarningText(stream.mpvOptions));
    column->addWidget(warning);
    const QPointer<QLabel> shownWarning(warning);
    onEachTextChange(options, "streamOptionsEdits", &panel, [self, options] {
        const auto shown = self ? selectedStreamIn(*self) : nullptr;
        // A refill from the model is no edit.
        if (!shown || shown->mpvOptions == options->toPlainText())
            return;
        // Stored as typed: layouts rely on the text staying what they wrote.
        RTSPComponent::Changes changes;
        changes.mpvOptions = options->toPlainText();
        self->updateRtsp(changes);
    });
    QObject::connect(options, &QPlainTextEdit::textChanged, warning, [shownWarning, options] {
        if (shownWarning)
            showStreamWarning(shownWarning, streamOptionsWarningText(options->toPlainText()));
    });
}

} // namespace

QWidget *StreamPreviewSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<RTSPComponent> stream = selectedStreamIn(panel);
    if (!stream)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QString(), column, QStringLiteral("streamPreviewCard"));
    column->addWidget(new PropertyPanelHelpLabel(QStringLiteral("Stream preview"), QStringLiteral("Stream preview"),
                                                 streamHelpText()));

    if (stream->variableId) {
        QLineEdit *current = panel.ensureLineField(QStringLiteral("rtsp_currentValue"), QString());
        onEachEdit(current, "streamCurrentValueEdits", &panel, [self](const QString &typed) {
            const auto shown = self ? selectedStreamIn(*self) : nullptr;
            if (!shown || !shown->variableId)
                return;
            if (const std::shared_ptr<LayoutVariable> variable = self->firstVariableById(*shown->variableId))
                variable->setValue(Json(typed.toStdString()));
        });
        column->addWidget(labelledField(QStringLiteral("Current value"), current));
        panel.place(current);
    }

    SectionVariablePicker picker;
    picker.name = QStringLiteral("streamVariablePicker");
    picker.labelText = QStringLiteral("Variable (lookup key)");
    picker.current = stream->variableId;
    picker.onChosen = [self](const std::optional<QString> &id) {
        if (!self)
            return;
        RTSPComponent::Changes changes;
        changes.variableId = id;
        changes.setVariableId = true;
        self->updateRtsp(changes);
    };
    column->addWidget(sectionVariablePicker(panel, picker));

    column->addWidget(new PropertyPanelHelpLabel(QStringLiteral("Value → URL map"), QStringLiteral("Stream URLs"),
                                                 streamUrlMapHelpText()));
    QPlainTextEdit *urls =
        panel.ensureTextField(QStringLiteral("rtsp_streamUrlByValue"), formatStreamUrlMap(stream->streamUrlByValue));
    fitToLines(urls, 1, 5);
    column->addWidget(urls);
    panel.place(urls);
    QLabel *urlWarning = streamWarningLine(QStringLiteral("streamUrlWarning"));
    showStreamWarning(urlWarning, streamUrlWarningText(stream->streamUrlByValue));
    column->addWidget(urlWarning);
    const QPointer<QLabel> shownUrlWarning(urlWarning);
    onEachTextChange(urls, "streamUrlMapEdits", &panel, [self, urls] {
        const auto shown = self ? selectedStreamIn(*self) : nullptr;
        const StreamUrlMap typed = parseStreamUrlLines(urls->toPlainText());
        if (!shown || shown->streamUrlByValue == typed)
            return;
        RTSPComponent::Changes changes;
        changes.streamUrlByValue = typed;
        self->updateRtsp(changes);
    });
    QObject::connect(urls, &QPlainTextEdit::textChanged, urlWarning, [shownUrlWarning, urls] {
        if (shownUrlWarning)
            showStreamWarning(shownUrlWarning, streamUrlWarningText(parseStreamUrlLines(urls->toPlainText())));
    });

    column->addWidget(new PropertyPanelHelpLabel(QStringLiteral("Stream tuning"), QStringLiteral("Stream tuning"),
                                                 streamTuningHelpText()));
    addStreamModeControls(panel, column, *stream);

    auto *frame = new QLabel(QStringLiteral("Frame"));
    setTextRole(frame, TextRole::strong);
    column->addWidget(frame);
    column->addWidget(sectionNote(QStringLiteral("Aspect lock is the link icon between Width and Height")));
    if (stream->sourceWidth && stream->sourceHeight && *stream->sourceWidth > 0 && *stream->sourceHeight > 0)
        column->addWidget(sectionNote(QStringLiteral("Source: ") + ImageSizing::sizeText(*stream->sourceWidth)
                                          + QStringLiteral("×") + ImageSizing::sizeText(*stream->sourceHeight),
                                      QStringLiteral("streamSourceSize")));
    QLineEdit *ratio = panel.ensureLineField(QStringLiteral("rtsp_aspectRatio"),
                                             stream->aspectRatio ? ImageSizing::ratioText(*stream->aspectRatio) : QString());
    onEachEdit(ratio, "streamAspectEdits", &panel, [self](const QString &typed) {
        const auto shown = self ? selectedStreamIn(*self) : nullptr;
        if (!shown)
            return;
        RTSPComponent::Changes changes;
        if (typed.trimmed().isEmpty()) {
            changes.clearAspectRatio = true;
            self->updateRtsp(changes);
            return;
        }
        const std::optional<double> value = streamNumber(typed);
        if (!value || !(*value > 0))
            return;
        const double height = shown->width / *value;
        changes.aspectRatio = *value;
        changes.lockAspectRatio = true;
        changes.height = height;
        self->updateRtsp(changes);
        if (QLineEdit *heightField = self->lineField(QStringLiteral("height")))
            heightField->setText(ImageSizing::sizeText(height));
    });
    column->addWidget(labelledField(QStringLiteral("Aspect ratio (width ÷ height)"), ratio));
    panel.place(ratio);

    auto *fitHeading = new QLabel(QStringLiteral("Fit"));
    setTextRole(fitHeading, TextRole::strong);
    column->addWidget(fitHeading);
    auto *fit = new QComboBox;
    fit->setObjectName(QStringLiteral("streamFitPicker"));
    for (const auto &[label, value] : streamFitItems())
        fit->addItem(label, int(value));
    fit->setCurrentIndex(std::max(fit->findData(int(stream->fit)), 0));
    column->addWidget(labelledField(QStringLiteral("Object fit"), fit));
    panel.place(fit);
    QObject::connect(fit, &QComboBox::activated, fit, [self, fit](int index) {
        if (!self)
            return;
        RTSPComponent::Changes changes;
        changes.fit = ImageFit(fit->itemData(index).toInt());
        self->updateRtsp(changes);
    });

    auto *lock = new ToggleSwitch(QStringLiteral("Lock on canvas"));
    lock->setObjectName(QStringLiteral("streamLockOnCanvas"));
    lock->setChecked(stream->locked);
    column->addWidget(lock);
    column->addWidget(sectionNote(stream->locked ? QStringLiteral("Drag pans the canvas. Tap to select, tap again to "
                                                                  "deselect. Unlock (or the canvas chip) to move.")
                                                 : QStringLiteral("When on, drag pans through this stream instead of "
                                                                  "moving it."),
                                  QStringLiteral("streamLockNote")));
    panel.place(lock);
    QObject::connect(lock, &QCheckBox::clicked, lock, [self](bool on) {
        if (!self)
            return;
        RTSPComponent::Changes changes;
        changes.locked = on;
        self->updateRtsp(changes);
    });
    return card;
}

} // namespace kelzo::layout
