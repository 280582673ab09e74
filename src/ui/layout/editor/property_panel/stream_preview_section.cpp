/*
 * Builds the property panel's card for one stream preview and wires its controls back to the
 * selected component. The component fills the widgets once, at build time. Handlers that run later
 * hold the panel through a QPointer, and those that need the present state look the selected
 * component up again. An edit is packed into an RTSPComponent::Changes that names just the touched
 * fields and goes to updateRtsp; the current value is different and is written to the bound
 * variable itself. The playback mode and the warnings are not stored but worked out from the
 * option text and the URL map.
 */
#include "ui/layout/editor/property_panel/stream_preview_section.h"

#include "core/layout/editor/stream_url_map.h"
#include "core/layout/model/rtsp_component.h"
#include "core/streams/stream_mpv_options.h"
#include "ui/base/theme.h"
#include "core/layout/model/layout_json.h"
#include "ui/layout/editor/property_panel/action_items_editor.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/framing_controls.h"
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/property_panel_help_label.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/number_field.h"
#include "ui/layout/shared/stream_size_notes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// Null both when nothing is selected and when the selection is another kind of component, because
// the dynamic cast turns either case into null. The returned shared_ptr keeps the component alive
// while a caller works on it, even if an edit replaces the selection meanwhile.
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
    // Empty text is the agreed sign for "nothing to warn about": showStreamWarning hides the line
    // when it gets it.
    if (refused.isEmpty())
        return QString();
    return QStringLiteral("Not played (no network stream URL): ") + refused.join(QStringLiteral(", "));
}

// The option names the player ignores, shown under custom option lines (a
// preset's own lines hide nothing).
QString streamOptionsWarningText(const QString &options)
{
    if (streams::detectStreamMpvMode(options) != streams::StreamMpvModeId::custom)
        return QString();
    // The lines belong to the component and not to one URL, and a map can mix protocols, so the
    // text is judged with the neutral protocol value.
    const streams::StreamEngineOptionsMapping mapped =
        streams::streamVideoOptionsFromMpvText(options, streams::StreamPreviewProtocol::other);
    QStringList names;
    // An entry is cut at its first equals sign and each name is listed once: "foo=1" and "foo=2"
    // together give a single "foo". An entry without an equals sign is its own name, since
    // section() returns the whole text when the separator is absent.
    for (const QString &entry : mapped.unsupported) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return QString();
    return QStringLiteral("Ignored by the player: ") + names.join(QStringLiteral(", "));
}

// The label starts with empty text, so callers follow this with showStreamWarning, which sets both
// the words and the visibility. Wrapping is on because the joined list of URLs or names can grow
// long.
QLabel *streamWarningLine(const QString &name)
{
    QLabel *line = sectionNote(QString(), name, colorScheme().error);
    line->setWordWrap(true);
    return line;
}

// Text and visibility are set together so that no blank line stays in the card once the last
// problem has been typed away.
void showStreamWarning(QLabel *line, const QString &text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

QString sourceMenuHelpText()
{
    return QStringLiteral("Click the preview to open a menu of stream sources (or run a single item immediately if there "
                          "is only one).\n\n"
                          "Each menu item sets this preview’s variable to a Value → URL map key, which switches the "
                          "stream. This is a picker, not a cycle-through-sources control.\n\n"
                          "Fastest path: bind a variable, fill the URL map, then “Build source menu from URL map”.");
}

// The boundary keys go into a copy of the style the card was built from;
// the other keys stay as they were.
std::function<void(const Json &)> streamStyleUpdate(PropertyPanel &panel, const RTSPComponent &stream)
{
    QPointer<PropertyPanel> self(&panel);
    // A style that is missing or not an object is replaced by an empty object, because setting
    // values by a string key below works on an object but fails on an array or a number.
    const Json built = stream.style && stream.style->is_object() ? *stream.style : Json::object();
    return [self, built](const Json &changedKeys) {
        if (!self)
            return;
        Json style = built;
        // Keys are overwritten one by one, so a style {"x":1,"rtspBoundaryWidth":2} with the
        // change {"rtspBoundaryWidth":4} goes out as {"x":1,"rtspBoundaryWidth":4}. The whole
        // style is sent, not the changed keys alone.
        for (auto it = changedKeys.begin(); it != changedKeys.end(); ++it)
            style[it.key()] = it.value();
        RTSPComponent::Changes changes;
        changes.style = std::optional<Json>(style);
        self->updateRtsp(changes);
    };
}

// The boundary counts as shown unless the style holds a real boolean false. A missing key, a null,
// the number 0 or the text "false" all leave it on.
bool boundaryShown(const RTSPComponent &stream)
{
    // This test has to come before the lookup, since value() throws on JSON that is not an object.
    if (!stream.style || !stream.style->is_object())
        return true;
    // value() returns a temporary here; binding it to a const reference keeps it alive to the end
    // of the function.
    const Json &shown = stream.style->value("rtspShowBoundary", Json());
    return !(shown.is_boolean() && !shown.get<bool>());
}

// Menu items come about in two ways: the button generates them from the URL map and the bound
// variable, and the item editor below it lets them be added or changed by hand. Both store their
// result as the component's tapActions.
void addStreamSourceMenu(PropertyPanel &panel, QVBoxLayout *column, const RTSPComponent &stream)
{
    QPointer<PropertyPanel> self(&panel);
    column->addWidget(new PropertyPanelHelpLabel(QStringLiteral("Source menu (click)"), QStringLiteral("Source menu"),
                                                 sourceMenuHelpText()));
    // A stored text that matches neither entry makes findData return -1, and at index -1 a combo
    // box shows its placeholder.
    auto *where = new QComboBox;
    where->setObjectName(QStringLiteral("streamTapTrigger"));
    where->addItem(QStringLiteral("Full video area"), QStringLiteral("fullArea"));
    where->addItem(QStringLiteral("Corner button only"), QStringLiteral("corner"));
    // Another stored text shows as itself until an entry replaces it.
    where->setPlaceholderText(stream.tapTrigger);
    where->setCurrentIndex(where->findData(stream.tapTrigger));
    column->addWidget(labelledField(QStringLiteral("Where to click"), where));
    panel.place(where);
    // activated is sent for a choice by the user and not for setCurrentIndex, so selecting an
    // entry from code sends no edit.
    QObject::connect(where, &QComboBox::activated, where, [self, where](int index) {
        if (!self)
            return;
        RTSPComponent::Changes changes;
        changes.tapTrigger = where->itemData(index).toString();
        self->updateRtsp(changes);
    });

    const QStringList keys = streamSourceKeys(stream.streamUrlByValue);
    const QString variableId = stream.variableId.value_or(QString());
    QPushButton *build = wrappingButton(materialIcon(QStringLiteral("playlist_add"), colorScheme().primary, 18),
                                        QStringLiteral("Build source menu from URL map"),
                                        QStringLiteral("buildSourceMenu"));
    // Generated items set the bound variable to a key of the map, so without a variable or without
    // keys there is nothing to build. The hint below appears in just that case.
    build->setEnabled(!variableId.isEmpty() && !keys.isEmpty());
    column->addWidget(build);
    panel.place(build);
    if (!build->isEnabled())
        column->addWidget(sectionNote(QStringLiteral("Needs a bound variable and at least one keyed URL (e.g. "
                                                     "hdmi1|rtsp://…)."),
                                      QStringLiteral("buildSourceMenuHint")));
    // The variable and the map are read from the component selected at the time of the click and
    // not from the values captured at build time. The enabled state dates from the build, so the
    // variable is tested again before it is dereferenced.
    QObject::connect(build, &QPushButton::clicked, build, [self] {
        const auto shown = self ? selectedStreamIn(*self) : nullptr;
        if (!shown || !shown->variableId || shown->variableId->isEmpty())
            return;
        RTSPComponent::Changes changes;
        changes.tapActions = withStreamSourceItems(shown->tapActions, shown->streamUrlByValue, *shown->variableId);
        self->updateRtsp(changes);
    });

    ActionItemsEditor::Options options;
    options.addButtonLabel = QStringLiteral("Add menu item");
    options.preferredVariableId = stream.variableId;
    options.variableOnlyTypeLabel = QStringLiteral("Switch source");
    // The map's keys are offered as the values an item can set, which ties the menu to the entries
    // of the URL map.
    options.variableValueChoices = keys;
    options.variableValueFieldLabel = QStringLiteral("Source key");
    column->addWidget(ActionItemsEditor::build(
        panel, stream.tapActions,
        [self](const QList<LayoutActionItem> &items) {
            if (!self)
                return;
            RTSPComponent::Changes changes;
            changes.tapActions = items;
            self->updateRtsp(changes);
        },
        options));
}

// The checkbox, the colour row and the width field share one updateStyle and each passes only its
// own key, so changing one does not need to know the others. Colour and width are shown through
// rtspBoundaryFromStyle, while the checkbox follows boundaryShown.
void addStreamBoundary(PropertyPanel &panel, QVBoxLayout *column, const RTSPComponent &stream)
{
    const std::function<void(const Json &)> updateStyle = streamStyleUpdate(panel, stream);
    auto *heading = new QLabel(QStringLiteral("Boundary"));
    setTextRole(heading, TextRole::strong);
    column->addWidget(heading);
    auto *show = new QCheckBox(QStringLiteral("Show boundary"));
    show->setObjectName(QStringLiteral("streamShowBoundary"));
    show->setChecked(boundaryShown(stream));
    column->addWidget(show);
    panel.place(show);
    // clicked is sent for user clicks and not for setChecked, so ticking the box from code writes
    // nothing to the style.
    QObject::connect(show, &QCheckBox::clicked, show, [updateStyle](bool on) {
        updateStyle(Json{{"rtspShowBoundary", on}});
    });

    // The colour is stored as one unsigned number in the order alpha, red, green, blue: opaque red
    // is 0xFFFF0000, or 4294901760. The 64-bit unsigned type keeps such values from turning
    // negative in the JSON.
    QWidget *color = panel.buildColorRow(
        QStringLiteral("Border color"), rtspBoundaryFromStyle(stream.style).color,
        [updateStyle](const QColor &picked) { updateStyle(Json{{"rtspBoundaryColor", quint64(picked.rgba())}}); },
        nullptr);
    color->setObjectName(QStringLiteral("streamBoundaryColorRow"));
    column->addWidget(color);
    QLineEdit *width = panel.ensureLineField(QStringLiteral("rtsp_borderWidth"),
                                             shownNumber(rtspBoundaryFromStyle(stream.style).width, 1));
    width->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    onEachEdit(width, "streamBorderWidthEdits", &panel, [updateStyle, width](const QString &) {
        // Text that yields no number leaves the optional empty and the style untouched, so a
        // half-typed entry does no harm to the stored width. A number is limited to 0 to 12 before
        // it is stored: 3.5 stays 3.5, and 20 becomes 12.
        const std::optional<double> value = readNumberField(width, NumberRule::nonNegative);
        if (value)
            updateStyle(Json{{"rtspBoundaryWidth", std::clamp(*value, 0.0, 12.0)}});
    });
    column->addWidget(labelledField(QStringLiteral("Border width"), width));
    panel.place(width);
}

// The mode is no field of its own: it is detected from the option text, and choosing a mode means
// writing that mode's lines into mpvOptions. Custom is therefore reached by editing the lines, not
// by picking it from the list.
void addStreamModeControls(PropertyPanel &panel, QVBoxLayout *column, const RTSPComponent &stream)
{
    QPointer<PropertyPanel> self(&panel);
    const streams::StreamMpvModeId mode = streams::detectStreamMpvMode(stream.mpvOptions);
    // Refilled by the panel's safe refresh only, so that typed lines stay.
    QPlainTextEdit *options = panel.ensureTextField(QStringLiteral("rtsp_mpvOptions"), stream.mpvOptions);

    auto *selector = new QComboBox;
    // The object name holds the component's id and the detected mode, so it changes with either;
    // the property set next is the same for every such selector.
    selector->setObjectName(QStringLiteral("rtsp_mpv_mode_") + stream.id + u'_' + streams::streamMpvModeIdText(mode));
    selector->setProperty("streamModeSelector", true);
    selector->addItem(QStringLiteral("Auto"), streams::streamMpvModeIdText(streams::StreamMpvModeId::auto_));
    for (const streams::StreamMpvPreset &preset : streams::streamMpvPresets())
        selector->addItem(preset.label, preset.id);
    // Custom is offered only while the stored lines already are custom, so that the selector can
    // show the present state.
    if (mode == streams::StreamMpvModeId::custom)
        selector->addItem(QStringLiteral("Custom"), streams::streamMpvModeIdText(streams::StreamMpvModeId::custom));
    // findData returns -1 for a mode that is not in the list, and max turns that into 0, the Auto
    // entry.
    selector->setCurrentIndex(std::max(selector->findData(streams::streamMpvModeIdText(mode)), 0));
    column->addWidget(labelledField(QStringLiteral("Mode"), selector));
    panel.place(selector);
    QObject::connect(selector, &QComboBox::activated, selector, [self, selector](int index) {
        const std::optional<streams::StreamMpvModeId> id =
            streams::streamMpvModeIdFromString(selector->itemData(index).toString());
        // Picking Custom again must leave the text alone; going on would overwrite the user's own
        // lines. An unknown id is dropped in the same way.
        if (!self || !id || *id == streams::StreamMpvModeId::custom)
            return;
        // A mode without lines of its own gives empty text, which clears the stored options.
        const QString lines = streams::optionsForStreamMpvMode(*id).value_or(QString());
        // The field is looked up by its key and rewritten here because building the card does not
        // refill it; without this the old lines could stay on display beside the new mode.
        if (QPlainTextEdit *field = self->textField(QStringLiteral("rtsp_mpvOptions")))
            rewriteFieldText(field, lines);
        RTSPComponent::Changes changes;
        changes.mpvOptions = lines;
        self->updateRtsp(changes);
    });

    // Auto shows a description in place of the lines. The options field already exists at this
    // point, so it is hidden explicitly, and the early return leaves out its label, its edit
    // handler and the warning.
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
    // Undoes the hide() of the Auto branch, which may have been applied to this same field when
    // the card was built earlier.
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
    // This runs on every text change, refills included, so the warning follows the visible text
    // and not the stored one. The label is the connection's context object: the connection ends
    // when the label is destroyed, even if the field lives on.
    QObject::connect(options, &QPlainTextEdit::textChanged, warning, [shownWarning, options] {
        if (shownWarning)
            showStreamWarning(shownWarning, streamOptionsWarningText(options->toPlainText()));
    });
}

} // namespace

// Returns null before any widget is made when the selection is no stream. The local shared_ptr
// holds the component for the whole build, which matters because the helpers take it by reference.
// Each part appends to the same column, so the order of the calls is the order on the card.
QWidget *StreamPreviewSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<RTSPComponent> stream = selectedStreamIn(panel);
    if (!stream)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    // An output of sectionCard, so that call has to come before the first addWidget.
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QString(), column, QStringLiteral("streamPreviewCard"));
    column->addWidget(new PropertyPanelHelpLabel(QStringLiteral("Stream preview"), QStringLiteral("Stream preview"),
                                                 streamHelpText()));

    // The row exists only with a bound variable, since the typed value has nowhere else to go.
    if (stream->variableId) {
        QLineEdit *current = panel.ensureLineField(QStringLiteral("rtsp_currentValue"), QString());
        onEachEdit(current, "streamCurrentValueEdits", &panel, [self](const QString &typed) {
            const auto shown = self ? selectedStreamIn(*self) : nullptr;
            // The binding is read again, because the variable may have been changed or cleared
            // since the handler was made.
            if (!shown || !shown->variableId)
                return;
            // The value goes to the variable as a JSON string: typing 1 stores the text "1" and
            // not the number 1. An id that finds no variable is ignored.
            if (const std::shared_ptr<LayoutVariable> variable = self->firstVariableById(*shown->variableId))
                variable->setValue(Json(typed.toStdString()));
        });
        column->addWidget(scrollingLabelledField(QStringLiteral("Current value"), current));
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
        // An empty id means that the binding is cleared. The flag marks the field as part of this
        // edit, since an empty optional alone would look the same as a variable left untouched.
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
        // The parsed maps are compared, not the texts, so a change in the text that leads to the
        // same map sends no edit.
        if (!shown || shown->streamUrlByValue == typed)
            return;
        RTSPComponent::Changes changes;
        changes.streamUrlByValue = typed;
        self->updateRtsp(changes);
    });
    // Kept apart from the edit handler, which returns early when the map is unchanged. The warning
    // is worked out from the typed text on each change and does not wait for the component to be
    // updated.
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
    // The source size is shown only if one is known for this stream; otherwise the line is left
    // out instead of showing a placeholder.
    if (const std::optional<QSizeF> source = StreamSizeNotes::sourceSize(*stream, panel.config().document.get()))
        column->addWidget(sectionNote(QStringLiteral("Source: ") + ImageSizing::sizeText(source->width())
                                          + QStringLiteral("×") + ImageSizing::sizeText(source->height()),
                                      QStringLiteral("streamSourceSize")));
    // The framing helpers are handed the panel's stream edit as a member pointer, so their changes
    // take the same path as the other edits of this card. The fit picker and the canvas lock below
    // work alike.
    addAspectRatioField(panel, column, QStringLiteral("rtsp_aspectRatio"), "streamAspectEdits", *stream,
                        &PropertyPanel::updateRtsp);

    auto *fitHeading = new QLabel(QStringLiteral("Fit"));
    setTextRole(fitHeading, TextRole::strong);
    column->addWidget(fitHeading);
    addFitPicker(panel, column, QStringLiteral("streamFitPicker"), *stream, &PropertyPanel::updateRtsp);
    addLockOnCanvas(panel, column, QStringLiteral("streamLockOnCanvas"),
                    QStringLiteral("When on, drag pans through this stream instead of moving it."), *stream,
                    &PropertyPanel::updateRtsp);

    addStreamSourceMenu(panel, column, *stream);
    addStreamBoundary(panel, column, *stream);
    return card;
}

} // namespace kelzo::layout
