/*
 * Turns the device's desired scene, last applied scene and sources into the widgets of the page,
 * and works out how tall the pane canvas may be. buildScene reads the state once and hands it to
 * the build functions, whose widgets go back to the scaffold as slots and stay in members for
 * later measuring. The canvas comes last because its height depends on the warning, the preset row
 * and the apply bar. User actions return through callbacks that hold the page by QPointer and
 * start its tasks. A resize compares the new sizes with those of the last build and asks the scene
 * to rebuild when they differ.
 */
#include "ui/devices/kv751/main_page.h"

#include "ui/base/theme.h"
#include "ui/devices/kv751/source_text.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// How the page's scene is built from the device's state and sized to the page.

namespace kelzo::kv751 {

namespace {

// The height of the pane canvas: as large as its part of the page lets it
// be, beside the sources in a wide page and above them otherwise. `above`
// and `below` are the heights of what shares its column.
qreal kv751CanvasHeight(const RemoteSceneLayoutInfo &info, QSize page, qreal aspect, int above, int below)
{
    // The scaffold's own line above the slots.
    constexpr int kTitleRow = 24;
    int width = 0;
    int room = 0;
    if (info.wide) {
        // Margins and the gap between the columns, then the canvas column's five ninths.
        width = (page.width() - 3 * info.pad) * 5 / 9;
        // Integer arithmetic, so the multiplication has to come before the division: 5 / 9 on its
        // own would be 0. The same holds for the 6 / 10 below.
        room = page.height() - kTitleRow - above - below - 5 * info.gap;
    } else {
        width = page.width() - 2 * info.pad;
        // The canvas shares the height with the sources, six to four.
        room = (page.height() - kTitleRow - above - below - 7 * info.gap) * 6 / 10;
    }
    // The tighter of the two limits wins. With pad 16, gap 12, a wide page of 1200 by 800, 40
    // above and 50 below, the width is (1200 - 48) * 5 / 9 = 640 and the room 800 - 24 - 40 - 50 -
    // 60 = 626; at an aspect of 16:9 the width allows 360, so the canvas is 360 high. The floor of
    // 120 also covers a negative room, and may then exceed what the page has.
    return std::max(120.0, std::min(qreal(room), qreal(width) / aspect));
}

// Beside the canvas the source chips take their column's width, two to a
// row where the column holds two, as buttons of a comfortable height.
void kv751GrowChips(RemoteSourceChipBar *bar, int pageWidth, int pad)
{
    constexpr int kChipHeight = 48;
    constexpr int kSpacing = 4;
    // The column's four ninths, less the scaffold's side space, and a little for rounding.
    const int column = (pageWidth - 3 * pad) * 4 / 9 - pad - 8;
    // Two chips need 284 pixels. A page of 1200 with pad 16 gives a column of 512 - 16 - 8 = 488,
    // so two chips of (488 - 4) / 2 = 242 each; a page of 600 gives 221 and one chip to a row. On
    // a very narrow page the column turns negative, which the lower bound of 0 below catches.
    const int perRow = column >= 2 * 140 + kSpacing ? 2 : 1;
    const int width = std::max((column - (perRow - 1) * kSpacing) / perRow, 0);
    // A chip whose text needs more than its share keeps its own hint as the minimum, so a long
    // label may take a row for itself.
    for (QWidget *chip : bar->chips())
        chip->setMinimumSize(std::max(width, chip->sizeHint().width()), kChipHeight);
}


// Panes: all pending when the structure changed since the last apply.
QList<RemotePaneItem> kv751ScenePanes(const DesiredScene &desired, const std::optional<LastAppliedScene> &applied,
                                      const QList<Ip694Source> &sources, int focusedSlot)
{
    const LayoutTemplate layout = Ip694LayoutCatalog::resolve(desired.cells, desired.templateId);
    // The structure differs when the template changed or when just one of the two scenes is
    // freeform. Without a last apply this is false, and the panes are judged by their source alone
    // further down.
    const bool structureChanged =
        applied
        && (applied->templateId != desired.templateId
            || (desired.isFreeform() != (applied->cells && !applied->cells->isEmpty())));
    QList<RemotePaneItem> panes;
    for (const LayoutCell &cell : layout.cells) {
        RemotePaneItem pane;
        pane.index = cell.index;
        pane.x = cell.frac.x;
        pane.y = cell.frac.y;
        pane.w = cell.frac.w;
        pane.h = cell.frac.h;
        const std::optional<QString> id = desired.slotMap.value(cell.index);
        // A pane without a source keeps an empty label. An id that is not among the sources is
        // shown as it is, so the pane does not look empty.
        if (id && !id->isEmpty()) {
            pane.label = *id;
            for (const Ip694Source &source : sources)
                if (source.id == *id) {
                    pane.label = source.label;
                    break;
                }
        }
        pane.selected = cell.index == focusedSlot;
        // Three cases in order: a new structure makes each pane pending, even one whose source is
        // unchanged; with nothing applied yet, a pane is pending once it has a source; otherwise
        // its entry is compared with the applied one of the same index.
        if (structureChanged)
            pane.pending = true;
        else if (!applied)
            pane.pending = id && !id->isEmpty();
        else
            pane.pending = !SlotMap::sameEntry(id, applied->slotMap.value(cell.index));
        panes << pane;
    }
    return panes;
}

} // namespace

// Builds the widgets of one scene from a single reading of the device, so that panes, chips and
// the pending count agree with each other. The members set here are read again by the height
// functions and by resizeEvent.
RemoteSceneSlots MainPage::buildScene(QWidget *parent, const RemoteSceneLayoutInfo &info)
{
    RemoteSceneSlots parts;
    // Has to run before the panes and chips are built, as both read m_focusedSlot.
    ensureFocusSlot();
    const bool compact = info.compact;
    const DesiredScene desired = m_device->desired();
    const std::optional<LastAppliedScene> applied = m_device->lastApplied();
    const QList<Ip694Source> sources = m_device->sources();
    const ColorScheme scheme = colorScheme();

    m_warning = buildChannelWarning(parent, compact);
    parts.banner = m_warning;
    m_presetRow = buildPresetRow(parent, desired);
    parts.header = m_presetRow;

    const QList<RemotePaneItem> panes = kv751ScenePanes(desired, applied, sources, m_focusedSlot);
    const bool mayAssign = allowed(QStringLiteral("assignSources"));
    // Just one of the two is built below, so both are cleared first; otherwise the other would
    // still point to a widget of the previous scene.
    m_chips = nullptr;
    m_emptyHint = nullptr;
    if (sources.isEmpty()) {
        m_emptyHint = buildEmptySourcesHint(parent, compact);
        parts.sources = m_emptyHint;
    } else {
        m_chips = buildSourceChips(parent, info, desired, sources, mayAssign);
        parts.sources = m_chips;
    }

    // Cleared first so that heightBelow counts nothing when the lock does not allow applying.
    m_applyBar = nullptr;
    if (allowed(QStringLiteral("applyLayout"))) {
        m_applyBar = buildApplyBar(parent, desired.pendingChangeCount(applied), scheme.primary, compact);
        parts.applyBar = m_applyBar;
    }

    // Last on purpose: the canvas height is measured from m_warning, m_presetRow and m_applyBar,
    // which must belong to this build by now.
    m_canvas = buildPaneCanvas(parent, info, panes, mayAssign, scheme.primary);
    parts.canvas = m_canvas;
    return parts;
}

// Returns null when the device has a decoder channel; the banner slot then stays empty and
// heightAbove adds nothing for it.
QLabel *MainPage::buildChannelWarning(QWidget *parent, bool compact)
{
    if (!Ip694ScenePersistence::decoderChannelOf(m_device->item).isEmpty())
        return nullptr;
    auto *warning = new QLabel(compact ? QStringLiteral("Set decoder channel in device edit before Apply.")
                                       : QStringLiteral("Set decoder channel on the device edit page before Apply."),
                               parent);
    warning->setObjectName(QStringLiteral("decoderChannelWarning"));
    warning->setWordWrap(true);
    setTextRole(warning, compact ? TextRole::fieldError : TextRole::error);
    return warning;
}

PresetRow *MainPage::buildPresetRow(QWidget *parent, const DesiredScene &desired)
{
    // Filled by position, in the order of the fields of PresetRowState. The last three are all
    // bool, so swapping two of them would still compile and would give a control the wrong
    // permission.
    PresetRowState presetState{m_presets,
                               m_selectedPresetId,
                               desired,
                               m_busy,
                               allowed(QStringLiteral("changePreset")),
                               allowed(QStringLiteral("presetStickyLock")),
                               allowed(QStringLiteral("managePresets"))};
    QPointer<MainPage> self(this);
    return new PresetRow(
        presetState, [self] { if (self) detachShown(self, self->restorePreset(), QStringLiteral("Restore preset")); },
        [self](const Ip694ScenePreset &preset) {
            if (self)
                detachShown(self, self->togglePresetLock(preset), QStringLiteral("Lock preset"));
        },
        [self](const Ip694ScenePreset &preset) {
            if (self)
                detachShown(self, self->selectPreset(preset), QStringLiteral("Select preset"));
        },
        parent);
}

QWidget *MainPage::buildEmptySourcesHint(QWidget *parent, bool compact)
{
    const bool mayEdit = allowed(QStringLiteral("editSources"));
    auto *hint = new QWidget(parent);
    hint->setObjectName(QStringLiteral("emptySourcesHint"));
    auto *column = new QVBoxLayout(hint);
    column->setContentsMargins(0, 0, 0, 0);
    QString text;
    if (!mayEdit)
        text = compact ? QStringLiteral("No sources available.")
                       : QStringLiteral("No sources available. Ask an integrator to unlock source editing.");
    else
        text = compact ? QStringLiteral("Use ⋮ → Add / edit sources.")
                       : QStringLiteral("Use ⋮ → Add / edit sources to build the library.");
    auto *label = new QLabel(text, hint);
    label->setObjectName(QStringLiteral("emptySourcesText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, compact ? TextRole::fieldError : TextRole::error);
    column->addWidget(label);
    // While the page is busy the text stays and the button is left out, so the hint needs a
    // rebuild once the work ends.
    if (mayEdit && !m_busy) {
        auto *edit = new QPushButton(QStringLiteral("Add / edit sources"), hint);
        edit->setObjectName(QStringLiteral("editSourcesButton"));
        setButtonKind(edit, ButtonKind::link);
        connect(edit, &QPushButton::clicked, this, [self = QPointer<MainPage>(this)] {
            if (self)
                detachShown(self, self->editSources(), QStringLiteral("Sources"));
        });
        column->addWidget(edit, 0, Qt::AlignHCenter);
    }
    return hint;
}

RemoteSourceChipBar *MainPage::buildSourceChips(QWidget *parent, const RemoteSceneLayoutInfo &info,
                                                const DesiredScene &desired, const QList<Ip694Source> &sources,
                                                bool mayAssign)
{
    // A slot without a value and a slot with an empty id both count as empty here.
    const std::optional<QString> focused = desired.slotMap.value(m_focusedSlot);
    const bool focusedEmpty = !focused || focused->isEmpty();
    RemoteSourceChipBarOptions options;
    // The Empty chip leads the row. Its two flags are opposites: the first marks the focused pane
    // as empty, the second is set while there is something to clear.
    options.items << RemoteSourceChipItem{kEmptyChipId, QStringLiteral("Empty"), QStringLiteral("Clear focused window"),
                                          focusedEmpty, !focusedEmpty};
    // Hidden sources get no chip. When the focused pane holds a hidden one, no chip is marked, the
    // Empty chip included.
    for (const Ip694Source &source : sources)
        if (source.visible)
            options.items << RemoteSourceChipItem{source.id, source.label, ip694SourceSubtitle(source),
                                                  !focusedEmpty && *focused == source.id, false};
    options.showFilter = false;
    options.alignment = Qt::AlignHCenter;
    // Without the permission the callback stays unset. Being busy is tested at the click rather
    // than here, so work begun after the build still blocks an assignment.
    if (mayAssign)
        options.onSelect = [self = QPointer<MainPage>(this)](const QString &id) {
            if (self && !self->m_busy)
                detachShown(self, self->assignFromChip(id), QStringLiteral("Assign source"));
        };
    auto *chips = new RemoteSourceChipBar(options, parent);
    chips->setObjectName(QStringLiteral("sourceChips"));
    // The chips need the scene's real width, and m_scene may still be null at this point; they
    // then keep their natural size.
    if (info.wide && m_scene)
        kv751GrowChips(chips, m_scene->width(), info.pad);
    return chips;
}

RemoteStagedApplyBar *MainPage::buildApplyBar(QWidget *parent, int count, const QColor &primary, bool compact)
{
    QPointer<MainPage> self(this);
    return new RemoteStagedApplyBar(
        count, primary, m_busy, compact,
        [self, count] {
            // The count is the one from the build. With 3 pending changes this calls apply(false),
            // with none it calls apply(true), as the third callback does whatever the count.
            if (self)
                detachShown(self, self->apply(count == 0), QStringLiteral("Apply"));
        },
        [self] {
            if (self)
                detachShown(self, self->discard(), QStringLiteral("Discard"));
        },
        [self] {
            if (self)
                detachShown(self, self->apply(true), QStringLiteral("Apply"));
        },
        parent);
}

RemotePaneCanvas *MainPage::buildPaneCanvas(QWidget *parent, const RemoteSceneLayoutInfo &info,
                                            const QList<RemotePaneItem> &panes, bool mayAssign, const QColor &primary)
{
    QPointer<MainPage> self(this);
    const Ip694CanvasInfo &canvasInfo = Ip694CanvasX::info(Ip694ScenePersistence::canvasOf(m_device->item));
    // Stays empty while the page is busy or assigning is not allowed, so the canvas gets no way to
    // clear a pane.
    std::function<void(int)> onClear;
    if (!m_busy && mayAssign)
        onClear = [self](int slot) {
            if (self)
                detachShown(self, self->clearSlot(slot), QStringLiteral("Clear pane"));
        };
    // These three members record what this build was sized for, and resizeEvent compares against
    // them. The aspect must be set before the height, which is computed from it; a canvas of 1920
    // by 1080 gives about 1.78.
    m_builtWidth = m_scene ? m_scene->width() : parent->width();
    m_canvasAspect = qreal(canvasInfo.width) / qreal(canvasInfo.height);
    m_canvasHeight = kv751CanvasHeight(info, m_scene ? m_scene->size() : parent->size(), m_canvasAspect, heightAbove(),
                                       heightBelow());
    auto *canvas = new RemotePaneCanvas(
        panes, m_canvasAspect, primary,
        [self](int slot) {
            if (!self)
                return;
            // Choosing a pane moves the focus on the page and changes nothing on the device. The
            // rebuild marks the pane and lets the chips show its source.
            self->m_focusedSlot = slot;
            self->rebuild();
        },
        onClear, m_canvasHeight, info.compact, parent);
    canvas->setObjectName(QStringLiteral("paneCanvas"));
    return canvas;
}

int MainPage::heightAbove() const
{
    const int gap = m_scene ? m_scene->layoutInfo().gap : RemoteSceneLayoutInfo().gap;
    int height = m_presetRow ? m_presetRow->sizeHint().height() : 0;
    // The warning wraps, so its height depends on its width. It is measured at half the scene, 500
    // for a scene of 1000, and at 120 at the least, which is also the width used while there is no
    // scene.
    if (m_warning)
        height += m_warning->heightForWidth(std::max(m_scene ? m_scene->width() / 2 : 0, 120)) + gap;
    return height;
}

int MainPage::heightBelow() const
{
    return m_applyBar ? m_applyBar->sizeHint().height() : 0;
}

// The canvas and the chips follow the page's size, which the scaffold does
// not build anew for.
void MainPage::resizeEvent(QResizeEvent *event)
{
    DevicePage::resizeEvent(event);
    // Queued so that the measuring and the rebuild happen after the current resize has been
    // handled, not in the middle of it. By then the page or its scene may be gone, hence the
    // checks inside.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<MainPage>(this)] {
            if (!self || !self->m_scene || !self->m_canvas)
                return;
            const qreal wanted = kv751CanvasHeight(self->m_scene->layoutInfo(), self->m_scene->size(), self->m_canvasAspect,
                                                   self->heightAbove(), self->heightBelow());
            // Differences under 2 pixels are ignored, so rounding does not cause rebuilds. The
            // width is compared as well because the chips follow it even where the page's height
            // limits the canvas and the wanted height stays the same.
            if (std::abs(wanted - self->m_canvasHeight) >= 2 || std::abs(self->m_scene->width() - self->m_builtWidth) >= 2)
                self->m_scene->rebuild();
        },
        Qt::QueuedConnection);
}

} // namespace kelzo::kv751
