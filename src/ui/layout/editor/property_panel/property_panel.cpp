/*
 * Keeps one editable field per key for the selected component and builds the panel's visible body
 * around those fields. A new configuration is compared with the previous one by id: another
 * selection replaces the fields, while a change to the same component writes new texts into the
 * existing ones and spares what the user is typing. A rebuild is then queued; it parks the fields
 * under a hidden widget, drops the old body, builds a new one and puts the focus back. The flags
 * m_rebuilding and m_writing keep the fields' committers quiet while the panel itself hides, moves
 * or writes fields.
 */
#include "ui/layout/editor/property_panel/property_panel.h"

#include "ui/layout/editor/property_panel/commit_on_blur_field.h"

#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/panel_picker_lists.h"
#include "core/layout/editor/stream_url_map.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/toggle_button_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/group_index_mapping_editor.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/widgets/number_field.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <cmath>

namespace kelzo::layout {

namespace {

QString noDecimals(double value) { return shownNumber(value, 0); }
QString decimals(double value, int places) { return shownNumber(value, places); }

// An integral value as an integer, otherwise the shortest decimal form.
QString sliderNumber(double value)
{
    // NaN fails the whole-number test below as well, so it gets a fixed text here before the
    // general number format is reached.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // The bound keeps the cast to qint64 well inside its range and within the whole numbers a
    // double holds exactly. So 2.0 becomes the integer 2, while 0.25 and 1e15 go to the general
    // format.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return shownWholeNumber(qint64(value));
    return shownNumber(value);
}

// A font size as a decimal number: a whole one with one decimal (16.0).
QString decimalText(double value)
{
    // 16 is shown with one decimal, while 13.5 differs from its truncated value 13 and takes the
    // general format.
    if (value == std::trunc(value))
        return shownNumber(value, 1);
    return shownNumber(value);
}

// A string is shown without JSON quotes and null as an empty field. Other values, such as a
// number, a boolean or a nested table, are shown as JSON text.
QString mappingText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return toJsonText(value);
}

QString joined(const QStringList &lines) { return lines.join(u'\n'); }

// The nearest whole number, halves up.
QString wholeHalfUp(double value) { return shownNumber(std::floor(value + 0.5), 0); }

// The slider's field texts, in the order the fields are shown.
// What a slider field's text stands for, written as the model writes it: a
// field being typed in that already means the model's value is left alone.
QString sliderFieldMeaning(const QString &key, const QString &text)
{
    // Parsed and joined again, so the typed text is compared in the same form in which
    // sliderFieldTexts writes the model's levels.
    if (key == QLatin1String("slider_levels"))
        return parsePipeSeparatedValues(text).join(u'|');
    // Free text has no second spelling, so it has to match the model character for character.
    if (key == QLatin1String("slider_label") || key == QLatin1String("slider_suffix"))
        return text;
    // Text that does not read as a number stands for itself without outer spaces. A blank decimals
    // field thereby matches the empty text that sliderFieldTexts gives for an unset value.
    const std::optional<double> value = typedNumber(text);
    if (!value)
        return text.trimmed();
    // The radius is rounded here just as in sliderFieldTexts, otherwise a typed 4.5 would never
    // match the shown 5: floor(4.5 + 0.5) is 5.
    return key == QLatin1String("slider_border_radius") ? wholeHalfUp(*value) : sliderNumber(*value);
}

// Both the creation of the fields and their later refresh go through this list, so keys and number
// formats agree. An unset label, suffix or decimals count gives an empty text. A new field needs
// its format added to sliderFieldMeaning too if it is not a plain number.
QList<std::pair<QString, QString>> sliderFieldTexts(const SliderComponent &slider)
{
    return {{QStringLiteral("slider_label"), slider.label.value_or(QString())},
            {QStringLiteral("slider_min"), sliderNumber(slider.min)},
            {QStringLiteral("slider_max"), sliderNumber(slider.max)},
            {QStringLiteral("slider_step"), sliderNumber(slider.step)},
            {QStringLiteral("slider_levels"), slider.levels.join(u'|')},
            {QStringLiteral("slider_suffix"), slider.valueSuffix.value_or(QString())},
            {QStringLiteral("slider_decimals"),
             slider.valueDecimals ? shownWholeNumber(*slider.valueDecimals) : QString()},
            {QStringLiteral("slider_live_debounce_ms"), shownWholeNumber(slider.liveCommandDebounceMs)},
            {QStringLiteral("slider_border_radius"), wholeHalfUp(slider.borderRadius)}};
}

// A local image leaves the URL field empty, as its path is not a URL the user typed.
QString imageUrlText(const ImageComponent &image)
{
    return image.imageSource == ImageSource::local ? QString() : image.imagePath;
}

// An unset ratio is an empty field, which keeps it distinct from a ratio of zero.
QString ratioText(const std::optional<double> &ratio)
{
    return ratio ? decimals(*ratio, 4) : QString();
}

// The stream fields the refresh keeps in step.
QList<std::pair<QString, QString>> streamRefreshTexts(const RTSPComponent &stream)
{
    return {{QStringLiteral("rtsp_mpvOptions"), stream.mpvOptions},
            {QStringLiteral("rtsp_aspectRatio"), ratioText(stream.aspectRatio)},
            {QStringLiteral("rtsp_streamUrlByValue"), formatStreamUrlMap(stream.streamUrlByValue)}};
}

// A value that is NaN or infinite counts as changed even against itself, so such a slider is
// refreshed at each comparison instead of being taken for equal.
bool changedNumber(double a, double b)
{
    return !(std::isfinite(a) && std::isfinite(b) && a == b);
}

// Also compares settings that have no text field here, such as the curve type or the orientation;
// a change in one of them runs the text refresh too, which then finds most texts already right.
bool sliderConfigChanged(const SliderComponent &a, const SliderComponent &b)
{
    return changedNumber(a.min, b.min) || changedNumber(a.max, b.max) || changedNumber(a.step, b.step) ||
           a.valueMode != b.valueMode || a.curveType != b.curveType || a.valueSuffix != b.valueSuffix ||
           a.valueDecimals != b.valueDecimals || a.liveCommandDebounceMs != b.liveCommandDebounceMs ||
           a.commandOnDragEnd != b.commandOnDragEnd || a.vertical != b.vertical || a.label != b.label ||
           a.levels != b.levels;
}

// A difference in the variable binding counts as well, because the shown current value comes from
// that variable and not from the stream.
bool rtspConfigChanged(const RTSPComponent &a, const RTSPComponent &b)
{
    return a.mpvOptions != b.mpvOptions || a.variableId != b.variableId || a.tapTrigger != b.tapTrigger ||
           a.fit != b.fit || a.lockAspectRatio != b.lockAspectRatio || a.aspectRatio != b.aspectRatio ||
           a.locked != b.locked || a.sourceWidth != b.sourceWidth || a.sourceHeight != b.sourceHeight ||
           !streamUrlMapsEqual(a.streamUrlByValue, b.streamUrlByValue);
}

bool imageConfigChanged(const ImageComponent &a, const ImageComponent &b)
{
    return a.imagePath != b.imagePath || a.imageSource != b.imageSource;
}

// "0" while the bound variable is missing or has no value.
QString streamCurrentValueText(const PropertyPanel &panel, const RTSPComponent &stream)
{
    // A missing variable and one whose value is null both fall through to the fixed text below.
    if (stream.variableId)
        if (const auto variable = panel.firstVariableById(*stream.variableId); variable && !variable->value().is_null())
            return mappingText(variable->value());
    return QStringLiteral("0");
}

// Nothing selected gives nullopt, so two empty selections compare equal, and going from none to
// some counts as a change.
std::optional<QString> idOf(const ComponentPtr &component)
{
    return component ? std::optional<QString>(component->id) : std::nullopt;
}

// Compared by id for the same reason as components: a group object replaced by an edited copy is
// still the same group.
std::optional<QString> idOf(const std::optional<ButtonGroup> &group)
{
    return group ? std::optional<QString>(group->id) : std::nullopt;
}

// The order is kept, so the same components selected in another order count as a changed
// selection. Null entries are left out.
QStringList idsOf(const QList<ComponentPtr> &components)
{
    QStringList ids;
    for (const ComponentPtr &c : components)
        if (c)
            ids << c->id;
    return ids;
}

// NaN equals nothing here, not even itself, so a component with such a coordinate is treated as
// having changed geometry.
bool sameNumber(double a, double b) { return std::isfinite(a) && std::isfinite(b) && a == b; }


} // namespace

// The order of construction matters: new fields become children of m_parking, and rebuild()
// reparents the filters and fills the holder's column, so these must exist before the two calls at
// the end.
PropertyPanel::PropertyPanel(PropertyPanelConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("propertyPanel"));
    setMinimumWidth(kWidth);
    // Fields wait here between builds. The widget stays hidden, so a parked field is neither
    // visible nor able to take the focus.
    m_parking = new QWidget(this);
    m_parking->setObjectName(QStringLiteral("propertyPanelParking"));
    m_parking->hide();
    // The two filters are kept outside m_fields, so a change of selection clears their text but
    // does not delete them; parkFields moves them separately.
    m_commandFilter = makeFilterField(QStringLiteral("Filter by name, id, folder, or payload…"),
                                      QStringLiteral("commandFilter"));
    m_macroFilter = makeFilterField(QStringLiteral("Filter macros by name, id, or trigger…"),
                                    QStringLiteral("macroFilter"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("propertyPanelScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    // The bodies come and go inside one holder: a body taken out of the
    // scroll area would become a window of its own for a moment.
    m_holder = new QWidget;
    m_holder->setObjectName(QStringLiteral("propertyPanelHolder"));
    m_holderColumn = new QVBoxLayout(m_holder);
    m_holderColumn->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(m_holder);
    m_groupIndexMappings = new GroupIndexMappingEditor(*this);

    // Creates the fields first, as the body built next places the ones it finds under their keys.
    updateControllers();
    rebuild();
}

// The explicit deletions below happen while the members still exist. Left to QWidget's destructor,
// the child widgets would go after m_rebuilding and m_writing, which the committers' callbacks
// read through this.
PropertyPanel::~PropertyPanel()
{
    // A mapping edit still waiting is written from its fields first; the
    // layout's answer to it no longer reaches the panel.
    m_disposing = true;
    // Needs the fields and m_config intact, so it comes before the deletions. A reconfigure caused
    // by the written edit returns at once because m_disposing is set.
    m_groupIndexMappings->flushPending();
    // Fields going away with the panel commit nothing: they go while the
    // panel is still whole.
    m_rebuilding = true;
    // A field may sit in the body or in the parking widget; deleting it directly covers both, and
    // the QPointer is null for one already gone.
    for (const QPointer<QWidget> &field : std::as_const(m_fields))
        delete field.data();
    m_fields.clear();
    delete m_scroll;
    delete m_parking;
}

// Put together from m_config at each call, so an edit works on the selection of the latest
// reconfigure and not on that of the last build.
EditTarget PropertyPanel::editTarget() const
{
    EditTarget target;
    target.selectedComponent = m_config.selectedComponent;
    target.selectedGroup = m_config.selectedGroup;
    target.pageComponents = m_config.pageComponents;
    target.selectedComponents = m_config.selectedComponents;
    target.variables = m_config.variables;
    return target;
}

// True when a group is selected and no single member is picked inside it, also when there is no
// edit controller. With a group selected, exactly one of this and isMemberInGroup is true.
bool PropertyPanel::isWholeGroup() const
{
    return m_config.selectedGroup
        && !(m_config.editController && m_config.editController->singleSelectedInGroupId());
}

bool PropertyPanel::isMemberInGroup() const
{
    return m_config.selectedGroup && m_config.editController
        && m_config.editController->singleSelectedInGroupId().has_value();
}

// The option index counts only while the controller's radio group is the selected component
// itself; an index left from another radio group is ignored.
bool PropertyPanel::isSingleOptionInRadio() const
{
    const ComponentPtr &c = m_config.selectedComponent;
    return c && c->type == QLatin1String("radioGroup") && m_config.editController
        && m_config.editController->selectedRadioGroupId() == c->id
        && m_config.editController->selectedRadioOptionIndex().has_value();
}

// Takes over the new configuration at once, brings the fields in step and queues the build. The
// former configuration is kept for the length of the call, because each decision below is a
// comparison of the two.
void PropertyPanel::reconfigure(const PropertyPanelConfig &config)
{
    if (m_disposing)
        return;
    const PropertyPanelConfig previous = std::exchange(m_config, config);
    const PropertyPanelConfig &next = m_config;

    // Ids are compared, not objects: an edit that replaces the component by a changed copy with
    // the same id keeps its fields and the text in them.
    const bool componentChanged = idOf(previous.selectedComponent) != idOf(next.selectedComponent);
    const bool selectionChanged = idsOf(previous.selectedComponents) != idsOf(next.selectedComponents);
    const bool groupChanged = idOf(previous.selectedGroup) != idOf(next.selectedGroup);
    if (componentChanged || selectionChanged || groupChanged) {
        // Clearing a line edit emits its change signal; blocked, it cannot start a filter run in
        // the middle of the reconfiguration.
        const QSignalBlocker commandBlock(m_commandFilter);
        const QSignalBlocker macroBlock(m_macroFilter);
        m_commandFilter->clear();
        m_macroFilter->clear();
    }
    // Finds a component that joined or left the same group since the last shown build. If the
    // remembered members were a and b, the component is b and the group now holds just a, true
    // differs from false and the fields are made anew.
    bool membershipFlipped = false;
    if (next.selectedComponent && next.selectedGroup && m_lastGroupMemberIds && m_lastGroupId == next.selectedGroup->id)
        membershipFlipped = m_lastGroupMemberIds->contains(next.selectedComponent->id)
            != next.selectedGroup->containsComponent(next.selectedComponent->id);
    // Only the same component before and after is compared; for another one the fields are
    // replaced anyway.
    bool geometryChanged = false;
    if (previous.selectedComponent && next.selectedComponent && !componentChanged) {
        const UIComponent &a = *previous.selectedComponent;
        const UIComponent &b = *next.selectedComponent;
        geometryChanged = !sameNumber(a.x, b.x) || !sameNumber(a.y, b.y) || !sameNumber(a.width, b.width)
            || !sameNumber(a.height, b.height);
    }

    // Taken out of the member whatever happens next, so a postponed slider refresh serves at most
    // this one call and cannot reach a later selection.
    const std::optional<std::pair<QString, bool>> pendingSlider = std::exchange(m_pendingSliderSync, std::nullopt);
    // At most one of the three branches runs, the widest first: new fields, then new positions and
    // sizes, then the texts of the component's kind.
    if (componentChanged || selectionChanged || groupChanged || membershipFlipped) {
        // Into its own group, from its fields, before they go.
        m_groupIndexMappings->flushPending();
        // Discards the old fields together with the text typed in them, which belonged to the
        // former selection.
        updateControllers();
    } else if (geometryChanged || previous.geometryRevision != next.geometryRevision)
        syncGeometryControllers();
    else if (previous.selectedComponent && next.selectedComponent)
        refreshKindFields(*previous.selectedComponent, *next.selectedComponent);
    // The refresh postponed by syncSliderFieldsAfterEdit is done now that the configuration after
    // the edit is here. It comes after the branches so that it writes into fields just created,
    // too.
    if (pendingSlider && !componentChanged && next.selectedComponent && next.selectedComponent->id == pendingSlider->first
        && next.selectedComponent->type == QLatin1String("slider"))
        syncSliderFields(static_cast<const SliderComponent &>(*next.selectedComponent), pendingSlider->second);
    // Otherwise nothing is written and typed text stays. The build waits for
    // the event loop: a reconfiguration often comes from inside a field's or a
    // button's own signal.
    scheduleRebuild();
}

// Writes the changed texts of a slider, stream or image. The other kinds have nothing to refresh
// here and rely on the rebuild.
void PropertyPanel::refreshKindFields(const UIComponent &previous, const UIComponent &next)
{
    // The casts below pick both objects' class from the type of next, so the types must be equal.
    if (previous.id != next.id || previous.type != next.type)
        return;
    if (next.type == QLatin1String("slider")) {
        const auto &slider = static_cast<const SliderComponent &>(next);
        // False leaves the label field alone, even if the label is what differs.
        if (sliderConfigChanged(static_cast<const SliderComponent &>(previous), slider))
            syncSliderFields(slider, false);
    } else if (next.type == QLatin1String("rtsp")) {
        const auto &was = static_cast<const RTSPComponent &>(previous);
        const auto &now = static_cast<const RTSPComponent &>(next);
        if (!rtspConfigChanged(was, now))
            return;
        // Both lists come from one function and so have the same keys in the same order; the loop
        // can pair them by index.
        const QList<std::pair<QString, QString>> before = streamRefreshTexts(was);
        const QList<std::pair<QString, QString>> after = streamRefreshTexts(now);
        for (qsizetype i = 0; i < after.size(); ++i)
            setIfSafe(after.at(i).first, before.at(i).second, after.at(i).second);
        // The variable's value is no typing of the user's: it follows always.
        if (now.variableId)
            writeField(QStringLiteral("rtsp_currentValue"), streamCurrentValueText(*this, now));
    } else if (next.type == QLatin1String("image")) {
        const auto &was = static_cast<const ImageComponent &>(previous);
        const auto &now = static_cast<const ImageComponent &>(next);
        if (imageConfigChanged(was, now))
            setIfSafe(QStringLiteral("img_url"), imageUrlText(was), imageUrlText(now));
    }
}

// Brings the slider's fields to the model's texts. It is used by the ordinary refresh, after an
// edit, and for the refresh postponed to the next reconfigure.
void PropertyPanel::syncSliderFields(const SliderComponent &slider, bool includeLabel)
{
    // The keys name fields of the selected component, so texts of a slider no longer selected
    // would land in another one's fields.
    const ComponentPtr &selected = m_config.selectedComponent;
    if (!selected || selected->type != QLatin1String("slider") || selected->id != slider.id)
        return;
    for (const auto &[key, text] : sliderFieldTexts(slider)) {
        if (!includeLabel && key == QLatin1String("slider_label"))
            continue;
        // "1." on its way to "1.5" stays while it is typed.
        const QWidget *shown = field(key);
        // With the model's step at 1 and "1." typed, the meaning of the text is "1", equal to the
        // model's, and the field is skipped. Without the focus the same field is rewritten to "1".
        if (shown && shown->hasFocus() && sliderFieldMeaning(key, fieldText(key)) == text)
            continue;
        writeField(key, text);
    }
}

// Called after an edit, when the configuration may or may not have followed yet. If it already
// holds another object with the same id, the fields are written now. If it still holds the edited
// object, the request waits for the next reconfigure. With another component selected nothing is
// done.
void PropertyPanel::syncSliderFieldsAfterEdit(const ComponentPtr &edited, bool includeLabel)
{
    if (!edited)
        return;
    const ComponentPtr &now = m_config.selectedComponent;
    if (now && now != edited && now->id == edited->id && now->type == QLatin1String("slider"))
        syncSliderFields(static_cast<const SliderComponent &>(*now), includeLabel);
    else if (now == edited)
        m_pendingSliderSync = std::make_pair(edited->id, includeLabel);
}

// Without a document, or with a document that has no owner, the list is empty.
QList<DeviceItem> PropertyPanel::homeDevices() const
{
    if (!m_config.document || !m_config.document->owner())
        return {};
    return m_config.document->owner()->devices().allDevices;
}

// Writes only where the field still shows the previous model text. With "a" before and "b" now, a
// field showing "a" becomes "b", while one showing "ax" keeps the user's text.
void PropertyPanel::setIfSafe(const QString &key, const QString &previousText, const QString &nextText)
{
    // A missing field reads as empty text and could pass for an unchanged empty one, so it is
    // ruled out first.
    if (!m_fields.contains(key))
        return;
    const QString shown = fieldText(key);
    if (shown != nextText && shown == previousText)
        writeField(key, nextText);
}

// Gives nullptr for an unknown key, a deleted widget and a field of the other class alike.
QLineEdit *PropertyPanel::lineField(const QString &key) const
{
    return qobject_cast<QLineEdit *>(m_fields.value(key).data());
}

QPlainTextEdit *PropertyPanel::textField(const QString &key) const
{
    return qobject_cast<QPlainTextEdit *>(m_fields.value(key).data());
}

// Empty text can also mean that no field has this key; a caller that must tell them apart has to
// check m_fields.
QString PropertyPanel::fieldText(const QString &key) const
{
    if (QLineEdit *line = lineField(key))
        return line->text();
    if (QPlainTextEdit *text = textField(key))
        return text->toPlainText();
    return {};
}

// The path by which the refreshes put model text into a field. An unknown key changes nothing.
void PropertyPanel::writeField(const QString &key, const QString &text)
{
    // Text typed but not yet committed wins over the model's, otherwise a refresh would wipe it
    // out before it is applied.
    if (holdsTyping(field(key)))
        return;
    // The model's text, which the mark of a refused one does not fit.
    clearRefused(field(key));
    // The committers ask for this flag and so do not take the change for typing. The former value
    // is put back, not false, so that a write nested in another leaves the flag set.
    const bool wasWriting = std::exchange(m_writing, true);
    if (QLineEdit *line = lineField(key)) {
        // Setting even the same text would move the cursor to the end and drop the selection and
        // the undo history.
        if (line->text() != text)
            line->setText(text);
    } else if (QPlainTextEdit *edit = textField(key)) {
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    }
    m_writing = wasWriting;
}

// A field without a committer never holds typing, so writeField always overwrites it.
bool PropertyPanel::holdsTyping(const QWidget *field)
{
    const CommitOnBlurField *committer = CommitOnBlurField::of(field);
    return committer && committer->holdsTyping();
}

// Returns the field under the key and makes sure it commits through the given function. The
// function must look up the panel's current state when it runs, because it outlives the build that
// passed it.
QLineEdit *PropertyPanel::commitOnBlurLineField(const QString &key, const QString &initialText,
                                                std::function<void()> commit)
{
    QLineEdit *edit = ensureLineField(key, initialText);
    // Fields survive rebuilds, so this runs again for the same one. A second committer would apply
    // each edit twice; the first stays, and the commit passed later is dropped.
    if (!CommitOnBlurField::of(edit))
        new CommitOnBlurField(
            edit,
            [this, commit = std::move(commit)] {
                commit();
                // Queued and not run directly, as the commit comes from the field's own event
                // handling.
                scheduleRebuild();
            },
            [this] { return m_rebuilding || m_writing; }, CommitOnBlurField::When::afterTyping);
    return edit;
}

// The counterpart for multi-line text, with the same rules: one committer per field, and the first
// commit function is the one kept.
QPlainTextEdit *PropertyPanel::commitOnBlurTextField(const QString &key, const QString &initialText,
                                                     std::function<void()> commit)
{
    QPlainTextEdit *edit = ensureTextField(key, initialText);
    if (!CommitOnBlurField::of(edit))
        new CommitOnBlurField(
            edit,
            [this, commit = std::move(commit)] {
                commit();
                scheduleRebuild();
            },
            [this] { return m_rebuilding || m_writing; }, CommitOnBlurField::When::afterTyping);
    return edit;
}

// The initial text matters only when the field is created. An existing field is returned with its
// present text, so a rebuild does not undo typing.
QLineEdit *PropertyPanel::ensureLineField(const QString &key, const QString &initialText)
{
    if (QLineEdit *existing = lineField(key))
        return existing;
    // Created in the hidden parking widget, so it appears only once a build puts it into a card
    // and place() shows it.
    auto *edit = new QLineEdit(initialText, m_parking);
    edit->setObjectName(QStringLiteral("field_") + key);
    m_fields.insert(key, edit);
    return edit;
}

// The key is free at once, while the widget itself lives until the event loop runs, since the call
// may come from one of its own signals.
void PropertyPanel::disposeField(const QString &key)
{
    const QPointer<QWidget> field = m_fields.take(key);
    if (field) {
        field->hide();
        field->deleteLater();
    }
}

// Puts an existing field under another key, for instance after a mapping entry is renamed, so the
// widget keeps its text, focus and cursor.
void PropertyPanel::moveField(const QString &from, const QString &to)
{
    if (from == to || !m_fields.contains(from))
        return;
    // A field already under the target key is removed first; the insert would only replace the map
    // entry and leave its widget behind.
    disposeField(to);
    m_fields.insert(to, m_fields.take(from));
    // The object name follows the key, since rebuild() finds a control again by such names.
    if (QWidget *moved = m_fields.value(to))
        moved->setObjectName(QStringLiteral("field_") + to);
}

QPlainTextEdit *PropertyPanel::ensureTextField(const QString &key, const QString &initialText)
{
    if (QPlainTextEdit *existing = textField(key))
        return existing;
    auto *edit = new QPlainTextEdit(initialText, m_parking);
    edit->setObjectName(QStringLiteral("field_") + key);
    // Without this the Tab key would insert a tab character, and keyboard users could not go on to
    // the next field.
    edit->setTabChangesFocus(true);
    m_fields.insert(key, edit);
    return edit;
}

// Throws away the fields in m_fields and creates those of the selected component, filled from the
// model. Cards with further fields add them through the ensure functions during the build.
void PropertyPanel::updateControllers()
{
    // Hiding a focused field takes its focus away, which would otherwise commit its text to the
    // newly selected component.
    const bool wasRebuilding = std::exchange(m_rebuilding, true);
    for (const QPointer<QWidget> &field : std::as_const(m_fields))
        if (field) {
            field->hide();
            // Deleted later, because the selection may have changed from within a signal of this
            // very field.
            field->deleteLater();
        }
    // Must come before the ensure calls below, which would otherwise hand back the old widgets
    // already waiting for deletion.
    m_fields.clear();
    m_rebuilding = wasRebuilding;

    // A copy of the pointer, so the component and the reference to its type hold for the whole
    // function.
    const ComponentPtr component = m_config.selectedComponent;
    if (!component)
        return;
    const QString &type = component->type;
    const auto geometry = [&] {
        ensureLineField(QStringLiteral("x"), noDecimals(component->x));
        ensureLineField(QStringLiteral("y"), noDecimals(component->y));
        ensureLineField(QStringLiteral("width"), noDecimals(component->width));
        ensureLineField(QStringLiteral("height"), noDecimals(component->height));
    };
    // Makes two fields per entry, one for its name and one for its value. For a button, the entry
    // "on" gives customValue_name_on and customValue_on. A table that is not a JSON object gives
    // none.
    const auto mappings = [&](const Json &table, const QString &namePrefix, const QString &valuePrefix) {
        if (!table.is_object())
            return;
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            ensureLineField(namePrefix + name, name);
            ensureLineField(valuePrefix + name, mappingText(it.value()));
        }
    };

    // The type string decides which class the component is cast to, so each branch must name the
    // class that carries that type.
    if (type == QLatin1String("button")) {
        const auto &button = static_cast<const ButtonComponent &>(*component);
        ensureLineField(QStringLiteral("text"), button.text.value_or(QString()));
        geometry();
        ensureLineField(QStringLiteral("borderRadius"), decimals(button.borderRadius, 1));
        mappings(button.customValueMappings, QStringLiteral("customValue_name_"), QStringLiteral("customValue_"));
    } else if (type == QLatin1String("text")) {
        const auto &text = static_cast<const TextComponent &>(*component);
        ensureLineField(QStringLiteral("text"), text.text);
        // Without a size of its own the text shows 14; a size of 16 is shown as 16.0.
        ensureLineField(QStringLiteral("text_fontSize"),
                        text.fontSize ? decimalText(*text.fontSize) : QStringLiteral("14"));
        geometry();
    } else if (type == QLatin1String("toggleButton")) {
        const auto &toggle = static_cast<const ToggleButtonComponent &>(*component);
        // One state per line, labels and values in separate fields; line n of one belongs to line
        // n of the other.
        ensureTextField(QStringLiteral("tb_cyclic_labels"), joined(toggle.stateLabels));
        ensureTextField(QStringLiteral("tb_cyclic_values"), joined(toggle.stateValues));
        geometry();
        mappings(toggle.customValueMappings, QStringLiteral("tbtn_custom_name_"), QStringLiteral("tbtn_custom_"));
    } else if (type == QLatin1String("toggleGroup")) {
        const auto &toggle = static_cast<const ToggleGroupComponent &>(*component);
        ensureTextField(QStringLiteral("tg_labels"), joined(toggle.labels));
        ensureTextField(QStringLiteral("tg_values"), joined(toggle.stateValues));
        geometry();
        mappings(toggle.customValueMappings, QStringLiteral("tg_custom_name_"), QStringLiteral("tg_custom_"));
    } else if (type == QLatin1String("slider")) {
        for (const auto &[key, text] : sliderFieldTexts(static_cast<const SliderComponent &>(*component)))
            ensureLineField(key, text);
        geometry();
    } else if (type == QLatin1String("pageJumpButton")) {
        ensureLineField(QStringLiteral("pjb_text"),
                        static_cast<const PageJumpButtonComponent &>(*component).text.value_or(QString()));
        geometry();
    } else if (type == QLatin1String("devicePanelButton")) {
        ensureLineField(QStringLiteral("dpb_text"),
                        static_cast<const DevicePanelButtonComponent &>(*component).text.value_or(QString()));
        geometry();
    } else if (type == QLatin1String("pageJumpDropdown")) {
        ensureLineField(QStringLiteral("pjd_label"),
                        static_cast<const PageJumpDropdownComponent &>(*component).label.value_or(QString()));
        geometry();
    } else if (type == QLatin1String("image")) {
        const auto &image = static_cast<const ImageComponent &>(*component);
        ensureLineField(QStringLiteral("img_url"), imageUrlText(image));
        ensureLineField(QStringLiteral("img_aspectRatio"), ratioText(image.aspectRatio));
        ensureLineField(QStringLiteral("img_scale"), decimals(image.scale, 2));
        ensureLineField(QStringLiteral("img_focalX"), decimals(image.focalX, 2));
        ensureLineField(QStringLiteral("img_focalY"), decimals(image.focalY, 2));
        // Without a crop the fields start from position 0, 0 and size 1 by 1.
        const ImageCrop crop = image.crop.value_or(ImageCrop(0, 0, 1, 1));
        ensureLineField(QStringLiteral("img_cropX"), decimals(crop.x(), 2));
        ensureLineField(QStringLiteral("img_cropY"), decimals(crop.y(), 2));
        ensureLineField(QStringLiteral("img_cropW"), decimals(crop.width(), 2));
        ensureLineField(QStringLiteral("img_cropH"), decimals(crop.height(), 2));
        ensureLineField(QStringLiteral("img_borderRadius"), noDecimals(image.borderRadius));
        geometry();
    } else if (type == QLatin1String("rtsp")) {
        const auto &stream = static_cast<const RTSPComponent &>(*component);
        ensureLineField(QStringLiteral("rtsp_currentValue"), streamCurrentValueText(*this, stream));
        ensureTextField(QStringLiteral("rtsp_streamUrlByValue"), formatStreamUrlMap(stream.streamUrlByValue));
        ensureTextField(QStringLiteral("rtsp_mpvOptions"), stream.mpvOptions);
        ensureLineField(QStringLiteral("rtsp_aspectRatio"), ratioText(stream.aspectRatio));
        geometry();
        ensureLineField(QStringLiteral("rtsp_borderWidth"), decimals(rtspBoundaryFromStyle(stream.style).width, 1));
    } else if (type == QLatin1String("popupMenu")) {
        ensureLineField(QStringLiteral("popupMenu_label"),
                        static_cast<const PopupMenuComponent &>(*component).label.value_or(QString()));
        geometry();
    } else {
        // Kinds without a branch of their own still get position and size.
        geometry();
    }
}

// Writes positions and sizes without creating fields: a key that has no field yet is passed over
// by writeField, and a field being typed in is left alone.
void PropertyPanel::syncGeometryControllers()
{
    // A whole group shows the box around its members. Members at x 10 with width 20 and at x 50
    // with width 30 give left 10 and right 80, hence a width of 70.
    if (isWholeGroup()) {
        bool found = false;
        double left = 0, top = 0, right = 0, bottom = 0;
        for (const QString &id : m_config.selectedGroup->componentIds)
            for (const ComponentPtr &c : m_config.pageComponents)
                if (c && c->id == id) {
                    // The first member found sets the box. Starting from the zeros would stretch
                    // it to the page's origin.
                    if (!found) {
                        left = c->x, top = c->y, right = c->x + c->width, bottom = c->y + c->height;
                        found = true;
                    } else {
                        left = std::min(left, c->x), top = std::min(top, c->y);
                        right = std::max(right, c->x + c->width), bottom = std::max(bottom, c->y + c->height);
                    }
                    break;
                }
        // If none of the members is on the page, the fields keep their text instead of showing a
        // box of zeros.
        if (found) {
            writeField(QStringLiteral("group_x"), noDecimals(left));
            writeField(QStringLiteral("group_y"), noDecimals(top));
            writeField(QStringLiteral("group_width"), noDecimals(right - left));
            writeField(QStringLiteral("group_height"), noDecimals(bottom - top));
        }
        return;
    }
    if (const ComponentPtr c = m_config.selectedComponent) {
        writeField(QStringLiteral("x"), noDecimals(c->x));
        writeField(QStringLiteral("y"), noDecimals(c->y));
        writeField(QStringLiteral("width"), noDecimals(c->width));
        writeField(QStringLiteral("height"), noDecimals(c->height));
    }
}

// Several requests before the event loop runs lead to a single build. The timer is bound to the
// panel, so a panel destroyed meanwhile is not called.
void PropertyPanel::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the build, so that a request made during it queues another one instead of
        // being lost.
        m_rebuildQueued = false;
        rebuild();
    });
}

// Must run before the old body is deleted, since a widget takes its children with it. Reparenting
// also hides a field; one that the next build does not use stays hidden here.
void PropertyPanel::parkFields()
{
    for (const QPointer<QWidget> &field : std::as_const(m_fields))
        if (field && field->parent() != m_parking)
            field->setParent(m_parking);
    for (QLineEdit *filter : {m_commandFilter, m_macroFilter})
        if (filter->parent() != m_parking)
            filter->setParent(m_parking);
}

// Shows a field that parking has hidden. The order of these calls during a build is the order in
// which Tab walks the controls.
void PropertyPanel::place(QWidget *focusable)
{
    focusable->show();
    m_tabChain << focusable;
}

namespace {

// A control of a body about to be built anew, found again in the new one:
// the object names around it from the body down, and its class.
struct FocusSpot {
    // Outermost name first, down to the control's own if it has one; widgets without a name are
    // skipped.
    QStringList names;
    QByteArray className;
};

// A control outside the body gives an empty spot, which findSpot answers with nullptr.
FocusSpot focusSpotOf(const QWidget *body, const QWidget *control)
{
    FocusSpot spot;
    if (!body || !control || !body->isAncestorOf(control))
        return spot;
    spot.className = control->metaObject()->className();
    for (const QWidget *w = control; w && w != body; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            spot.names.prepend(w->objectName());
    return spot;
}

// Each name is looked up below the widget found for the one before, so equal names in two cards
// are told apart by the card around them.
QWidget *findSpot(QWidget *body, const FocusSpot &spot)
{
    if (spot.className.isEmpty() || spot.names.isEmpty())
        return nullptr;
    QWidget *at = body;
    for (const QString &name : spot.names) {
        at = at->findChild<QWidget *>(name);
        if (!at)
            return nullptr;
    }
    if (at->metaObject()->className() == spot.className)
        return at;
    // Reached when the control had no name of its own and the last name is that of a widget around
    // it. The first focusable widget of the same class inside is taken, which need not be the same
    // one if there are several.
    for (QWidget *inside : at->findChildren<QWidget *>())
        if (inside->metaObject()->className() == spot.className && inside->focusPolicy() != Qt::NoFocus)
            return inside;
    return nullptr;
}

} // namespace

// Replaces the body while the fields themselves live on, then returns the focus and the cursor to
// where they were.
void PropertyPanel::rebuild()
{
    // Moving the fields takes the focus from one being edited; the flag keeps that from counting
    // as the user leaving it.
    const bool wasRebuilding = std::exchange(m_rebuilding, true);
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Just after a picker's list closed, the focus may be nowhere or still in
    // the list's window; this window remembers the picker.
    if ((!focused || focused->window() != window()) && window())
        focused = window()->focusWidget();
    // Stays -1 if the focus is not in a line edit, and then no cursor is restored.
    int cursor = -1;
    if (auto *line = qobject_cast<QLineEdit *>(focused.data()))
        cursor = line->cursorPosition();
    // If the focus is elsewhere in the window, the build must not draw it into the panel.
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    // A picker built anew after a choice keeps the focus in its place: left
    // to the toolkit, it would go on to the next control of the window (the
    // top bar's Save), where Escape asks to leave the layout.
    const FocusSpot spot = focusSpotOf(m_body, focused);

    // The focus spot has to be taken before this, as a parked field no longer lies inside m_body.
    parkFields();
    // Null only on the first build, which the constructor runs.
    if (m_body) {
        // It may hold the sender of the signal that led here.
        m_holderColumn->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_tabChain.clear();
    // Given its parent at once, so it never exists as a window of its own.
    auto *body = new QWidget(m_holder);
    body->setObjectName(QStringLiteral("propertyPanelBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    buildBody(column);
    column->addStretch(1);
    m_holderColumn->addWidget(body);
    body->show();
    m_body = body;

    // Tab order can be set only between widgets of one window, so this waits until the body is in
    // the holder. Entries whose widget has gone are passed over.
    for (qsizetype i = 1; i < m_tabChain.size(); ++i)
        if (m_tabChain[i - 1] && m_tabChain[i])
            QWidget::setTabOrder(m_tabChain[i - 1], m_tabChain[i]);
    // A field that survived the build takes the focus back itself. One left in parking is not
    // visible, and a control of the old body has been replaced; for these the widget at the same
    // spot is tried.
    if (focused && focused->isVisible() && isAncestorOf(focused)) {
        focused->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(focused.data()); line && cursor >= 0)
            line->setCursorPosition(cursor);
    } else if (QWidget *again = findSpot(body, spot); again && again->isVisible() && again->isEnabled()) {
        again->setFocus(Qt::OtherFocusReason);
    }
    // Reset only after the focus is back, because setting the focus also sends focus events to the
    // fields.
    m_rebuilding = wasRebuilding;

    // Written once the build has been shown, as the refresh rules compare
    // against the group of the last shown build.
    QMetaObject::invokeMethod(
        this,
        [this, groupId = idOf(m_config.selectedGroup),
         members = m_config.selectedGroup ? std::optional<QStringList>(m_config.selectedGroup->componentIds)
                                          : std::nullopt] {
            // Uses the values captured at the build, even if another configuration has arrived
            // before this runs.
            m_lastGroupId = groupId;
            m_lastGroupMemberIds = members;
        },
        Qt::QueuedConnection);
}

// Picks one of five layouts: nothing selected, a whole group, one member of a group, a single
// component, or several. The order of the tests matters, as each relies on the earlier ones having
// returned.
void PropertyPanel::buildBody(QVBoxLayout *column)
{
    // A whole group may come without a selected component, so both have to be absent before the
    // hint is shown.
    if (!isWholeGroup() && !m_config.selectedComponent) {
        auto *none = new QLabel(QStringLiteral("No component selected"));
        none->setObjectName(QStringLiteral("noSelection"));
        none->setAlignment(Qt::AlignCenter);
        setTextRole(none, TextRole::secondary);
        column->addSpacing(24);
        column->addWidget(none);
        return;
    }
    column->addWidget(buildHeader());
    if (isWholeGroup()) {
        column->addWidget(buildGroupIdDisplay());
        // The build functions tested like this may return nullptr when they have nothing to show,
        // and the card is then left out.
        if (QWidget *group = buildGroupProperties())
            column->addWidget(group);
        return;
    }
    if (isMemberInGroup()) {
        if (QWidget *id = buildComponentIdDisplay())
            column->addWidget(id);
        addSingleInGroupProperties(column);
        return;
    }
    // A count of 0 or 1 is treated alike: a selected component is present by now, so it gets the
    // single view with the stacking buttons below.
    if (m_config.selectionCount < 2) {
        if (QWidget *id = buildComponentIdDisplay())
            column->addWidget(id);
        addSingleButtonContent(column);
        column->addSpacing(8);
        if (QWidget *z = buildZOrderButtons())
            column->addWidget(z);
        return;
    }
    // Several components selected: the id card and the shared actions, but none of the
    // per-component fields.
    if (QWidget *id = buildComponentIdDisplay())
        column->addWidget(id);
    if (QWidget *actions = buildMultiselectActions())
        column->addWidget(actions);
}

std::shared_ptr<LayoutVariable> PropertyPanel::firstVariableById(const QString &id) const
{
    // The namespace is needed: the bare name would find this member, which takes a single argument
    // and hides the free function.
    return layout::firstVariableById(m_config.variables, id);
}

} // namespace kelzo::layout
