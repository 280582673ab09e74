/*
 * Shows the macros of an open layout document as cards and turns the user's choices into edits of
 * that document. An edit does not touch the cards: the document's changed signal leads to redraw,
 * which builds the list anew from the document and the current query. Macros are looked up by id
 * at each step, because the list can change while a menu, question or editor is open. The editor
 * works on a copy, and its onSave brings the result back as one more edit.
 */
#include "ui/layout/macros/macro_library_page.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/macros/macro_library_rules.h"
#include "core/layout/model/layout_device.h"
#include "ui/base/navigator.h"
#include "ui/base/popup_menu.h"
#include "ui/base/theme.h"
#include "ui/layout/model/layout_edit_advice.h"
#include "ui/widgets/question_dialog.h"
#include "ui/layout/shared/layout_tap_card.h"
#include "ui/layout/macros/macro_editor_page.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// A device whose id is not set is looked up as record 0.
qint64 deviceRecordId(const Device &device)
{
    return device.item.id.isSet() ? device.item.id.get() : 0;
}

QLabel *iconLabel(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The pixmap is drawn at the parent's pixel ratio so that it stays sharp on a scaled screen;
    // without a parent the ratio is 1.
    label->setPixmap(materialIconPixmap(name, size, color, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    return label;
}

QLabel *textLabel(const QString &objectName, const QString &text, TextRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    setTextRole(label, role);
    return label;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

} // namespace

// Header, search row and scroll area are built once and stay; redraw swaps only the scroll area's
// content. The first drawing waits for the event loop, and until then m_loading makes redraw
// return at once.
MacroLibraryPage::MacroLibraryPage(AppContext &context, std::shared_ptr<Device> device,
                                   std::shared_ptr<LayoutDocument> document, QWidget *parent)
    : QWidget(parent), m_context(context), m_device(std::move(device)), m_document(std::move(document))
{
    setObjectName(QStringLiteral("macroLibraryPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("macroLibraryHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 16, 8);
    headerColumn->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(textLabel(QStringLiteral("macroLibraryTitle"), QStringLiteral("Macros"), TextRole::titleLarge, header));
    titleRow->addStretch(1);
    auto *create = new QPushButton(materialIcon(QStringLiteral("add"), colorScheme().onPrimary, 18),
                                   QStringLiteral("New Macro"), header);
    create->setObjectName(QStringLiteral("newMacroButton"));
    setAccent(create);
    titleRow->addWidget(create);
    headerColumn->addLayout(titleRow);
    m_searchRow = new QWidget(header);
    auto *searchLine = new QHBoxLayout(m_searchRow);
    searchLine->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("macroSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search name, id, or step count…"));
    m_search->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    searchLine->addWidget(m_search);
    headerColumn->addWidget(m_searchRow);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("macroList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);

    connect(create, &QPushButton::clicked, this, &MacroLibraryPage::showCreateMacroPage);
    // textChanged, unlike textEdited, also fires when the clear button empties the field or code
    // sets its text, so the query follows in those cases too.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = macroSearchQuery(text);
        redraw();
    });

    // The document is there from the start, so that a macro saved while the
    // list loads is an edit of the open layout like any other.
    try {
        if (!m_document)
            m_document = m_context.layoutDocuments().open(deviceRecordId(*m_device));
    } catch (const std::exception &e) {
        // The page still comes up with a null document: redraw then shows the empty state, and
        // creating, editing and the menu's actions return without doing anything.
        qWarning().noquote() << QStringLiteral("Error loading macro library: ") + errorText(e);
    }
    auto *spinner = new QLabel(this);
    spinner->setObjectName(QStringLiteral("macroLibraryLoading"));
    // The scroll area owns its content from here on. redraw takes this placeholder out and deletes
    // it just as it does an older list of cards.
    m_scroll->setWidget(spinner);
    m_searchRow->hide();
    m_search->setFocus();
    // With the page as context object, the call is dropped if the page is destroyed first. Changes
    // made before the link exists are not missed, since the redraw below reads the document as it
    // is by then. m_loading has to be cleared before that redraw, or it would draw nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_document)
            m_documentLink = connect(m_document.get(), &LayoutDocument::changed, this, [this] { redraw(); });
        m_loading = false;
        redraw();
        // The search field shows only once there are macros to search.
        const QWidget *focused = QApplication::focusWidget();
        // isHidden asks whether the row itself was hidden; isVisible would also be false while the
        // page is not on screen yet. Focus that already sits on a widget inside the page is left
        // where it is.
        if (!m_searchRow->isHidden() && (!focused || !isAncestorOf(focused)))
            m_search->setFocus();
    });
}

MacroLibraryPage::~MacroLibraryPage()
{
    // The document is shared and can outlive the page. QObject would cut the link too, but only
    // after this class's members are destroyed, so it is cut here before a change could call
    // redraw on them.
    disconnect(m_documentLink);
}

// Reads the cards from the scroll area's present content, so the result is valid only until the
// next redraw. The order from top to bottom comes from redraw creating the cards in that order
// under one parent.
QList<LayoutTapCard *> MacroLibraryPage::cards() const
{
    QList<LayoutTapCard *> found;
    if (QWidget *content = m_scroll->widget())
        for (LayoutTapCard *each : content->findChildren<LayoutTapCard *>(QStringLiteral("macroCard")))
            if (!each->isHidden())
                found << each;
    return found;
}

LayoutTapCard *MacroLibraryPage::card(const QString &macroId) const
{
    for (LayoutTapCard *each : cards())
        if (each->property("macroId").toString() == macroId)
            return each;
    // Reached for a macro that is not in the layout and also for one that the search filters out,
    // so callers have to expect null.
    return nullptr;
}

// Adding, replacing and deleting a macro go through here, while the Sync mark is written with
// setMetadataValue. The result tells a caller whether to go on: duplicateMacro shows no message
// and opens no editor on false.
bool MacroLibraryPage::editLayout(const LayoutChange &change, const std::function<void(LayoutModel &)> &apply)
{
    return editLayoutOrAdvise(m_document.get(), this, change, apply);
}

void MacroLibraryPage::showCreateMacroPage()
{
    openEditor(std::nullopt);
}

// Hands the editor a copy of the first macro with this id. An id that has left the layout since
// the card was drawn opens nothing.
void MacroLibraryPage::showEditMacroPage(const QString &macroId)
{
    if (!m_document)
        return;
    for (const LayoutMacro &macro : m_document->layout().macros)
        if (macro.id == macroId) {
            openEditor(macro);
            return;
        }
}

// Opens the editor for a new macro when given none, else for the given one. Only one editor is
// open at a time: m_editor is a QPointer, so it turns null by itself when the editor is deleted
// and lets the next one open.
void MacroLibraryPage::openEditor(std::optional<LayoutMacro> macro)
{
    if (!m_document || m_editor)
        return;
    MacroEditorPage::Inputs inputs;
    // Taken before the macro is moved into the inputs; afterwards its id could no longer be relied
    // on.
    const std::optional<QString> openedId = macro ? std::optional<QString>(macro->id) : std::nullopt;
    inputs.macro = std::move(macro);
    // A pointer into the document, not a copy, so the layout has to stay alive for as long as the
    // editor uses it.
    inputs.layout = &m_document->layout();
    inputs.device = m_device->item;
    inputs.executor = &m_context.commandExecutor();
    const QPointer<MacroLibraryPage> self(this);
    // The editor may outlive this page once a navigator holds it, so the page is reached through a
    // QPointer and a save after its end is dropped. The id is captured instead of an index: if the
    // third macro was opened and the first is deleted meanwhile, the search still finds it, now at
    // index 1.
    inputs.onSave = [self, openedId](const LayoutMacro &saved) {
        if (!self)
            return;
        LayoutChange change;
        change.parts = LayoutChange::macros;
        self->editLayout(change, [&](LayoutModel &layout) {
            // No opened id means a new macro, which goes to the end of the list.
            if (!openedId) {
                layout.macros.append(saved);
                return;
            }
            // The first macro of the opened id; none left, nothing replaced.
            for (LayoutMacro &each : layout.macros)
                if (each.id == *openedId) {
                    each = saved;
                    return;
                }
        });
    };
    auto *editor = new MacroEditorPage(std::move(inputs));
    editor->setObjectName(QStringLiteral("macroEditorPage"));
    m_editor = editor;
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->push(editor, QStringLiteral("MacroEditorPage"));
        return;
    }
    // Without a navigator the editor covers the tab until it closes.
    editor->setParent(this);
    // Setting a parent hides a widget, so show has to come after it. The editor emits closed
    // itself, which is why it is deleted later from the event loop and not inside its own signal.
    editor->setGeometry(rect());
    editor->show();
    editor->raise();
    connect(editor, &MacroEditorPage::closed, editor, &QObject::deleteLater);
}

// The copy joins the layout before the editor opens, so leaving the editor without saving keeps
// the duplicate as it was made.
void MacroLibraryPage::duplicateMacro(const QString &macroId)
{
    if (!m_document)
        return;
    std::optional<LayoutMacro> copy;
    QString sourceName;
    for (const LayoutMacro &macro : m_document->layout().macros)
        if (macro.id == macroId) {
            // Copied out of the loop first, so that the append below does not change the list
            // while it is being walked.
            copy = duplicateOfMacro(macro, m_document->layout().ids());
            sourceName = macro.name;
            break;
        }
    if (!copy)
        return;
    LayoutChange change;
    change.parts = LayoutChange::macros;
    if (!editLayout(change, [&](LayoutModel &layout) { layout.macros.append(*copy); }))
        return;
    showNSnackbar(this, QStringLiteral("Duplicated ") + quoted(sourceName));
    // The copy already has an id in the layout, so a save in this editor replaces it and does not
    // append a second one.
    openEditor(*copy);
}

// The id is taken by value because the coroutine goes on after its caller has returned; a
// reference could dangle once the question is answered.
QCoro::Task<> MacroLibraryPage::deleteMacro(QString macroId)
{
    if (!m_document)
        co_return;
    QString name;
    for (const LayoutMacro &macro : m_document->layout().macros)
        if (macro.id == macroId)
            name = macro.name;
    const QPointer<MacroLibraryPage> self(this);
    const Question asked{QStringLiteral("deleteMacroDialog"), QStringLiteral("Delete Macro"),
                         QStringLiteral("Are you sure you want to delete ") + quoted(name) + QStringLiteral("?"),
                         QStringLiteral("Delete"), QuestionTone::destructive};
    // The page can be destroyed while the question is open. That is why self is tested before a
    // member is touched, and why the edit goes through self.
    const bool yes = co_await askQuestion(this, asked);
    if (!yes || !self || !self->m_document)
        co_return;
    LayoutChange change;
    // Both parts are named because removing the macro may also erase the Sync mark. Doing the two
    // in one edit leaves no state in which the mark names a macro that was just deleted.
    change.parts = LayoutChange::Parts(LayoutChange::macros | LayoutChange::metadata);
    self->editLayout(change, [&](LayoutModel &layout) {
        // Every macro with this id goes, not just the first one, unlike the save in openEditor,
        // which replaces a single entry.
        layout.macros.removeIf([&](const LayoutMacro &m) { return m.id == macroId; });
        // An unset optional never equals an id, so the metadata is reached into only when this
        // macro is the Sync macro.
        if (syncMacroId(layout) == macroId)
            layout.metadata->erase(kSyncMacroIdKey);
    });
}

// The mark is a single metadata value holding the macro's id, so marking a second macro takes the
// mark from the first and neither macro is altered.
void MacroLibraryPage::setAsSyncMacro(const QString &macroId)
{
    if (!m_document)
        return;
    QString name;
    for (const LayoutMacro &macro : m_document->layout().macros)
        if (macro.id == macroId)
            name = macro.name;
    try {
        m_document->setMetadataValue(QString::fromLatin1(kSyncMacroIdKey), Json(macroId));
    } catch (const LayoutUnreadableError &e) {
        // On an unreadable layout the user gets the advice in place of the success message, so the
        // method must return here.
        showAdvice(this, e.message());
        return;
    }
    showNSnackbar(this, quoted(name) + QStringLiteral(" set as Sync macro"));
}

// A layout without metadata is left unedited, since there is no mark to clear; the message is
// shown in either case.
void MacroLibraryPage::clearSyncMacro()
{
    if (!m_document)
        return;
    try {
        if (m_document->layout().metadata)
            m_document->setMetadataValue(QString::fromLatin1(kSyncMacroIdKey), Json());
    } catch (const LayoutUnreadableError &e) {
        showAdvice(this, e.message());
        return;
    }
    showNSnackbar(this, QStringLiteral("Sync macro cleared"));
}

// The strings are the values showCardMenu attaches to its entries, so a change there has to be
// made here as well. An unknown value does nothing. Deleting is the one choice that waits for an
// answer, so its task is detached and runs on by itself.
void MacroLibraryPage::onMenuChoice(const QString &macroId, const QString &value)
{
    if (value == QLatin1String("edit"))
        showEditMacroPage(macroId);
    else if (value == QLatin1String("duplicate"))
        duplicateMacro(macroId);
    else if (value == QLatin1String("set_sync"))
        setAsSyncMacro(macroId);
    else if (value == QLatin1String("clear_sync"))
        clearSyncMacro();
    else if (value == QLatin1String("delete"))
        detachShown(this, deleteMacro(macroId), QStringLiteral("Deleting macro"));
}

void MacroLibraryPage::showCardMenu(const QString &macroId, QToolButton *anchor)
{
    if (!m_document)
        return;
    // Decided when the menu opens: the Sync macro's own card offers to clear the mark, the others
    // offer to set it.
    const bool isSync = syncMacroId(m_document->layout()) == macroId;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("macroCardMenu"));
    // A new menu is made on each click with the page as parent; without this attribute they would
    // pile up until the page goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<std::pair<QString, QString>> entries{
        {QStringLiteral("Edit"), QStringLiteral("edit")},
        {QStringLiteral("Duplicate"), QStringLiteral("duplicate")},
        isSync ? std::pair{QStringLiteral("Clear Sync Macro"), QStringLiteral("clear_sync")}
               : std::pair{QStringLiteral("Set as Sync Macro"), QStringLiteral("set_sync")},
        {QStringLiteral("Delete"), QStringLiteral("delete")}};
    for (const auto &[label, value] : entries) {
        QAction *action = menu->addAction(label);
        action->setData(value);
        if (value == QLatin1String("delete"))
            action->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 18));
        connect(action, &QAction::triggered, this, [this, macroId, value] {
            // The menu is gone before the choice opens anything over the tab.
            QTimer::singleShot(0, this, [this, macroId, value] { onMenuChoice(macroId, value); });
        });
    }
    popupInWindow(menu, anchor);
}

// Returned without a parent, as the scroll area takes ownership. The stretches of 1 above and 2
// below keep the block over the middle: of 300 spare pixels, 100 lie above it and 200 below.
QWidget *MacroLibraryPage::emptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("macroListEmpty"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    QLabel *icon = iconLabel(QStringLiteral("playlist_play"), colorScheme().outline, 56, box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("emptyTitle"), QStringLiteral("No macros yet"), TextRole::titleMedium, box), 0,
                      Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("emptyText"), QStringLiteral("Create a macro to automate commands"),
                                TextRole::secondary, box),
                      0, Qt::AlignHCenter);
    auto *create = new QPushButton(QStringLiteral("Create Macro"), box);
    create->setObjectName(QStringLiteral("createMacroButton"));
    setAccent(create);
    connect(create, &QPushButton::clicked, this, &MacroLibraryPage::showCreateMacroPage);
    column->addWidget(create, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// The card's macroId property is what card() and the focus handling in redraw search by, so it has
// to be set on each card.
QWidget *MacroLibraryPage::buildCard(const LayoutMacro &macro, bool isSync, QWidget *parent)
{
    auto *card = new LayoutTapCard(parent);
    card->setObjectName(QStringLiteral("macroCard"));
    card->setProperty("macroId", macro.id);
    setCard(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    const ColorScheme scheme = colorScheme();
    QLabel *icon = iconLabel(isSync ? QStringLiteral("sync") : QStringLiteral("playlist_play"),
                             isSync ? scheme.success : scheme.primary, 28, card);
    icon->setObjectName(isSync ? QStringLiteral("syncMacroIcon") : QStringLiteral("macroIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(textLabel(QStringLiteral("macroName"), macro.name, TextRole::titleMedium, card));
    if (isSync) {
        auto *chip = new QLabel(QStringLiteral("Sync"), card);
        chip->setObjectName(QStringLiteral("syncChip"));
        setChipTone(chip, ChipTone::primary);
        titleRow->addWidget(chip);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(textLabel(QStringLiteral("macroSummary"), macroSummaryLine(macro), TextRole::secondary, card));
    if (!macro.enabled)
        texts->addWidget(textLabel(QStringLiteral("macroDisabled"), QStringLiteral("Disabled"), TextRole::note, card));
    if (macro.showOverlay)
        texts->addWidget(textLabel(QStringLiteral("macroShowsOverlay"), QStringLiteral("Shows overlay"), TextRole::note, card));
    row->addLayout(texts, 1);
    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("macroMenuButton"));
    more->setIcon(materialIcon(QStringLiteral("more_vert"), scheme.onSurface, 20));
    more->setToolTip(QStringLiteral("More"));
    setButtonKind(more, ButtonKind::bare);
    row->addWidget(more, 0, Qt::AlignVCenter);
    // The connections keep a copy of the id because the macro belongs to a list that is gone once
    // redraw returns.
    const QString id = macro.id;
    connect(more, &QToolButton::clicked, this, [this, id, more] { showCardMenu(id, more); });
    connect(card, &LayoutTapCard::tapped, this, [this, id] { showEditMacroPage(id); });
    return card;
}

// Draws one of three contents: the empty state, a line saying that nothing matches, or the cards.
// Content is rebuilt in full each time, so pointers to cards must not be kept across a call.
void MacroLibraryPage::redraw()
{
    if (m_loading)
        return;
    // Noted before the old content is taken out, because cards() looks only at what the scroll
    // area holds.
    QString focusedId;
    for (LayoutTapCard *each : cards())
        if (each->hasFocus())
            focusedId = each->property("macroId").toString();
    // The old content goes later: a card's menu may be what is telling of the change.
    if (QWidget *old = m_scroll->takeWidget()) {
        // Taking the widget out first matters: setWidget would delete the content it replaces at
        // once.
        old->hide();
        old->deleteLater();
    }
    const QList<LayoutMacro> macros = m_document ? m_document->layout().macros : QList<LayoutMacro>();
    // Depends on all macros and not on the matches; otherwise a query without a match would hide
    // the field needed to change it.
    m_searchRow->setVisible(!macros.isEmpty());
    if (macros.isEmpty()) {
        m_scroll->setWidget(emptyState());
        return;
    }
    const QList<LayoutMacro> shown = filterMacros(macros, m_query);
    if (shown.isEmpty()) {
        auto *label = textLabel(QStringLiteral("macroListNoMatch"), QStringLiteral("No macros match ") + quoted(m_query),
                                TextRole::secondary, nullptr);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        m_scroll->setWidget(label);
        return;
    }
    // The document cannot be null here, since the list of macros would then have been empty and
    // the method left above.
    const std::optional<QString> syncId = syncMacroId(m_document->layout());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("macroListContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    for (const LayoutMacro &macro : shown)
        column->addWidget(buildCard(macro, syncId == macro.id, content));
    // Takes up the spare height, so that a few cards stay at the top and are not spread over the
    // page.
    column->addStretch(1);
    m_scroll->setWidget(content);
    // Gives the focus back to the same macro's new card. There is none if it was deleted or no
    // longer matches the query.
    if (LayoutTapCard *again = card(focusedId))
        again->setFocus();
}

} // namespace kelzo::layout
