/*
 * Turns texts, colours and coordinates into styled layout components, and binds related ones into
 * button groups. The functions keep no state between calls: ids come from the generator passed in,
 * and results go back as shared pointers or sets. Small builders make one component each, and the
 * camera tile and matrix builders combine them. Where controls work together, a variable id is
 * drawn first and written into each of them. Groups are filled last, because they take component
 * ids and geometry from finished components; whoever moves components afterwards has to record the
 * geometry again, as offsetPreset does.
 */
#include "core/layout/design/templates/page_template_chrome.h"

#include "core/layout/editor/presets/preset_support.h"

namespace kelzo::layout {

namespace {

// Takes 0xAARRGGBB. fromRgba keeps the top byte as alpha, which the plain QColor constructor for
// such a value would ignore. For example 0xFF252C38 gives alpha 255, red 37, green 44, blue 56.
QColor chromeColor(quint32 value)
{
    return QColor::fromRgba(value);
}

// Common base of headings, section labels and matrix captions. Only font size, weight and colour
// are set, so alignment and stacking keep the component's defaults unless the caller changes them
// on the returned object.
std::shared_ptr<TextComponent> textChrome(const IdGenerator &ids, const QString &text, double x, double y,
                                          double width, double height, double fontSize, bool bold, quint32 color)
{
    auto label = std::make_shared<TextComponent>(ids(), text, x, y, width, height);
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = chromeColor(color);
    return label;
}

// Counts from 1, so "Src " with 3 gives "Src 1", "Src 2", "Src 3". Zero or a negative n gives an
// empty list.
QStringList numbered(const QString &prefix, int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << prefix + QString::number(i);
    return list;
}

} // namespace

// The names serve as variable values, dropdown options and keys of the stream map at once, so a
// camera added or renamed here changes all three together. The order matters too: the first entry
// is the fallback home of multiStreamCameraTile, which therefore needs at least one entry.
StreamUrlMap PageTemplateChrome::cameraTable()
{
    return {{QStringLiteral("Lobby"), QString()},
            {QStringLiteral("Entrance"), QString()},
            {QStringLiteral("Hall"), QString()},
            {QStringLiteral("Parking"), QString()}};
}

std::shared_ptr<TextComponent> PageTemplateChrome::title(const IdGenerator &ids, const QString &text)
{
    // The box runs from y 24 to 60, exactly where the subtitle's box begins; changing the height
    // or y here means moving the subtitle too.
    return textChrome(ids, text, 40, 24, 1100, 36, 28, true, kTextColor);
}

std::shared_ptr<TextComponent> PageTemplateChrome::subtitle(const IdGenerator &ids, const QString &text)
{
    return textChrome(ids, text, 40, 60, 1100, 22, 13, false, kMutedTextColor);
}

std::shared_ptr<TextComponent> PageTemplateChrome::sectionLabel(const IdGenerator &ids, const QString &text, double x,
                                                                double y, double width)
{
    // The upper-case text is what gets stored in the component, so "Deck" is kept as "DECK" and
    // the original spelling is lost.
    return textChrome(ids, text.toUpper(), x, y, width, 20, 11, true, kMutedTextColor);
}

// A text component with empty text, so that only its background fill shows. Height comes before
// width in the parameters, the reverse of the component's constructor, and swapped arguments would
// still compile.
std::shared_ptr<TextComponent> PageTemplateChrome::plate(quint32 color, const IdGenerator &ids, qint64 zIndex,
                                                         double height, double width, double x, double y)
{
    auto plate = std::make_shared<TextComponent>(ids(), QString(), x, y, width, height);
    plate->zIndex = zIndex;
    plate->backgroundColor = chromeColor(color);
    plate->locked = true;
    return plate;
}

ComponentPresetResult PageTemplateChrome::buttonGrid(const IdGenerator &ids, const ButtonGridArgs &a)
{
    // Seven labels with columns 0 make one row of seven. With columns 5, labels 5 and 6 land on
    // row 1 in columns 0 and 1.
    const qint64 columns = a.columns < 1 ? a.labels.size() : a.columns;
    ComponentPresetResult result;
    for (qint64 i = 0; i < a.labels.size(); ++i) {
        // No labels and no columns leave columns 0: nothing is placed then.
        const qint64 row = i / columns;
        const qint64 col = i % columns;
        // The step between cells is size plus gap. With x0 40, width 118 and gap 10, column 2
        // starts at 40 + 2 * 128 = 296.
        auto button = std::make_shared<ButtonComponent>(ids(), a.labels[i], a.x0 + col * (a.width + a.gap),
                                                        a.y0 + row * (a.height + a.gap), a.width, a.height);
        button->zIndex = i;
        button->backgroundColor = chromeColor(a.color);
        button->textColor = chromeColor(kTextColor);
        button->borderRadius = 10;
        button->fontSize = 14;
        // The group's index mappings below refer to these values by name, so the key "index" has
        // to stay the same in both places.
        button->groupIndexValues = GroupIndexValues{
            {QStringLiteral("rowIndex"), row}, {QStringLiteral("colIndex"), col}, {QStringLiteral("index"), i}};
        result.components << button;
    }
    ButtonGroup &group = result.group;
    group.id = ids();
    group.name = a.groupName;
    // The group refers to its buttons by id, in the row-by-row order in which they were placed.
    group.componentIds = componentIdsOf(result.components);
    group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    group.labelIndexMappings = {directIndexMapping(QStringLiteral("labelIndex"), QStringLiteral("index"))};
    group.gridColumns = columns;
    group.labelTemplate = QStringLiteral("Button {{labelIndex}}");
    // Every button is listed as custom-labelled, since its text came from the caller's labels and
    // not from the label template.
    group.customLabelIds = group.componentIds;
    // Has to follow the loop, as it records the geometry of the finished buttons.
    group.storeOriginalLayouts(result.components);
    return result;
}

// Labels, values and state colours belong together by position, so callers pass lists of equal
// length. The number of labels decides how many per-state icon texts and foreground colours are
// made.
std::shared_ptr<ToggleButtonComponent> PageTemplateChrome::toggle(const IdGenerator &ids, const ToggleArgs &a)
{
    const qsizetype n = a.labels.size();
    auto toggle = std::make_shared<ToggleButtonComponent>(ids(), a.labels, a.values, OptionalTexts(n, std::nullopt),
                                                          a.x, a.y, a.width, a.height);
    // A state without a colour still appends an empty entry; skipping it would shift the colours
    // of later states. Widening to 64 bits keeps the value positive: 0xFFC4A035 is stored as
    // 4291076149, where a signed 32-bit number would be negative.
    for (const std::optional<quint32> &color : a.stateColors)
        toggle->stateBackgroundArgb << (color ? std::optional<qint64>(*color) : std::nullopt);
    toggle->stateForegroundArgb = OptionalArgbs(n, qint64(kTextColor));
    // Without a first state colour the toggle takes the neutral fill.
    const std::optional<quint32> first = a.stateColors.isEmpty() ? std::nullopt : a.stateColors.first();
    toggle->backgroundColor = chromeColor(first.value_or(kControlFill));
    toggle->foregroundColor = chromeColor(kTextColor);
    toggle->fontSize = 13;
    toggle->bold = true;
    toggle->variableId = a.variableId;
    toggle->zIndex = a.zIndex;
    // The test is for empty text, not for a zero value, so a home of "0" is recorded like any
    // other. With an empty home the mappings are left untouched.
    if (!a.home.isEmpty())
        toggle->customValueMappings = {{"_templateHome", a.home}};
    return toggle;
}

std::shared_ptr<DropdownWithLabelComponent> PageTemplateChrome::dropdown(const IdGenerator &ids,
                                                                         const DropdownArgs &a)
{
    auto dropdown =
        std::make_shared<DropdownWithLabelComponent>(ids(), a.label, a.options, a.x, a.y, a.width, a.height);
    dropdown->backgroundColor = chromeColor(a.color);
    dropdown->labelColor = chromeColor(kMutedTextColor);
    dropdown->valueColor = chromeColor(kTextColor);
    dropdown->borderRadius = 10;
    dropdown->fontSize = 13;
    dropdown->groupIndexValues = a.groupIndexValues;
    dropdown->variableId = a.variableId;
    dropdown->zIndex = a.zIndex;
    return dropdown;
}

// Shows whole percentages from 0 to 100. The given colour goes only to the active part of the
// track; the background, thumb and texts use the common palette, and the height is the same for
// every fader.
std::shared_ptr<SliderComponent> PageTemplateChrome::slider(quint32 activeColor, const IdGenerator &ids,
                                                            const std::optional<QString> &variableId, double width,
                                                            double x, double y)
{
    auto slider = std::make_shared<SliderComponent>(ids(), x, y, width, 340);
    slider->zIndex = 2;
    slider->variableId = variableId;
    slider->min = 0;
    slider->max = 100;
    slider->step = 1;
    slider->valueMode = SliderValueMode::linear;
    slider->valueSuffix = QStringLiteral("%");
    slider->valueDecimals = 0;
    slider->vertical = true;
    slider->showValue = true;
    slider->commandOnDragEnd = true;
    slider->backgroundColor = chromeColor(kControlFill);
    slider->activeTrackColor = chromeColor(activeColor);
    slider->inactiveTrackColor = chromeColor(kInactiveTrack);
    slider->thumbColor = chromeColor(kTextColor);
    slider->labelColor = chromeColor(kMutedTextColor);
    slider->valueColor = chromeColor(kTextColor);
    slider->borderRadius = 10;
    return slider;
}

// The tile receives the whole map from variable value to stream URL, not a single URL. The tap
// actions should therefore write the same variable that is passed as variableId, with values that
// are keys of the map.
std::shared_ptr<RTSPComponent> PageTemplateChrome::streamTile(const IdGenerator &ids, const StreamTileArgs &a)
{
    auto tile = std::make_shared<RTSPComponent>(ids(), a.streamUrlByValue, a.x, a.y, a.width, a.height);
    tile->tapActions = a.tapActions;
    tile->variableId = a.variableId;
    tile->zIndex = a.zIndex;
    tile->tapTrigger = QStringLiteral("fullArea");
    tile->fit = ImageFit::cover;
    return tile;
}

QList<LayoutActionItem> PageTemplateChrome::streamPickTapActions(const QString &variableId)
{
    QList<LayoutActionItem> actions;
    for (const auto &[camera, url] : cameraTable()) {
        Q_UNUSED(url);
        if (camera.isEmpty())
            continue;
        // The camera name is both the action's text and the value it sets. It has to match the key
        // in the tile's stream map exactly.
        LayoutActionItem action(camera);
        action.setVariableId = variableId;
        action.setVariableValue = camera;
        actions << action;
    }
    return actions;
}

CameraTile PageTemplateChrome::multiStreamCameraTile(const IdGenerator &ids, const CameraTileArgs &a)
{
    // Drawn before both component ids, because the tile, its tap actions and the dropdown all
    // carry this variable. That sharing is what links a choice in either control to the other.
    const QString variable = ids();
    const StreamUrlMap cameras = cameraTable();
    bool known = false;
    for (const auto &entry : cameras)
        known = known || entry.first == a.home;
    // An unknown home falls back to the first camera, so the options and the recorded home below
    // always name an entry of the table.
    const QString home = known ? a.home : cameras.first().first;
    // The home camera leads the options and the others follow in table order: home "Hall" gives
    // Hall, Lobby, Entrance, Parking. The check in the loop keeps the home from being listed
    // twice.
    QStringList options{home};
    for (const auto &entry : cameras)
        if (entry.first != home)
            options << entry.first;

    CameraTile pair;
    pair.tile = streamTile(ids, {.height = a.height,
                                 .width = a.width,
                                 .x = a.x,
                                 .y = a.y,
                                 .streamUrlByValue = cameras,
                                 .tapActions = streamPickTapActions(variable),
                                 .variableId = variable,
                                 .zIndex = a.zIndex});
    // The dropdown sits 4 below the tile and is 36 high, so the pair takes a.height + 40 in all. A
    // tile at y 100 with height 200 puts it at 304. Callers stacking such pairs have to allow for
    // this.
    pair.dropdown = std::make_shared<DropdownWithLabelComponent>(ids(), a.label, options, a.x, a.y + a.height + 4,
                                                                 a.width, 36);
    pair.dropdown->zIndex = a.zIndex + 1;
    pair.dropdown->variableId = variable;
    pair.dropdown->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), a.linearIndex}};
    pair.dropdown->backgroundColor = chromeColor(kControlFill);
    pair.dropdown->labelColor = chromeColor(kMutedTextColor);
    pair.dropdown->valueColor = chromeColor(kTextColor);
    pair.dropdown->borderRadius = 10;
    // Stores the resolved home rather than a.home, so an unknown name never reaches the layout.
    pair.dropdown->customValueMappings = {{"_templateHome", home}};
    return pair;
}

QStringList PageTemplateChrome::sampleMatrixSources(int n)
{
    return numbered(QStringLiteral("Src "), n);
}

QStringList PageTemplateChrome::sampleMatrixOutputs(int n)
{
    return numbered(QStringLiteral("Out "), n);
}

TemplateChromeSet PageTemplateChrome::outputSourceDropdownMatrix(const IdGenerator &ids, const QStringList &outputs,
                                                                 const QStringList &sources)
{
    TemplateChromeSet set;
    for (qint64 i = 0; i < outputs.size(); ++i) {
        // Each output draws its variable id first and its dropdown id second; swapping them
        // changes which id each one receives from a sequential generator.
        const QString variable = ids();
        const qint64 row = i / 2;
        const qint64 col = i % 2;
        // Cells step by 280 across and 82 down, leaving gaps of 20 and 14. Output 3 is row 1,
        // column 1 and lands at x 320, y 222.
        set.components << dropdown(ids, {.color = kControlFill,
                                         .label = outputs[i],
                                         .options = sources,
                                         .height = 68,
                                         .width = 260,
                                         .x = 40.0 + col * 280,
                                         .y = 140.0 + row * 82,
                                         .groupIndexValues = GroupIndexValues{{QStringLiteral("index"), i},
                                                                              {QStringLiteral("rowIndex"), row},
                                                                              {QStringLiteral("colIndex"), col}},
                                         .variableId = variable,
                                         .zIndex = i});
    }
    // One group spans all dropdowns, although each keeps its own variable. It is added even when
    // there are no outputs, then without components.
    ButtonGroup group;
    group.id = ids();
    group.componentIds = componentIdsOf(set.components);
    group.name = QStringLiteral("Output source select");
    group.childType = GroupChildType::dropdownWithLabel;
    group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    group.optionsList = sources;
    // Has to agree with the division and remainder by 2 that placed the dropdowns.
    group.gridColumns = 2;
    group.storeOriginalLayouts(set.components);
    set.groups << group;
    return set;
}

TemplateChromeSet PageTemplateChrome::crosspointTapMatrix(const IdGenerator &ids, const QStringList &outputs,
                                                          const QStringList &sources)
{
    const qint64 sourceCount = sources.size();
    TemplateChromeSet set;
    for (qint64 j = 0; j < sourceCount; ++j) {
        // Headers use the same x formula as the buttons below, so both must change together. They
        // end at y 168, 8 above the first row.
        auto header = textChrome(ids, sources[j], 144.0 + j * 152, 140, 140, 28, 12, true, kMutedTextColor);
        header->alignment = QStringLiteral("center");
        set.components << header;
    }
    for (qint64 i = 0; i < outputs.size(); ++i) {
        // One variable per output row: its buttons share it and each writes its own source name,
        // so a row holds one chosen source at a time. Source names should differ, as two equal
        // ones would write the same value.
        const QString variable = ids();
        // Rows are 64 high with a gap of 10, so output 2 starts at 176 + 2 * 74 = 324.
        const double y = 176.0 + i * 74;
        auto label = textChrome(ids, outputs[i], 48, y, 88, 64, 13, true, kTextColor);
        label->alignment = QStringLiteral("right");
        set.components << label;
        // Collected apart from the label, because the row's group must bind the buttons only.
        QList<ComponentPtr> buttons;
        for (qint64 j = 0; j < sourceCount; ++j) {
            auto button = std::make_shared<ButtonComponent>(ids(), sources[j], 144.0 + j * 152, y, 140, 64);
            // Numbers the buttons through the whole matrix, not per row: with 4 sources, output 2
            // and source 1 give 2 * 4 + 1 = 9. The "index" value below uses the same number.
            button->zIndex = i * sourceCount + j;
            button->backgroundColor = chromeColor(kControlFill);
            button->textColor = chromeColor(kTextColor);
            button->borderRadius = 10;
            button->fontSize = 12;
            button->variableId = variable;
            button->selectionValue = sources[j];
            button->variableShowSelected = true;
            button->groupIndexValues = GroupIndexValues{{QStringLiteral("rowIndex"), i},
                                                        {QStringLiteral("colIndex"), j},
                                                        {QStringLiteral("index"), i * sourceCount + j}};
            buttons << button;
        }
        set.components << buttons;
        ButtonGroup group;
        group.id = ids();
        group.name = QStringLiteral("Route ") + outputs[i];
        group.componentIds = componentIdsOf(buttons);
        group.childType = GroupChildType::button;
        // Within one group only the column varies. The row is the same for all its buttons, so its
        // mapping is also given the row number i.
        group.indexMappings = {directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex")),
                               directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex"), i)};
        group.sharedVariableId = variable;
        group.sharedVariableShowSelected = true;
        group.gridColumns = sourceCount;
        group.optionsList = sources;
        group.storeOriginalLayouts(buttons);
        set.groups << group;
    }
    return set;
}

TemplateChromeSet PageTemplateChrome::matrixUtilityChrome(const IdGenerator &ids, double top)
{
    TemplateChromeSet set;
    set.components << sectionLabel(ids, QStringLiteral("Deck"), 40, top, 200);
    // The deck starts 28 below top, leaving 8 under the 20 high section label. Five buttons at a
    // step of 128 end at x 670, clear of the lock toggle at 696; a sixth would overlap it.
    ComponentPresetResult deck = buttonGrid(
        ids, {.color = kAccentFill,
              .columns = 5,
              .labels = {QStringLiteral("Take"), QStringLiteral("Blank"), QStringLiteral("Freeze"),
                         QStringLiteral("Preset A"), QStringLiteral("Preset B")},
              .groupName = QStringLiteral("Matrix deck actions"),
              .height = 48,
              .width = 118,
              .gap = 10,
              .x0 = 40,
              .y0 = top + 28});
    set.components << deck.components;

    const QString lockVariable = ids();
    // The home is the second value, so the recorded start is "Locked". The toggle's plain
    // background still takes the first state's colour.
    auto lock = toggle(ids, {.home = QStringLiteral("1"),
                             .stateColors = {kControlFill, kAmber},
                             .labels = {QStringLiteral("Unlocked"), QStringLiteral("Locked")},
                             .values = {QStringLiteral("0"), QStringLiteral("1")},
                             .variableId = lockVariable,
                             .height = 48,
                             .width = 148,
                             .x = 696,
                             .y = top + 28});
    const QString afvVariable = ids();
    // Starts 10 to the right of the lock toggle, which ends at 844, and has a variable of its own
    // so that the two switch independently. Its recorded start is "AFV Off".
    auto afv = toggle(ids, {.home = QStringLiteral("0"),
                            .stateColors = {kControlFill, kGreen},
                            .labels = {QStringLiteral("AFV Off"), QStringLiteral("AFV On")},
                            .values = {QStringLiteral("0"), QStringLiteral("1")},
                            .variableId = afvVariable,
                            .height = 48,
                            .width = 148,
                            .x = 854,
                            .y = top + 28});
    const QList<ComponentPtr> toggles{lock, afv};
    set.components << toggles;

    ButtonGroup toggleGroup;
    toggleGroup.id = ids();
    toggleGroup.componentIds = componentIdsOf(toggles);
    toggleGroup.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    toggleGroup.name = QStringLiteral("Matrix deck toggles");
    toggleGroup.childType = GroupChildType::toggleButton;
    toggleGroup.storeOriginalLayouts(toggles);
    // The deck's group already refers to its buttons by id, so it can be added unchanged once
    // those buttons are in the set.
    set.groups << deck.group << toggleGroup;
    return set;
}

// Changes the buttons in place through their shared pointers, so every holder of them sees the new
// look. Text colour and corner radius are reset as well, and components of other types are passed
// over.
void PageTemplateChrome::recolorButtons(ComponentPresetResult &preset, quint32 color)
{
    for (const ComponentPtr &component : std::as_const(preset.components)) {
        if (auto *button = dynamic_cast<ButtonComponent *>(component.get())) {
            button->backgroundColor = chromeColor(color);
            button->textColor = chromeColor(kTextColor);
            button->borderRadius = 10;
        }
    }
}

// The offset is relative and adds up: two calls with dx 10 move the preset by 20. Recording comes
// after the loop, since the group would otherwise keep the geometry from before the move.
void PageTemplateChrome::offsetPreset(ComponentPresetResult &preset, double dx, double dy)
{
    for (const ComponentPtr &component : std::as_const(preset.components)) {
        component->x += dx;
        component->y += dy;
    }
    preset.group.storeOriginalLayouts(preset.components);
}

} // namespace kelzo::layout
