/*
 * Lists a device's presets and edits them: the list page opens the editor for a new or existing
 * preset, waits for the result and stores it on the device. The editor works on its own copy of
 * the panes and their sources, so nothing reaches the device until the saved preset has come back
 * through the navigator. Its panes and slots are the model: a change of their number or of the
 * starter rebuilds the cards, while a change inside a card redraws only the preview and the
 * starter state. The waiting functions are coroutines, which check after each wait whether the
 * page still exists.
 */
#include "ui/devices/kv751/presets_page.h"

#include "core/devices/kv751/scene_persistence.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv751/source_text.h"
#include "ui/devices/kv751/unit_sheets.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <variant>

namespace kelzo::kv751 {

namespace {

constexpr int kNoticeSeconds = 4;

// Anything but 1 takes the plural, so none reads "0 panes".
QString paneCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 pane") : QStringLiteral("%1 panes").arg(n);
}

QToolButton *iconButton(const QString &icon, const QString &tip, const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, color));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    setButtonKind(button, ButtonKind::bare);
    return button;
}

// A row that runs its action when clicked anywhere outside its buttons.
class ClickableRow : public QFrame
{
public:
    ClickableRow(std::function<void()> onClick, QWidget *parent) : QFrame(parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Runs on release, and only if the pointer is still over the row, so dragging off it
        // cancels the click. The buttons in the row take their own mouse events, which is why they
        // do not trigger it too.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
        QFrame::mouseReleaseEvent(event);
    }

private:
    // Called in the middle of the event handler, which goes on to use the row afterwards. The
    // callback must therefore not delete the row directly; reload leaves that to deleteLater.
    std::function<void()> m_onClick;
};

} // namespace

// --- fraction field ---

FracField::FracField(const QString &label, double value, std::function<void(double)> onChange, QWidget *parent)
    : QLineEdit(parent), m_value(value), m_onChange(std::move(onChange))
{
    // The label doubles as the object name, so the four fields of a card are found as x, y, w and
    // h.
    setObjectName(label);
    setPlaceholderText(label);
    setToolTip(label);
    // A decimal comma is kept for the user's locale: dropped, "0,5" would
    // read as 5.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this));
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setText(fmt(value));
    // The textEdited signal is not sent for setText, so neither the clamped text written below nor
    // setValue comes back here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        std::optional<TypedNumber> typed = readTypedNumber(text);
        // A fraction is kept from 0 to 1: another meaning that keeps the
        // same fraction ("1,000", this field's own writing of 1, and 1000)
        // asks nothing.
        if (typed && typed->otherMeaning
            && std::clamp(*typed->otherMeaning, 0.0, 1.0) == std::clamp(typed->value, 0.0, 1.0))
            typed->otherMeaning.reset();
        // What does not take says how to write it; what took with another
        // meaning ("0.500" beside "0,500" reads one way; "1,250" is 1.25 or
        // 1250) says which it took.
        markRefused(this, !typed ? (text.isEmpty() ? QString() : numberAdvice(NumberRule::nonNegative))
                                 : numberDoubt(*typed));
        // Text that is no number leaves m_value and the pane as they were, so the preview keeps
        // the last good geometry while the user is typing.
        if (!typed)
            return;
        const double parsed = typed->value;
        // A number read as 1.5 is kept as 1, and the field is rewritten to show that; 0.25 passes
        // unchanged and its text is left alone.
        const double clamped = std::clamp(parsed, 0.0, 1.0);
        m_value = clamped;
        // An out-of-range number shows what was kept; in-range text stays as typed.
        if (clamped != parsed)
            setText(fmt(clamped));
        if (m_onChange)
            m_onChange(clamped);
    });
}

// Takes a value from the program without calling m_onChange, and without limiting it to 0 to 1 as
// typing does.
void FracField::setValue(double value)
{
    // The text is replaced only for a really different value. If the user wrote 0.5 and the same
    // value comes back, the field keeps that writing and the cursor does not jump.
    if (std::abs(value - m_value) > 1e-9 && text() != fmt(value))
        setText(fmt(value));
    m_value = value;
}

// For display only: m_value keeps its full precision, whatever the text shows.
QString FracField::fmt(double value)
{
    return shownNumber(value, 3);
}

// --- editor ---

PresetEditorPage::PresetEditorPage(Ip694Canvas canvas, QList<Ip694Source> sources,
                                   std::optional<Ip694ScenePreset> existing, QWidget *parent)
    : QWidget(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("presetEditorPage"));
    // Only visible sources are offered. A pane that already holds a hidden one keeps it until the
    // user picks another.
    for (const Ip694Source &source : sources)
        if (source.visible)
            m_visible << source;
    if (existing) {
        // The id is kept, so the saved result still stands for the same preset. A new preset takes
        // its id from the clock in milliseconds.
        m_id = existing->id;
        m_starterId = existing->starterTemplateId;
        m_cells = existing->cells;
        m_slots = existing->slotMap;
    } else {
        m_id = QStringLiteral("preset_") + QString::number(QDateTime::currentMSecsSinceEpoch());
        m_starterId = QStringLiteral("full");
        // A new preset starts as one pane, number 1, covering the whole canvas. Its slot is set
        // explicitly to no source.
        m_cells = {LayoutCell{1, FracRect{0, 0, 1, 1}}};
        m_slots.set(1, std::nullopt);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(existing ? QStringLiteral("Edit preset") : QStringLiteral("Add preset"), this);
    outer->addWidget(m_scaffold);
    m_save = new QPushButton(QStringLiteral("Save"), m_scaffold);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, &PresetEditorPage::save);
    m_scaffold->addAction(m_save);

    auto *scroll = new QScrollArea(m_scaffold);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *content = new QWidget(scroll);
    content->setMaximumWidth(960);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);

    auto *nameCaption = new QLabel(QStringLiteral("Name"), content);
    setTextRole(nameCaption, TextRole::fieldCaption);
    column->addWidget(nameCaption);
    m_name = new QLineEdit(existing ? existing->label : QString(), content);
    m_name->setObjectName(QStringLiteral("nameField"));
    column->addWidget(m_name);

    m_lock = new ToggleSwitch(QStringLiteral("Lock routing"), content);
    m_lock->setObjectName(QStringLiteral("lockSwitch"));
    m_lock->setChecked(existing && existing->locked);
    column->addWidget(m_lock);
    auto *lockNote = new QLabel(QStringLiteral("Selecting this preset always loads its saved sources."), content);
    setTextRole(lockNote, TextRole::secondary);
    lockNote->setWordWrap(true);
    column->addWidget(lockNote);

    auto *profileNote = new QLabel(QStringLiteral("Preview uses the device display profile (%1). Change timing via ⋮ → "
                                                  "Display output.")
                                       .arg(Ip694CanvasX::info(m_canvas).label),
                                   content);
    profileNote->setObjectName(QStringLiteral("profileNote"));
    profileNote->setWordWrap(true);
    setTextRole(profileNote, TextRole::note);
    column->addWidget(profileNote);

    auto *starterCaption = new QLabel(QStringLiteral("Start from"), content);
    setTextRole(starterCaption, TextRole::fieldCaption);
    column->addWidget(starterCaption);
    m_starter = new QComboBox(content);
    m_starter->setObjectName(QStringLiteral("starterBox"));
    m_starter->setPlaceholderText(kCustomHint);
    // The text shows the number of panes, while the template id travels as item data; applyStarter
    // and refreshDerived both work by that id and not by the row.
    for (const LayoutTemplate &layout : Ip694LayoutCatalog::all())
        m_starter->addItem(QStringLiteral("%1 (%2)").arg(layout.label).arg(layout.cells.size()), layout.id);
    // Only a choice by the user arrives here. If a change of index by the program did too,
    // refreshDerived would apply the starter again and replace the cells being edited.
    connect(m_starter, &QComboBox::activated, this,
            [this](int row) { applyStarter(m_starter->itemData(row).toString()); });
    column->addWidget(m_starter);

    m_freeform = new QLabel(QStringLiteral("Freeform — geometry no longer matches the catalog starter."), content);
    m_freeform->setObjectName(QStringLiteral("freeformNote"));
    m_freeform->setWordWrap(true);
    setTextRole(m_freeform, TextRole::banner);
    column->addWidget(m_freeform);

    // A fixed place for the preview, which refreshDerived replaces as a whole; the layout in here
    // keeps the new one where the old one was.
    m_previewHost = new QWidget(content);
    new QVBoxLayout(m_previewHost);
    m_previewHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_previewHost);

    auto *paneHeader = new QHBoxLayout;
    auto *panesTitle = new QLabel(QStringLiteral("Panes"), content);
    setTextRole(panesTitle, TextRole::section);
    paneHeader->addWidget(panesTitle, 1);
    m_addPane = new QPushButton(materialIcon(QStringLiteral("add"), colorScheme().primary), QStringLiteral("Add pane"),
                                content);
    m_addPane->setObjectName(QStringLiteral("addPaneButton"));
    connect(m_addPane, &QPushButton::clicked, this, &PresetEditorPage::addPane);
    paneHeader->addWidget(m_addPane);
    column->addLayout(paneHeader);

    m_cardColumn = new QVBoxLayout;
    // Must be added before the cards are built, since rebuildCards takes their parent widget from
    // this layout.
    column->addLayout(m_cardColumn);
    column->addStretch(1);
    scroll->setWidget(content);
    m_scaffold->setBody(scroll);
    // Comes last because it reaches refreshDerived, which uses the starter box, the freeform note
    // and the preview host.
    rebuildCards();
}

// Falls back step by step: an empty pane is named by its number, such as "Pane 3", a visible
// source gives its label, and an id not among the visible ones is shown as it is.
QString PresetEditorPage::paneLabel(int index) const
{
    const std::optional<QString> id = m_slots.value(index);
    if (!id || id->isEmpty())
        return QStringLiteral("Pane %1").arg(index);
    for (const Ip694Source &source : m_visible)
        if (source.id == *id)
            return source.label;
    return *id;
}

// Returns null for an index without a card. The entries are QPointers, so a card deleted meanwhile
// also gives null instead of a dangling pointer.
QWidget *PresetEditorPage::card(int index) const
{
    for (const auto &entry : m_cards)
        if (entry.first == index)
            return entry.second;
    return nullptr;
}

QWidget *PresetEditorPage::buildCard(const LayoutCell &cell, QWidget *parent)
{
    // The handlers below capture the number and not the cell, which is a reference into m_cells
    // and would dangle once that list is replaced.
    const int index = cell.index;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("paneCard%1").arg(index));
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pane %1").arg(index), card);
    setTextRole(title, TextRole::strong);
    titleRow->addWidget(title, 1);
    // The last pane gets no delete button, and removePane refuses to remove it as well.
    if (m_cells.size() > 1) {
        QToolButton *remove =
            iconButton(QStringLiteral("delete_outline"), QStringLiteral("Remove pane"), colorScheme().error, card);
        remove->setObjectName(QStringLiteral("removePane"));
        connect(remove, &QToolButton::clicked, this, [this, index] { removePane(index); });
        titleRow->addWidget(remove);
    }
    column->addLayout(titleRow);

    auto *fields = new QHBoxLayout;
    // Adds a caption and a field for one side of the rectangle. The function given as the last
    // argument builds a new rectangle with that one value replaced.
    const auto field = [this, index, card, fields](const QString &label, double value,
                                                   std::function<FracRect(const FracRect &, double)> with) {
        auto *caption = new QLabel(label, card);
        setTextRole(caption, TextRole::fieldCaption);
        fields->addWidget(caption);
        auto *edit = new FracField(label, value, [this, index, with](double v) {
            // Looks up the pane's present rectangle at each edit. Using the one from when the card
            // was built would undo earlier edits: after x and then y, the new x would be lost.
            for (const LayoutCell &c : m_cells)
                if (c.index == index) {
                    setFrac(index, with(c.frac, v));
                    return;
                }
        }, card);
        fields->addWidget(edit, 1);
    };
    field(QStringLiteral("x"), cell.frac.x, [](const FracRect &r, double v) { return r.copyWith(v); });
    field(QStringLiteral("y"), cell.frac.y, [](const FracRect &r, double v) { return r.copyWith(std::nullopt, v); });
    // The arguments of copyWith run x, y, w, h, and nullopt keeps a value. With w typed as 0.5, a
    // rectangle of 0, 0, 1, 1 becomes 0, 0, 0.5, 1.
    field(QStringLiteral("w"), cell.frac.w,
          [](const FracRect &r, double v) { return r.copyWith(std::nullopt, std::nullopt, v); });
    field(QStringLiteral("h"), cell.frac.h,
          [](const FracRect &r, double v) { return r.copyWith(std::nullopt, std::nullopt, std::nullopt, v); });
    column->addLayout(fields);

    auto *sourceCaption = new QLabel(QStringLiteral("Source"), card);
    setTextRole(sourceCaption, TextRole::fieldCaption);
    column->addWidget(sourceCaption);
    auto *source = new QComboBox(card);
    source->setObjectName(QStringLiteral("source"));
    source->addItem(QStringLiteral("— empty —"), QString());
    for (const Ip694Source &s : m_visible)
        source->addItem(QStringLiteral("%1 (%2)").arg(s.label, ip694SourceSubtitle(s)), s.id);
    const QString current = m_slots.value(index).value_or(QString());
    // Gives -1 when the assigned source is not in the list, for instance because it is hidden. The
    // box then shows no choice, and the slot keeps its id since nothing is written back here.
    const int row = source->findData(current);
    source->setCurrentIndex(row);
    connect(source, &QComboBox::activated, this, [this, index, source](int chosen) {
        const QString id = source->itemData(chosen).toString();
        // The entry for an empty pane carries no id and is turned into nullopt, the form the slots
        // use for no source.
        setSource(index, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    column->addWidget(source);
    return card;
}

// Needed whenever panes are added, removed or renumbered, because each card is tied to the number
// it was built with.
void PresetEditorPage::rebuildCards()
{
    for (const auto &entry : m_cards)
        if (entry.second) {
            entry.second->hide();
            // Deleted later and not at once: when a pane is removed, the clicked button sits
            // inside one of these cards and is still sending its signal. Hiding it first takes it
            // off the page immediately.
            entry.second->deleteLater();
        }
    m_cards.clear();
    for (const LayoutCell &cell : m_cells) {
        QWidget *c = buildCard(cell, m_cardColumn->parentWidget());
        m_cardColumn->addWidget(c);
        c->show();
        m_cards << qMakePair(cell.index, QPointer<QWidget>(c));
    }
    refreshDerived();
}

// Brings everything computed from the panes up to date without touching the cards: the starter
// box, the freeform note and the preview.
void PresetEditorPage::refreshDerived()
{
    // A match implies that m_starterId is set, which is what allows the dereference below. Without
    // a match, index -1 shows the placeholder for a custom layout.
    const bool matches = matchesStarter();
    if (matches)
        m_starter->setCurrentIndex(m_starter->findData(*m_starterId));
    else
        m_starter->setCurrentIndex(-1);
    m_freeform->setVisible(!matches);

    QList<RemotePaneItem> panes;
    for (const LayoutCell &cell : m_cells) {
        RemotePaneItem pane;
        pane.index = cell.index;
        pane.x = cell.frac.x;
        pane.y = cell.frac.y;
        pane.w = cell.frac.w;
        pane.h = cell.frac.h;
        pane.label = paneLabel(cell.index);
        panes << pane;
    }
    // The preview is not updated in place but built anew each time, and the old one is hidden
    // first so that both are not visible together.
    if (m_preview) {
        m_preview->hide();
        m_preview->deleteLater();
    }
    const Ip694CanvasInfo &info = Ip694CanvasX::info(m_canvas);
    // Both callbacks are empty, so the preview only displays: its panes can be neither focused nor
    // cleared. Its height is fixed at 140, while the aspect comes from the canvas.
    m_preview = new RemotePaneCanvas(panes, qreal(info.width) / qreal(info.height), colorScheme().primary, {}, {}, 140.0,
                                     true, m_previewHost);
    m_preview->setObjectName(QStringLiteral("presetPreview"));
    m_previewHost->layout()->addWidget(m_preview);
    m_preview->show();
}

// Compares number and geometry pane by pane, in order, with a tolerance for the fractions. The
// sources play no part, so assigning one does not make a layout freeform.
bool PresetEditorPage::matchesStarter() const
{
    if (!m_starterId)
        return false;
    const std::optional<LayoutTemplate> layout = Ip694LayoutCatalog::byId(*m_starterId);
    if (!layout || layout->cells.size() != m_cells.size())
        return false;
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].index != layout->cells[i].index || !m_cells[i].frac.nearlyEquals(layout->cells[i].frac))
            return false;
    return true;
}

// Replaces all geometry by the template's; an unknown id changes nothing.
void PresetEditorPage::applyStarter(const QString &templateId)
{
    const std::optional<LayoutTemplate> layout = Ip694LayoutCatalog::byId(templateId);
    if (!layout)
        return;
    m_starterId = layout->id;
    m_cells = layout->cells;
    SlotMap next;
    // Sources stay with their pane number. Going from four panes to two keeps those of 1 and 2 and
    // drops those of 3 and 4. The new map is filled before m_slots is replaced, as it reads from
    // the old one.
    for (const LayoutCell &cell : m_cells)
        next.set(cell.index, m_slots.value(cell.index));
    m_slots = next;
    rebuildCards();
}

void PresetEditorPage::addPane()
{
    int highest = 0;
    for (const LayoutCell &cell : m_cells)
        highest = std::max(highest, cell.index);
    // The new number is one above the highest, so panes 1, 2 and 3 are followed by 4. The pane
    // starts near the top left corner with 0.4 of the canvas in each direction, over whatever is
    // there.
    m_cells << LayoutCell{highest + 1, FracRect{0.05, 0.05, 0.4, 0.4}};
    m_slots.set(highest + 1, std::nullopt);
    // Adding or removing a pane gives up the starter for good, whereas setFrac keeps it: geometry
    // typed back to the template's values matches again.
    m_starterId.reset();
    rebuildCards();
}

// Closes the gap in the numbering. Removing 2 from 1, 2 and 3 turns pane 3 into pane 2, and its
// source moves along with it.
void PresetEditorPage::removePane(int index)
{
    if (m_cells.size() <= 1)
        return;
    LayoutCells cells;
    SlotMap next;
    for (const LayoutCell &cell : m_cells) {
        if (cell.index == index)
            continue;
        // The size before appending plus one, so the remaining panes are numbered from 1 without
        // gaps.
        const int number = int(cells.size()) + 1;
        cells << LayoutCell{number, cell.frac};
        next.set(number, m_slots.value(cell.index));
    }
    m_cells = cells;
    m_slots = next;
    m_starterId.reset();
    rebuildCards();
}

// Called while the user is typing in a card. Rebuilding the cards here would delete the field
// under the cursor, so it must stop at refreshDerived.
void PresetEditorPage::setFrac(int index, const FracRect &rect)
{
    for (LayoutCell &cell : m_cells)
        if (cell.index == index)
            cell.frac = rect;
    // The cards keep their text as typed; only what depends on the geometry is redrawn.
    refreshDerived();
}

void PresetEditorPage::setSource(int index, std::optional<QString> sourceId)
{
    // An empty id is stored as nullopt, so a slot has one form for no source and the later checks
    // agree.
    m_slots.set(index, sourceId && !sourceId->isEmpty() ? sourceId : std::nullopt);
    refreshDerived();
}

// Returns either the finished preset or the text that tells the user what is missing.
std::variant<Ip694ScenePreset, QString> PresetEditorPage::build() const
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    if (m_cells.isEmpty())
        return QStringLiteral("Add at least one pane");
    Ip694ScenePreset preset;
    preset.id = m_id;
    preset.label = name;
    preset.canvas = m_canvas;
    preset.cells = m_cells;
    // Slots are copied by the present panes, so an entry for a number that no pane has any more
    // does not get into the preset.
    for (const LayoutCell &cell : m_cells)
        preset.slotMap.set(cell.index, m_slots.value(cell.index));
    // The starter is stored only while the geometry still equals it. After an edit it stays unset
    // and only the cells describe the layout.
    if (matchesStarter())
        preset.starterTemplateId = m_starterId;
    preset.locked = m_lock->isChecked();
    return preset;
}

void PresetEditorPage::save()
{
    const std::variant<Ip694ScenePreset, QString> built = build();
    // A refusal shows the reason and leaves the editor open with everything typed so far.
    if (const QString *refusal = std::get_if<QString>(&built)) {
        showRSnackbar(*refusal, kNoticeSeconds);
        return;
    }
    const Ip694ScenePreset preset = std::get<Ip694ScenePreset>(built);
    // The signal goes out even where the page is not inside a navigator. Within one, pop hands the
    // same preset to the function waiting in showIp694PresetEditor.
    Q_EMIT saved(preset);
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(preset));
}

// Opens the editor and completes when it is closed, giving the saved preset, or nullopt if nothing
// was saved or there is no navigator.
QCoro::Task<std::optional<Ip694ScenePreset>> showIp694PresetEditor(QWidget *context, Ip694Canvas canvas,
                                                                   QList<Ip694Source> sources,
                                                                   std::optional<Ip694ScenePreset> existing)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    // Created after the navigator check and without a parent, so no editor is left behind when
    // there is nothing to show it in.
    auto *editor = new PresetEditorPage(canvas, std::move(sources), std::move(existing));
    const QVariant result = co_await navigator->pushForResult(editor, QStringLiteral("/Ip694PresetEditor"));
    // Leaving without saving yields no preset in the result. The type is tested first because
    // value() would otherwise return a default-built preset, which the caller would take for a
    // saved one.
    if (result.metaType() != QMetaType::fromType<Ip694ScenePreset>())
        co_return std::nullopt;
    co_return result.value<Ip694ScenePreset>();
}

// --- presets page ---

PresetsPage::PresetsPage(std::shared_ptr<Device> device, QWidget *parent) : QWidget(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("ip694PresetsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Presets"), this);
    outer->addWidget(m_scaffold);
    m_add = new QPushButton(materialIcon(QStringLiteral("add"), colorScheme().onSurface), QString(), m_scaffold);
    m_add->setObjectName(QStringLiteral("addPresetAction"));
    m_add->setToolTip(QStringLiteral("Add preset"));
    setButtonKind(m_add, ButtonKind::bare);
    connect(m_add, &QPushButton::clicked, this, [this] { detachShown(this, add(), QStringLiteral("Add preset")); });
    m_scaffold->addAction(m_add);
    auto *body = new QWidget(m_scaffold);
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_scaffold->setBody(body);
    // Changes made elsewhere also refresh the list. With the page as the receiver, the connection
    // ends when the page is destroyed.
    connect(m_device.get(), &DeviceObject::changed, this, &PresetsPage::reload);
    reload();
}

PresetsPage::~PresetsPage() = default;

QString PresetsPage::subtitle(const Ip694ScenePreset &preset)
{
    QString kind = QStringLiteral("Custom");
    // A template id the catalog does not know leaves the kind at "Custom". A locked freeform
    // preset with three panes reads "Custom · 3 panes · locked".
    if (!preset.isFreeform())
        if (const std::optional<LayoutTemplate> layout = Ip694LayoutCatalog::byId(*preset.starterTemplateId))
            kind = layout->label;
    QString text = kind + QStringLiteral(" · ") + paneCount(preset.cells.size());
    if (preset.locked)
        text += QStringLiteral(" · locked");
    return text;
}

QList<QWidget *> PresetsPage::rows() const
{
    QList<QWidget *> found;
    if (m_list)
        for (QWidget *w : m_list->findChildren<QWidget *>(QStringLiteral("presetRow")))
            found << w;
    return found;
}

// Reads the presets from the device's item again and builds either the list or the empty notice
// from nothing. The scroll area is new each time, so the list starts at its top again.
void PresetsPage::reload()
{
    m_presets = Ip694ScenePersistence::loadPresets(m_device->item);
    for (QWidget *old : {m_list.data(), m_empty.data()})
        if (old) {
            old->hide();
            // Deletion is put off because a reload may come while a row or button of the old list
            // is still handling its click.
            old->deleteLater();
        }
    QWidget *body = m_column->parentWidget();
    if (m_presets.isEmpty()) {
        auto *empty = new QWidget(body);
        empty->setObjectName(QStringLiteral("presetsEmpty"));
        auto *column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto *icon = new QLabel(empty);
        icon->setPixmap(materialIconPixmap(QStringLiteral("dashboard_customize"), 48, colorScheme().onSurfaceVariant));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *title = new QLabel(QStringLiteral("No presets yet"), empty);
        title->setAlignment(Qt::AlignCenter);
        setTextRole(title, TextRole::titleMedium);
        column->addWidget(title);
        auto *text = new QLabel(QStringLiteral("Add layouts here, then pick one on the canvas."), empty);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        setTextRole(text, TextRole::secondary);
        column->addWidget(text);
        auto *add = new QPushButton(materialIcon(QStringLiteral("add"), colorScheme().primary),
                                    QStringLiteral("Add preset"), empty);
        add->setObjectName(QStringLiteral("emptyAddPreset"));
        connect(add, &QPushButton::clicked, this, [this] { detachShown(this, this->add(), QStringLiteral("Add preset")); });
        column->addWidget(add, 0, Qt::AlignHCenter);
        column->addStretch(2);
        m_empty = empty;
        m_column->addWidget(empty, 1);
        empty->show();
        return;
    }
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(0);
    const ColorScheme scheme = colorScheme();
    for (qsizetype i = 0; i < m_presets.size(); ++i) {
        // Copied for the handlers below, which must not refer into m_presets: the next reload
        // replaces that list, while an edit or a delete question may still be open.
        const Ip694ScenePreset preset = m_presets[i];
        if (i > 0) {
            auto *line = new QFrame(list);
            line->setFrameShape(QFrame::HLine);
            column->addWidget(line);
        }
        auto *row = new ClickableRow([this, preset] { detachShown(this, edit(preset), QStringLiteral("Edit preset")); },
                                     list);
        row->setObjectName(QStringLiteral("presetRow"));
        // Lets a row be traced to its preset by id, as labels need not be unique.
        row->setProperty("presetId", preset.id);
        auto *line = new QHBoxLayout(row);
        auto *lock = new QLabel(row);
        lock->setPixmap(materialIconPixmap(preset.locked ? QStringLiteral("lock") : QStringLiteral("lock_open"), 22,
                                           scheme.onSurfaceVariant));
        line->addWidget(lock);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = new QLabel(preset.label, row);
        title->setObjectName(QStringLiteral("presetTitle"));
        texts->addWidget(title);
        auto *sub = new QLabel(subtitle(preset), row);
        sub->setObjectName(QStringLiteral("presetSubtitle"));
        setTextRole(sub, TextRole::secondary);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        QToolButton *editButton = iconButton(QStringLiteral("edit"), QStringLiteral("Edit"), scheme.onSurface, row);
        editButton->setObjectName(QStringLiteral("editButton"));
        connect(editButton, &QToolButton::clicked, this,
                [this, preset] { detachShown(this, edit(preset), QStringLiteral("Edit preset")); });
        line->addWidget(editButton);
        QToolButton *deleteButton =
            iconButton(QStringLiteral("delete_outline"), QStringLiteral("Delete"), scheme.error, row);
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        connect(deleteButton, &QToolButton::clicked, this,
                [this, preset] { detachShown(this, remove(preset), QStringLiteral("Delete preset")); });
        line->addWidget(deleteButton);
        column->addWidget(row);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    m_list = scroll;
    m_column->addWidget(scroll, 1);
    scroll->show();
}

// Serves both adding and editing: without a preset the editor starts a new one. The result goes to
// the device and the list is read again afterwards.
QCoro::Task<> PresetsPage::openEditor(std::optional<Ip694ScenePreset> existing)
{
    // The page may be closed during either wait, so it is held by QPointer and tested afterwards.
    // The device is held by a shared pointer of its own, which keeps it alive until the storing is
    // done even if the page has gone.
    QPointer<PresetsPage> self(this);
    std::shared_ptr<Device> device = m_device;
    QCoro::Task<std::optional<Ip694ScenePreset>> editing = showIp694PresetEditor(
        this, Ip694ScenePersistence::canvasOf(device->item), device->sources(), std::move(existing));
    const std::optional<Ip694ScenePreset> preset = co_await std::move(editing);
    // Nothing is stored when the editor was left without saving, nor when this page has
    // disappeared in the meantime.
    if (!preset || !self)
        co_return;
    QCoro::Task<> storing = device->upsertPreset(*preset);
    co_await std::move(storing);
    if (self)
        self->reload();
}

QCoro::Task<> PresetsPage::add()
{
    QCoro::Task<> editing = openEditor(std::nullopt);
    co_await std::move(editing);
}

// The preset is taken by value so that the coroutine owns it; a reference could dangle once the
// row whose click started it has been deleted.
QCoro::Task<> PresetsPage::edit(Ip694ScenePreset preset)
{
    QCoro::Task<> editing = openEditor(std::move(preset));
    co_await std::move(editing);
}

QCoro::Task<> PresetsPage::remove(Ip694ScenePreset preset)
{
    QPointer<PresetsPage> self(this);
    QCoro::Task<bool> asking = confirmUnitAction(
        this, QStringLiteral("deletePresetConfirm"), QStringLiteral("Delete preset?"),
        QStringLiteral("Delete “%1”? This cannot be undone.").arg(preset.label), QStringLiteral("Delete"));
    const bool yes = co_await std::move(asking);
    // Goes on only after a clear yes and while the page still exists, because the next line reads
    // m_device from it.
    if (!yes || !self)
        co_return;
    std::shared_ptr<Device> device = m_device;
    QCoro::Task<> deleting = device->deletePreset(preset.id);
    co_await std::move(deleting);
    // The page may have been closed while the deletion ran, so it is tested once more before the
    // list is read again.
    if (self)
        self->reload();
}

// Completes when the presets page is closed. Without a navigator it returns at once and creates no
// page; the result is ignored, since the page's changes go to the device directly.
QCoro::Task<> openIp694PresetsPage(QWidget *context, std::shared_ptr<Device> device)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    const QVariant closed = co_await navigator->pushForResult(new PresetsPage(std::move(device)),
                                                              QStringLiteral("/Ip694PresetsPage"));
    Q_UNUSED(closed);
}

} // namespace kelzo::kv751
