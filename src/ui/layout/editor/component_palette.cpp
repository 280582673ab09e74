/*
 * Builds the scrolling list of palette entries and makes the components behind them. A draggable
 * entry gets a factory that runs createComponent with its label, and the result travels through
 * the drop pointer. Row, Grid and the presets instead start a coroutine on a click, which may wait
 * for a dialog and then hands a list of components to onComponentsAdded. Since the palette can be
 * gone when such a wait ends, those coroutines hold a QPointer to it and test that before touching
 * members again. New ids come from the PaletteIds in the inputs.
 */
#include "ui/layout/editor/component_palette.h"

#include "core/layout/document/layout_document.h"
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/editor/palette_ids.h"
#include "core/layout/editor/presets/row_grid_creation.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/matrix_preset_dialog.h"
#include "ui/layout/editor/dialogs/row_grid_dialog.h"
#include "ui/layout/editor/palette_entry.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kKitsColor(0xFF, 0xD5, 0x4F);

const QStringList kThreeOptions = {QStringLiteral("Option 1"), QStringLiteral("Option 2"), QStringLiteral("Option 3")};

// Label, icon, in palette order.
const QList<std::pair<QString, QString>> kDraggable = {
    {QStringLiteral("Button"), QStringLiteral("smart_button")},
    {QStringLiteral("Text"), QStringLiteral("text_fields")},
    {QStringLiteral("Dropdown"), QStringLiteral("arrow_drop_down_circle")},
    {QStringLiteral("Dropdown Button"), QStringLiteral("list")},
    {QStringLiteral("Slider"), QStringLiteral("tune")},
    {QStringLiteral("Cyclic toggle"), QStringLiteral("loop")},
    {QStringLiteral("Toggle group"), QStringLiteral("view_week")},
    {QStringLiteral("Image"), QStringLiteral("image")},
    {QStringLiteral("Stream preview"), QStringLiteral("videocam")},
    {QStringLiteral("Popup Menu"), QStringLiteral("menu")},
    {QStringLiteral("Page Jump Button"), QStringLiteral("launch")},
    {QStringLiteral("Device Panel Button"), QStringLiteral("settings_remote")},
    {QStringLiteral("Page Jump Dropdown"), QStringLiteral("layers")},
};

QFrame *divider(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    setDivider(rule);
    return rule;
}

} // namespace

// m_presets is filled once here and not changed later, so the index each preset entry captures
// keeps pointing at its own definition.
ComponentPalette::ComponentPalette(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_presets(componentPresets())
{
    setObjectName(QStringLiteral("componentPalette"));
    setMinimumWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("paletteScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_scroll);
    outer->addWidget(m_scroll);
    auto *body = new QWidget(m_scroll);
    setTransparent(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(6);

    for (const auto &[label, icon] : kDraggable) {
        auto *entry = new PaletteEntry(label, icon, body);
        // The label doubles as the key that createComponent compares, so renaming an entry in
        // kDraggable without its matching branch makes the factory return null. Each call of the
        // factory makes a fresh component with a new id.
        const QString kind = label;
        entry->setDraggable([this, kind] { return createComponent(kind); }, m_inputs.dropPointer);
        column->addWidget(entry);
    }
    column->addWidget(divider(body));
    for (const bool isGrid : {false, true}) {
        auto *entry = new PaletteEntry(isGrid ? QStringLiteral("Grid") : QStringLiteral("Row"),
                                       isGrid ? QStringLiteral("grid_on") : QStringLiteral("view_column"), body);
        connect(entry, &QAbstractButton::clicked, this, [this, isGrid] {
            detachShown(this, addRowOrGrid(isGrid), isGrid ? QStringLiteral("Adding a grid") : QStringLiteral("Adding a row"));
        });
        column->addWidget(entry);
    }
    column->addWidget(divider(body));

    m_presetsHeader = new PaletteEntry(QStringLiteral("Presets"), QStringLiteral("widgets"), body);
    m_presetsHeader->setObjectName(QStringLiteral("palette_presets_section"));
    m_presetsHeader->setSubtitle(QStringLiteral("Layout shortcuts"));
    m_presetsHeader->setTrailingText(QString::number(m_presets.size()));
    column->addWidget(m_presetsHeader);
    m_presetsBody = new QWidget(body);
    setTransparent(m_presetsBody);
    auto *presets = new QVBoxLayout(m_presetsBody);
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(6);
    m_kits = new PaletteEntry(QStringLiteral("Layout kits..."), QStringLiteral("inventory_2"), m_presetsBody);
    m_kits->setLabelColor(kKitsColor);
    // Decided once, at construction: without a callback the entry is shown disabled and gets no
    // click handler.
    if (m_inputs.onOpenLayoutKitCatalog) {
        connect(m_kits, &QAbstractButton::clicked, this,
                [this] { detachShown(this, openLayoutKits(), QStringLiteral("Opening the layout kits")); });
    } else {
        m_kits->setEnabled(false);
        m_kits->setToolTip(QStringLiteral("Layout kits are not available in this version."));
    }
    presets->addWidget(m_kits);
    for (qsizetype i = 0; i < m_presets.size(); ++i) {
        auto *entry = new PaletteEntry(m_presets.at(i).label, m_presets.at(i).icon, m_presetsBody);
        entry->setObjectName(QStringLiteral("palette_preset_") + m_presets.at(i).id);
        connect(entry, &QAbstractButton::clicked, this, [this, i] {
            detachShown(this, addPreset(i), QStringLiteral("Adding a preset"));
        });
        m_presetEntries << entry;
        presets->addWidget(entry);
    }
    column->addWidget(m_presetsBody);
    column->addStretch(1);
    m_scroll->setWidget(body);
    connect(m_presetsHeader, &QAbstractButton::clicked, this, [this] { setPresetsOpen(!presetsOpen()); });
    // Closed only after the header and body exist, as the call updates both. Going through the
    // method also gives the header its first arrow and accessible name.
    setPresetsOpen(false);
}

QStringList ComponentPalette::draggableLabels()
{
    QStringList labels;
    for (const auto &entry : kDraggable)
        labels << entry.first;
    return labels;
}

bool ComponentPalette::presetsOpen() const
{
    // isHidden tells whether the body itself was hidden. isVisible would also be false while the
    // palette or a parent is not shown, so an open section would be reported as closed.
    return !m_presetsBody->isHidden();
}

void ComponentPalette::setPresetsOpen(bool open)
{
    m_presetsBody->setVisible(open);
    m_presetsHeader->setTrailingIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    m_presetsHeader->setAccessibleName(open ? QStringLiteral("Presets, open") : QStringLiteral("Presets, closed"));
}

PaletteEntry *ComponentPalette::entry(const QString &label) const
{
    // Finds by object name and returns null when nothing matches. Entries renamed in the
    // constructor answer to the rest of that name: the section header is found with
    // "presets_section", not with "Presets".
    return findChild<PaletteEntry *>(QStringLiteral("palette_") + label);
}

IdGenerator ComponentPalette::idGenerator() const
{
    // The raw pointer is captured instead of this, so a generator held by a waiting preset does
    // not depend on the palette. The PaletteIds object has to outlive the generators made from it.
    PaletteIds *ids = m_inputs.ids;
    return [ids] { return ids->next(); };
}

// With pages A, B and C the target is B; with A alone it is A; with no page or no document the
// button stays without a target.
std::optional<QString> ComponentPalette::pageJumpTarget() const
{
    if (!m_inputs.document)
        return std::nullopt;
    const QList<PagePtr> &pages = m_inputs.document->layout().pages;
    if (pages.size() >= 2)
        return pages.at(1)->id;
    if (pages.size() == 1)
        return pages.first()->id;
    return std::nullopt;
}

ComponentPtr ComponentPalette::createComponent(const QString &label) const
{
    // The id is taken before the label is matched, so an unknown label uses one up as well.
    // Positions are zero below because the canvas sets x and y on the drop.
    const QString id = m_inputs.ids->next();
    if (label == QLatin1String("Button"))
        return std::make_shared<ButtonComponent>(id, QStringLiteral("Button"), 0, 0, 100, 50);
    if (label == QLatin1String("Text")) {
        auto text = std::make_shared<TextComponent>(id, QStringLiteral("Text"), 0, 0, 100, 30);
        text->color = kWhite;
        return text;
    }
    if (label == QLatin1String("Dropdown"))
        return std::make_shared<DropdownComponent>(id, kThreeOptions, 0, 0, 150, 50);
    if (label == QLatin1String("Dropdown Button")) {
        auto dropdown =
            std::make_shared<DropdownWithLabelComponent>(id, QStringLiteral("Label"), kThreeOptions, 0, 0, 100, 50);
        dropdown->backgroundColor = QColor::fromRgba(0xFF2196F3u);
        dropdown->labelColor = kWhite;
        dropdown->valueColor = kWhite;
        return dropdown;
    }
    if (label == QLatin1String("Slider")) {
        auto slider = std::make_shared<SliderComponent>(id, 0, 0, 200, 56);
        slider->min = 0;
        slider->max = 100;
        slider->step = 1;
        slider->label = QStringLiteral("Volume");
        return slider;
    }
    const QStringList states = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    // The two toggle constructors take these lists in opposite order: the cyclic toggle gets
    // states third and none fourth, the group gets none third and states fourth. Both lists have
    // three entries, one per label.
    const OptionalTexts none = {std::nullopt, std::nullopt, std::nullopt};
    if (label == QLatin1String("Cyclic toggle"))
        return std::make_shared<ToggleButtonComponent>(
            id, QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, states, none, 0, 0, 200, 48);
    if (label == QLatin1String("Toggle group"))
        return std::make_shared<ToggleGroupComponent>(
            id, QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, none, states, 0, 0, 300, 48);
    if (label == QLatin1String("Image")) {
        auto image = std::make_shared<ImageComponent>(id, QString(), 0, 0, 100, 100);
        image->locked = false;
        image->lockAspectRatio = true;
        // Matches the 100 by 100 starting size; with the ratio locked, a different default size
        // needs a different value here.
        image->aspectRatio = 1.0;
        return image;
    }
    if (label == QLatin1String("Stream preview"))
        return std::make_shared<RTSPComponent>(id, StreamUrlMap(), 0, 0, 320, 240);
    if (label == QLatin1String("Popup Menu"))
        return std::make_shared<PopupMenuComponent>(id, QStringLiteral("Menu"), 0, 0, 180, 40);
    if (label == QLatin1String("Page Jump Button")) {
        auto jump = std::make_shared<PageJumpButtonComponent>(id, QStringLiteral("Go to page"), 0, 0, 120, 50);
        jump->targetPageId = pageJumpTarget();
        return jump;
    }
    if (label == QLatin1String("Device Panel Button"))
        return std::make_shared<DevicePanelButtonComponent>(id, QStringLiteral("Remote"), 0, 0, 120, 50);
    if (label == QLatin1String("Page Jump Dropdown"))
        return std::make_shared<PageJumpDropdownComponent>(id, QStringLiteral("Pages"), 0, 0, 180, 56);
    return nullptr;
}

QCoro::Task<> ComponentPalette::addRowOrGrid(bool isGrid)
{
    if (!m_inputs.document)
        co_return;
    const QPointer<ComponentPalette> self(this);
    // Copied before the wait, so the dialog works on its own lists even if the document changes
    // while it is open.
    const QList<LayoutCommand> commands = m_inputs.document->layout().commands;
    const LayoutVariables variables = m_inputs.document->layout().variables;
    const std::optional<RowGridDialogResult> result = co_await runRowOrGridFlow(this, commands, variables, isGrid);
    // self is tested first because members may be read only while the palette exists. A dialog
    // closed without a result, or a palette hidden in the meantime, adds nothing.
    if (!self || !result || !self->isVisible())
        co_return;
    placeRowOrGrid(*result);
}

void ComponentPalette::placeRowOrGrid(const RowGridDialogResult &result)
{
    std::optional<RowGridCreation> created;
    try {
        // createRowOrGrid may refuse the input by throwing; its message is shown to the user and
        // the layout page receives no part of the group.
        created = createRowOrGrid(result, idGenerator());
    } catch (const std::invalid_argument &error) {
        showNSnackbar(this, QString::fromUtf8(error.what()));
        return;
    }
    if (!created || !m_inputs.onComponentsAdded)
        return;
    m_inputs.onComponentsAdded(created->components, created->group, std::nullopt, created->placementLabel);
}

QCoro::Task<> ComponentPalette::addPreset(qsizetype index)
{
    if (!m_inputs.document || index < 0 || index >= m_presets.size())
        co_return;
    const QPointer<ComponentPalette> self(this);
    // Copied into the coroutine frame, so the builder being run stays alive if the palette is
    // deleted during the wait.
    const ComponentPresetDefinition preset = m_presets.at(index);
    const IdGenerator ids = idGenerator();
    std::optional<ComponentPresetResult> built;
    // A synchronous builder wins when both are set; with neither, built stays empty and nothing is
    // added.
    if (preset.buildSync) {
        built = preset.buildSync(ids);
    } else if (preset.buildAsync) {
        // This lambda is a coroutine and reads self from its closure, so the closure is kept in a
        // named local that lives across the co_await.
        const MatrixPresetDialogOpener opener = [self]() -> QCoro::Task<std::optional<MatrixPresetDialogResult>> {
            return MatrixPresetDialog::show(self);
        };
        built = co_await preset.buildAsync(opener, ids);
    }
    if (!self || !built || !self->isVisible() || !self->m_inputs.onComponentsAdded)
        co_return;
    const QList<ComponentPtr> components = built->components;
    self->m_inputs.onComponentsAdded(components, built->group, std::nullopt, preset.label);
}

QCoro::Task<> ComponentPalette::openLayoutKits()
{
    if (!m_inputs.onOpenLayoutKitCatalog)
        co_return;
    // Called through a copy in the coroutine frame: if the palette is destroyed while the catalog
    // is open, the function in m_inputs goes with it, but the captures of the running callback
    // stay alive.
    const std::function<QCoro::Task<>()> open = m_inputs.onOpenLayoutKitCatalog;
    co_await open();
}

} // namespace kelzo::layout
