/*
 * Shows the list of layout presets and the editor page for one user preset. Changes run as
 * coroutines: the user answers a dialog or the editor, the preset store writes to the device's
 * item, and reload() reads presets and favourites back before the rows are rebuilt. The list page
 * can be destroyed during such a wait, so the steps keep what they need in their own frame and
 * check a QPointer before touching the page again. The editor works on a draft of four slots plus
 * a pane count and window geometry; save() stores the finished preset on the page, and
 * showVlmPresetEditor() picks it up as the route closes. Both pages redraw by discarding their
 * widgets and building new ones from member state.
 */
#include "ui/remotes/decoders/presets_page.h"

#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::decoders {

namespace {

// Hands back the layout through `rows` as well as the scroll area, since callers fill the layout
// later. The layout sits on the inner content widget, so `rows->parentWidget()` is the right
// parent for anything added to it.
QWidget *scrollingBody(PageScaffold *scaffold, QVBoxLayout *&rows)
{
    auto *scroll = new QScrollArea(scaffold);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(16, 12, 16, 12);
    scroll->setWidget(content);
    setTransparent(scroll);
    return scroll;
}

// Empties the layout but leaves it usable for the next fill. Stretches and spacers have no widget,
// so for them just the layout item is dropped.
void clearRows(QVBoxLayout *rows)
{
    while (QLayoutItem *entry = rows->takeAt(0)) {
        if (entry->widget()) {
            // A redraw can be started by a button inside the very row being removed, so the widget
            // must outlive the current signal. It is hidden at once, so that it does not linger
            // over the new rows, and deleted when control is back in the event loop.
            entry->widget()->hide();
            entry->widget()->deleteLater();
        }
        if (entry->layout())
            delete entry->layout();
        delete entry;
    }
}

// A row of a user preset opens its editor when tapped.
class PresetRowWidget : public QWidget
{
public:
    // An empty `onTap` makes the row inert, which is how built-in presets are shown.
    PresetRowWidget(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The labels let mouse events through to the row, while the tool buttons accept their own
        // clicks, so pressing the star does not open the editor as well.
        if (m_onTap && event->button() == Qt::LeftButton)
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// Gives nothing on cancel, but an accepted blank field gives an empty string, not nullopt. The
// caller has to test for both.
QCoro::Task<std::optional<QString>> promptPresetName(QWidget *context)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("presetNameDialog"));
    dialog->setWindowTitle(QStringLiteral("Preset name"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *heading = new QLabel(QStringLiteral("Preset name"), dialog);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *form = new QFormLayout;
    auto *field = new QLineEdit(QStringLiteral("Custom layout"), dialog);
    field->setObjectName(QStringLiteral("presetNameField"));
    form->addRow(QStringLiteral("Name"), field);
    column->addLayout(form);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    markCancelButton(cancel);
    QPushButton *add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("okButton"));
    add->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    column->addWidget(buttons);
    // The text is copied out while the accepted signal runs, when the field surely exists. The
    // shared string is owned by this coroutine too, so nothing after the wait has to reach into
    // the dialog.
    auto name = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [field, name] { *name = field->text().trimmed(); });
    field->setFocus();
    field->selectAll();
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *name;
}

// True just for the "Delete" button's accept; "Cancel" or closing the dialog in another way counts
// as no.
QCoro::Task<bool> confirmPresetDelete(QWidget *context, QString label)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("presetDeleteDialog"));
    dialog->setWindowTitle(QStringLiteral("Delete preset?"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *heading = new QLabel(QStringLiteral("Delete preset?"), dialog);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *body = new QLabel(QStringLiteral("Delete “") + label + QStringLiteral("”? This cannot be undone."), dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *remove = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::AcceptRole);
    remove->setObjectName(QStringLiteral("okButton"));
    makeSafeChoiceDefault(cancel, remove);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

} // namespace

// ---- the presets page ------------------------------------------------------------

VlmPresetsPage::VlmPresetsPage(std::shared_ptr<DeviceObject> device, VlmLayoutPresetStore store, VlmVopos capture,
                               QList<VlmPlaylistUri> slotList, QList<VlmSourceDraft> library, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_store(std::move(store)), m_capture(std::move(capture)),
      m_slots(std::move(slotList)), m_library(std::move(library))
{
    // The capture, slot list and library are those passed in at construction and are not refreshed
    // here, so a preset added later describes the layout as it was when the page was made.
    setObjectName(QStringLiteral("vlmPresetsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Presets"), this);
    column->addWidget(m_scaffold);
    m_add = new QPushButton(materialIcon(QStringLiteral("add")), QString(), m_scaffold);
    m_add->setObjectName(QStringLiteral("addPresetButton"));
    m_add->setToolTip(QStringLiteral("Add preset"));
    setButtonKind(m_add, ButtonKind::bare);
    connect(m_add, &QPushButton::clicked, this,
            [this] { detachShown(this, addFromCapture(), QStringLiteral("Add preset")); });
    m_scaffold->addAction(m_add);
    m_scaffold->setBody(scrollingBody(m_scaffold, m_rows));
    // Has to come last: it fills `m_rows`, which is unset until scrollingBody() has run.
    reload();
}

// The sources mark depends on a playlist being present, not on its content, and is left out for
// built-in presets. Saving in the editor sets a playlist, so an edited preset carries the mark
// even if its windows are all empty.
QString VlmPresetsPage::subtitle(const VlmLayoutPreset &preset)
{
    const QString panes = QString::number(preset.wndnum) + QStringLiteral(" pane")
                          + (preset.wndnum == 1 ? QString() : QStringLiteral("s"));
    if (preset.isBuiltIn)
        return QStringLiteral("Built-in · ") + panes;
    return QStringLiteral("Custom · ") + panes + (preset.playlist ? QStringLiteral(" · sources") : QString());
}

// Takes presets and favourites afresh from the device's item, replacing the initial favourite ids
// given in the class. The write coroutines call it after their store operation has completed, so
// the rows show what was stored and not what was asked for.
void VlmPresetsPage::reload()
{
    m_userPresets = VlmLayoutPresetStore::load(m_device->item);
    m_favoriteIds = VlmLayoutPresetStore::loadFavoriteIds(m_device->item);
    redraw();
}

// Builds the whole list from `m_userPresets` and `m_favoriteIds` without reading the store.
void VlmPresetsPage::redraw()
{
    clearRows(m_rows);
    const ColorScheme scheme = colorScheme();
    const QList<VlmLayoutPreset> all = VlmDecoderLayouts::allPresets(m_userPresets);
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A copy, because the lambdas below outlive this loop and the list it walks. Each button
        // then acts on the preset its row was drawn from.
        const VlmLayoutPreset preset = all.at(i);
        // The divider goes before a row, so three presets get two dividers and none trails the
        // list.
        if (i > 0) {
            auto *rule = new QFrame(m_rows->parentWidget());
            setDivider(rule);
            m_rows->addWidget(rule);
        }
        std::function<void()> onTap;
        if (!preset.isBuiltIn)
            onTap = [this, preset] { detachShown(this, edit(preset), QStringLiteral("Edit preset")); };
        auto *row = new PresetRowWidget(onTap, m_rows->parentWidget());
        row->setObjectName(QStringLiteral("presetRow_") + preset.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(preset.label, row);
        title->setObjectName(QStringLiteral("presetTitle"));
        setTextRole(title, TextRole::strong);
        auto *sub = new QLabel(subtitle(preset), row);
        sub->setObjectName(QStringLiteral("presetSubtitle"));
        setTextRole(sub, TextRole::secondary);
        texts->addWidget(title);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        const bool favorite = m_favoriteIds.contains(preset.id);
        auto *star = new QToolButton(row);
        star->setObjectName(QStringLiteral("favoriteStar"));
        star->setAutoRaise(true);
        star->setIcon(materialIcon(favorite ? QStringLiteral("star") : QStringLiteral("star_border"),
                                   favorite ? scheme.primary : scheme.onSurface));
        star->setToolTip(favorite ? QStringLiteral("Remove favorite") : QStringLiteral("Add favorite"));
        // Exposes the state as a property, so it can be read without comparing icons.
        star->setProperty("favorite", favorite);
        connect(star, &QToolButton::clicked, this,
                [this, preset] { detachShown(this, toggleFavorite(preset), QStringLiteral("Favorite")); });
        line->addWidget(star);
        if (!preset.isBuiltIn) {
            auto *editButton = new QToolButton(row);
            editButton->setObjectName(QStringLiteral("editPreset"));
            editButton->setAutoRaise(true);
            editButton->setIcon(materialIcon(QStringLiteral("edit")));
            editButton->setToolTip(QStringLiteral("Edit"));
            connect(editButton, &QToolButton::clicked, this,
                    [this, preset] { detachShown(this, edit(preset), QStringLiteral("Edit preset")); });
            auto *deleteButton = new QToolButton(row);
            deleteButton->setObjectName(QStringLiteral("deletePreset"));
            deleteButton->setAutoRaise(true);
            deleteButton->setIcon(materialIcon(QStringLiteral("delete"), scheme.error));
            deleteButton->setToolTip(QStringLiteral("Delete"));
            connect(deleteButton, &QToolButton::clicked, this,
                    [this, preset] { detachShown(this, remove(preset), QStringLiteral("Delete preset")); });
            line->addWidget(editButton);
            line->addWidget(deleteButton);
        }
        m_rows->addWidget(row);
    }
    // Takes up the spare height so that a short list stays at the top. clearRows() removes it
    // together with the rows, hence it is added again on each redraw.
    m_rows->addStretch(1);
}

// Flips the star of a built-in or user preset alike, as both are tracked by id.
QCoro::Task<> VlmPresetsPage::toggleFavorite(VlmLayoutPreset preset)
{
    QPointer<VlmPresetsPage> self(this);
    // The device and the store are copied into the coroutine's frame. If the page is closed while
    // the write is pending, its members are gone, but these copies last until the write ends;
    // `self` then tells whether there is still a page to reload.
    std::shared_ptr<DeviceObject> device = m_device;
    VlmLayoutPresetStore store = m_store;
    co_await store.toggleFavorite(device->item, preset.id);
    if (self)
        reload();
}

// Shared last step of editing and adding. It guards its own reload, so a caller needs a check of
// its own just if it uses the page afterwards.
QCoro::Task<> VlmPresetsPage::savePreset(VlmLayoutPreset preset)
{
    QPointer<VlmPresetsPage> self(this);
    std::shared_ptr<DeviceObject> device = m_device;
    VlmLayoutPresetStore store = m_store;
    co_await store.upsertPreset(device->item, std::move(preset));
    if (self)
        reload();
}

QCoro::Task<> VlmPresetsPage::remove(VlmLayoutPreset preset)
{
    // Built-in rows have no delete button, but this method is public, so the rule is enforced here
    // too.
    if (preset.isBuiltIn)
        co_return;
    QPointer<VlmPresetsPage> self(this);
    const bool confirmed = co_await confirmPresetDelete(this, preset.label);
    // The page may have gone while the question was open, so this check must come before
    // `m_device` and `m_store` are read below.
    if (!confirmed || !self)
        co_return;
    // The preset and its star go in one edit of the presets as stored.
    std::shared_ptr<DeviceObject> device = m_device;
    VlmLayoutPresetStore store = m_store;
    co_await store.deletePreset(device->item, preset.id);
    if (self)
        reload();
}

// Leaving the editor without saving writes nothing and keeps the rows as they are.
QCoro::Task<> VlmPresetsPage::edit(VlmLayoutPreset preset)
{
    if (preset.isBuiltIn)
        co_return;
    QPointer<VlmPresetsPage> self(this);
    const std::optional<VlmLayoutPreset> edited = co_await showVlmPresetEditor(this, preset, m_library);
    if (!edited || !self)
        co_return;
    // Nothing of the page is used after this wait, so no further check of `self` is needed.
    co_await savePreset(*edited);
}

// Runs in the order name, favourite, preset, editor. The preset is already stored when the editor
// opens, so backing out of the editor keeps it as captured; cancelling the name, or leaving it
// blank, stores nothing.
QCoro::Task<> VlmPresetsPage::addFromCapture()
{
    QPointer<VlmPresetsPage> self(this);
    const std::optional<QString> name = co_await promptPresetName(this);
    if (!name || name->isEmpty() || !self)
        co_return;
    // The millisecond clock gives the id, so it does not depend on the name and two presets may
    // share a label.
    const QString id = QStringLiteral("custom_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const VlmLayoutPreset preset = VlmLayoutPreset::fromVopos(id, *name, m_slots, m_capture);
    // A new preset is a favourite.
    if (!m_favoriteIds.contains(id)) {
        std::shared_ptr<DeviceObject> device = m_device;
        VlmLayoutPresetStore store = m_store;
        // The favourite is written before the preset so that the reload at the end of savePreset()
        // draws the new row with its star already filled.
        co_await store.setFavorite(device->item, id, true);
        if (!self)
            co_return;
    }
    co_await savePreset(preset);
    // edit() is a member call, so the page has to be checked again after the save.
    if (self)
        co_await edit(preset);
}

// ---- the preset editor -----------------------------------------------------------

VlmPresetEditorPage::VlmPresetEditorPage(VlmLayoutPreset preset, QList<VlmSourceDraft> library, QWidget *parent)
    : QWidget(parent), m_preset(std::move(preset)), m_wndnum(std::clamp(m_preset.wndnum, 1, 4)),
      m_windows(m_preset.windows)
{
    setObjectName(QStringLiteral("vlmPresetEditorPage"));
    // Hidden sources and those with a blank URI are not offered for choosing. A slot that already
    // uses a hidden one still shows it, through the extra entry added in redraw().
    for (const VlmSourceDraft &source : library)
        if (source.visible && !source.uri.trimmed().isEmpty())
            m_library.append(source);
    const QList<VlmPlaylistUri> slotList =
        m_preset.playlistSlots().value_or(VlmLayoutPreset::stockDefaultSlots({}));
    // An absent value and an empty one are treated alike, so the fields start with a usable
    // number.
    const auto orDefault = [](const std::optional<QString> &value, const QString &fallback) {
        return value && !value->isEmpty() ? *value : fallback;
    };
    // All four slots are filled whatever the pane count. `value(i)` gives a default entry past the
    // end of the list, so with two stored slots the third and fourth become an empty URI with
    // "500", "0" and "0".
    for (int i = 0; i < 4; ++i) {
        const VlmPlaylistUri slot = slotList.value(i);
        m_slots[size_t(i)] = SlotDraft{slot.uri, orDefault(slot.cache, QStringLiteral("500")),
                                       orDefault(slot.audio, QStringLiteral("0")),
                                       orDefault(slot.pindex, QStringLiteral("0"))};
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Edit preset"), this);
    column->addWidget(m_scaffold);
    m_save = new QPushButton(QStringLiteral("Save"), m_scaffold);
    m_save->setObjectName(QStringLiteral("savePresetButton"));
    setAccent(m_save);
    connect(m_save, &QPushButton::clicked, this, &VlmPresetEditorPage::save);
    m_scaffold->addAction(m_save);

    QVBoxLayout *rows = nullptr;
    m_scaffold->setBody(scrollingBody(m_scaffold, rows));
    auto *form = new QFormLayout;
    m_name = new QLineEdit(m_preset.label, rows->parentWidget());
    m_name->setObjectName(QStringLiteral("presetNameField"));
    form->addRow(QStringLiteral("Name"), m_name);
    rows->addLayout(form);
    auto *heading = new QLabel(QStringLiteral("Layout"), rows->parentWidget());
    setTextRole(heading, TextRole::section);
    rows->addWidget(heading);
    m_chipRow = new QWidget(rows->parentWidget());
    // redraw() casts this layout to QHBoxLayout and the one of `m_cards` to QVBoxLayout without a
    // check, so the kinds created here must stay in step with those casts.
    new QHBoxLayout(m_chipRow);
    m_chipRow->layout()->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_chipRow);
    m_cards = new QWidget(rows->parentWidget());
    new QVBoxLayout(m_cards);
    m_cards->layout()->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_cards);
    rows->addStretch(1);
    redraw();
}

// Changes the pane count and geometry but leaves `m_slots` alone. Going from four panes to one and
// back therefore brings back the streams and numbers typed for windows 2 to 4.
void VlmPresetEditorPage::setLayout(const VlmLayoutPreset &layout)
{
    m_wndnum = std::clamp(layout.wndnum, 1, 4);
    m_windows = layout.windows;
    redraw();
}

// Rebuilds the chips and the window cards from the draft. The name field lies outside both
// containers and keeps its text, and the cards lose nothing because their edits have already been
// written to `m_slots`.
void VlmPresetEditorPage::redraw()
{
    clearRows(static_cast<QVBoxLayout *>(m_cards->layout()));
    auto *chipLine = static_cast<QHBoxLayout *>(m_chipRow->layout());
    while (QLayoutItem *entry = chipLine->takeAt(0)) {
        if (entry->widget()) {
            // Deletion is deferred because the clicked chip's lambda may be what is running now,
            // and setLayout() was handed a reference to the layout stored in that lambda.
            entry->widget()->hide();
            entry->widget()->deleteLater();
        }
        delete entry;
    }
    // These lists point at the widgets just scheduled for deletion, so they are emptied before new
    // ones are added.
    m_chips.clear();
    m_sourceBoxes.clear();

    // The chip to highlight is the first built-in with the current pane count. Geometry is not
    // compared, so a captured preset with window positions of its own still lights up a chip.
    std::optional<VlmLayoutPreset> selected;
    for (const VlmLayoutPreset &layout : VlmDecoderLayouts::builtInPresets())
        if (!selected && layout.wndnum == m_wndnum)
            selected = layout;
    // Falls back to the first built-in when no pane count matches, which requires that list not to
    // be empty.
    if (!selected)
        selected = VlmDecoderLayouts::builtInPresets().first();
    for (const VlmLayoutPreset &layout : VlmDecoderLayouts::builtInPresets()) {
        auto *chip = new QPushButton(layout.label, m_chipRow);
        chip->setObjectName(QStringLiteral("layoutChip_") + layout.id);
        const bool chosen = layout.id == selected->id;
        setChosen(chip, chosen);
        chip->setCheckable(true);
        chip->setChecked(chosen);
        connect(chip, &QPushButton::clicked, this, [this, layout, chosen] {
            // Clicking a checkable button toggles it, so a click on the chosen chip would switch
            // it off. The redraw checks it again, and skipping setLayout() leaves the preset's own
            // window geometry untouched.
            if (chosen) {
                redraw();
                return;
            }
            setLayout(layout);
        });
        chipLine->addWidget(chip);
        m_chips.append(chip);
    }
    chipLine->addStretch(1);

    auto *cards = static_cast<QVBoxLayout *>(m_cards->layout());
    for (int index = 0; index < m_wndnum; ++index) {
        auto *card = new QFrame(m_cards);
        card->setObjectName(QStringLiteral("windowSlotCard"));
        setCard(card);
        auto *column = new QVBoxLayout(card);
        auto *title = new QLabel(QStringLiteral("Window ") + QString::number(index + 1), card);
        setTextRole(title, TextRole::strong);
        column->addWidget(title);
        SlotDraft &draft = m_slots[size_t(index)];
        auto *box = new QComboBox(card);
        box->setObjectName(QStringLiteral("sourceBox"));
        box->setAccessibleName(QStringLiteral("Source"));
        box->addItem(QStringLiteral("(empty)"), QString());
        // An empty slot is covered by the "(empty)" entry. Otherwise this turns true when a
        // library source has the same URI, ignoring surrounding spaces.
        bool known = draft.uri.isEmpty();
        for (const VlmSourceDraft &source : m_library) {
            const QString alias = source.alias.trimmed();
            box->addItem(alias.isEmpty() ? VlmSourceDraft::shortUriLabel(source.uri) : alias, source.uri.trimmed());
            known = known || source.uri.trimmed() == draft.uri.trimmed();
        }
        // Without an entry of its own, a URI outside the library would appear as "(empty)". The
        // entry is made anew on each redraw, so it vanishes on the next one after another source
        // is picked.
        if (!known)
            box->addItem(VlmSourceDraft::shortUriLabel(draft.uri), draft.uri);
        // findData() gives -1 when nothing matches, and max() turns that into the "(empty)" entry
        // at 0.
        box->setCurrentIndex(std::max(0, box->findData(draft.uri.trimmed().isEmpty() ? QString() : draft.uri)));
        // Library entries hold trimmed URIs. For a draft of " a " and a source "a" the first
        // search fails and selects 0; this second one looks for "a" and finds the source.
        if (box->currentData().toString() != draft.uri)
            box->setCurrentIndex(std::max(0, box->findData(draft.uri.trimmed())));
        // `activated` fires on the user's choice and not when the index is set by code, so filling
        // the box does not alter the draft.
        connect(box, &QComboBox::activated, this, [this, box, index](int) {
            m_slots[size_t(index)].uri = box->currentData().toString();
        });
        auto *sourceForm = new QFormLayout;
        sourceForm->addRow(QStringLiteral("Source"), box);
        column->addLayout(sourceForm);
        m_sourceBoxes.append(box);
        auto *numbers = new QHBoxLayout;
        // The lambda itself is used just within this pass of the loop, so capturing by reference
        // is fine. The connection made inside it lasts longer and therefore captures the `value`
        // pointer by copy.
        const auto numberField = [&](const QString &label, QString *value, const QString &pattern,
                                     const QString &name) {
            auto *field = new QLineEdit(*value, card);
            field->setObjectName(name);
            field->setPlaceholderText(label);
            field->setToolTip(label);
            // The patterns also accept an empty field, so a number can be cleared while typing;
            // edited() puts the default back.
            field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
            // Writes straight into the draft. The pointer stays valid because `m_slots` is a fixed
            // array within the page; a container that reallocates would leave it dangling.
            connect(field, &QLineEdit::textChanged, this, [value](const QString &text) { *value = text; });
            auto *cell = new QVBoxLayout;
            auto *caption = new QLabel(label, card);
            setTextRole(caption, TextRole::fieldCaption);
            cell->addWidget(caption);
            cell->addWidget(field);
            numbers->addLayout(cell, 1);
        };
        numberField(QStringLiteral("Cache"), &draft.cache, QStringLiteral("\\d*"), QStringLiteral("cacheField"));
        numberField(QStringLiteral("Audio"), &draft.audio, QStringLiteral("[01]?"), QStringLiteral("audioField"));
        numberField(QStringLiteral("Pindex"), &draft.pindex, QStringLiteral("\\d*"), QStringLiteral("pindexField"));
        column->addLayout(numbers);
        cards->addWidget(card);
    }
}

// Builds the preset without changing the page, so it can be called at any time.
std::optional<VlmLayoutPreset> VlmPresetEditorPage::edited() const
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const auto orDefault = [](const QString &value, const QString &fallback) {
        const QString trimmed = value.trimmed();
        return trimmed.isEmpty() ? fallback : trimmed;
    };
    QList<VlmPlaylistUri> playlist;
    // All four slots are stored, including those beyond the pane count, so a one-pane preset keeps
    // the streams of its unseen windows. A cleared cache field is stored as "500", cleared audio
    // and pindex as "0".
    for (const SlotDraft &draft : m_slots)
        playlist.append(VlmPlaylistUri{draft.uri.trimmed(), orDefault(draft.cache, QStringLiteral("500")),
                                       orDefault(draft.audio, QStringLiteral("0")),
                                       orDefault(draft.pindex, QStringLiteral("0")), {}});
    // Starts from a fresh preset, so only the fields assigned below carry over. The id is kept, so
    // the result stands for the same preset even when its name has changed.
    VlmLayoutPreset out;
    out.id = m_preset.id;
    out.label = name;
    out.wndnum = m_wndnum;
    out.windows = m_windows;
    out.isBuiltIn = false;
    out.playlist = playlist;
    return out;
}

void VlmPresetEditorPage::save()
{
    const std::optional<VlmLayoutPreset> preset = edited();
    if (!preset) {
        showNSnackbar(this, QStringLiteral("Name is required"));
        return;
    }
    // Must be set before pop(), as the handler in showVlmPresetEditor() reads it while the route
    // closes.
    m_result = preset;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(true);
}

QCoro::Task<std::optional<VlmLayoutPreset>> showVlmPresetEditor(QWidget *context, VlmLayoutPreset preset,
                                                                QList<VlmSourceDraft> library)
{
    if (preset.isBuiltIn)
        co_return std::nullopt;
    // Looked up before the page is created: the page has no parent until it is pushed, so
    // returning after its creation would leak it.
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto *page = new VlmPresetEditorPage(std::move(preset), std::move(library));
    // Shared between the handler and this coroutine, so the answer outlives the page. It stays
    // empty when the page is left without saving.
    auto result = std::make_shared<std::optional<VlmLayoutPreset>>();
    QObject::connect(page, &QObject::destroyed, page, [] {});
    QPointer<VlmPresetEditorPage> editor(page);
    // The result is read as the page closes, before it is deleted.
    QObject::connect(navigator, &Navigator::routePopped, page, [page, result](QWidget *popped, const QVariant &) {
        // The navigator reports other routes too, so only this page's own closing counts. The
        // connection is made before the push and uses the page as context, so it ends with the
        // page.
        if (popped == page)
            *result = page->result();
    });
    co_await navigator->pushForResult(page, QStringLiteral("/VlmPresetEditorPage"));
    co_return *result;
}

} // namespace kelzo::decoders
