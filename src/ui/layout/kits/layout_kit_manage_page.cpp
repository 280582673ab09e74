/*
 * Lets the user choose packs and commands of one kit, then either places them on a page or only
 * brings the command library in line, and closes with the resulting change. The choice lives in
 * m_state; the controls are built once, and redraw() reads the layout into the state again and
 * sets them from it. m_busy holds back a second action while one runs. m_closed marks a page that
 * has been left, and the coroutines check it, together with a QPointer to the page, after waiting.
 * The result travels through the navigator as a QVariant, which open() unpacks for its caller.
 */
#include "ui/layout/kits/layout_kit_manage_page.h"

#include "core/common/error_text.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "core/layout/kits/layout_kit_selection_sync.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/layout/kits/layout_kit_dialogs.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/selectable_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Treats a missing, empty or blank text alike and trims the rest: "  " gives none and " p1 " gives
// "p1". The constructor uses it so that a blank page id does not count as a target page.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

// The state is built from m_kit, m_entry and m_address, not from the parameters, which have been
// moved from by then. Those three members must therefore be initialized before m_state.
LayoutKitManagePage::LayoutKitManagePage(std::shared_ptr<LayoutDocument> document, QString deviceAddress,
                                         LayoutKitIndexEntry entry, LayoutKitDefinition kit,
                                         std::optional<QString> pageId, QWidget *parent)
    : QWidget(parent), m_document(std::move(document)), m_address(std::move(deviceAddress)), m_entry(std::move(entry)),
      m_kit(std::move(kit)), m_target(nonBlank(pageId)), m_state(m_kit, m_entry, m_address)
{
    setObjectName(QStringLiteral("layoutKitManagePage"));
    // Must come before buildTop(), which already takes the facts line from the state.
    m_state.start(m_document->layout());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(m_kit.title, this);
    outer->addWidget(m_scaffold);
    // Tells an action that is still waiting that the user has left, so that it stops when it
    // resumes instead of closing the page a second time.
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { m_closed = true; });

    m_discard = new QPushButton(QStringLiteral("Discard"), m_scaffold);
    m_discard->setObjectName(QStringLiteral("discardButton"));
    connect(m_discard, &QPushButton::clicked, this, &LayoutKitManagePage::discard);
    m_scaffold->addAction(m_discard);
    // With a target page the user can import or update only the library; without one there is a
    // single save button, which runs the same updateLibrary(). The buttons not made stay null,
    // which is why redraw() tests each pointer.
    if (m_target) {
        m_libraryOnly = new QPushButton(QStringLiteral("Library only"), m_scaffold);
        m_libraryOnly->setObjectName(QStringLiteral("libraryOnlyButton"));
        connect(m_libraryOnly, &QPushButton::clicked, this,
                [this] { detachShown(this, updateLibrary(), QStringLiteral("Updating the command library")); });
        m_scaffold->addAction(m_libraryOnly);
        m_import = new QPushButton(QStringLiteral("Import to page"), m_scaffold);
        m_import->setObjectName(QStringLiteral("importToPageButton"));
        setAccent(m_import);
        connect(m_import, &QPushButton::clicked, this,
                [this] { detachShown(this, importToPage(), QStringLiteral("Importing the kit")); });
        m_scaffold->addAction(m_import);
    } else {
        m_save = new QPushButton(m_scaffold);
        m_save->setObjectName(QStringLiteral("saveButton"));
        setAccent(m_save);
        connect(m_save, &QPushButton::clicked, this,
                [this] { detachShown(this, updateLibrary(), QStringLiteral("Updating the command library")); });
        m_scaffold->addAction(m_save);
    }

    auto *column = new QVBoxLayout(m_scaffold->body());
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    buildTop(column);

    m_scroll = new QScrollArea(m_scaffold->body());
    m_scroll->setObjectName(QStringLiteral("manageList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);
    m_footer = new QLabel(m_scaffold->body());
    m_footer->setObjectName(QStringLiteral("manageFooter"));
    m_footer->setWordWrap(true);
    setTextRole(m_footer, TextRole::secondary);
    column->addWidget(m_footer);

    // Needs the controls made above, since it sets their texts and states. The save button, for
    // one, has no text until now.
    redraw();
    m_search->setFocus();
}

LayoutKitManagePage::~LayoutKitManagePage() = default;

// The page closes with a change or with none. None also comes back at once when there is no
// context, navigator or document to work with.
QCoro::Task<std::optional<LayoutKitSelectionSyncResult>>
LayoutKitManagePage::open(QWidget *context, std::shared_ptr<LayoutDocument> document, QString deviceAddress,
                          LayoutKitIndexEntry entry, LayoutKitDefinition kit, std::optional<QString> pageId)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator || !document)
        co_return std::nullopt;
    auto *page = new LayoutKitManagePage(std::move(document), std::move(deviceAddress), std::move(entry),
                                         std::move(kit), std::move(pageId));
    const QVariant answer = co_await navigator->pushForResult(page, QStringLiteral("/LayoutKitManage"));
    // Discarding pops without a value, which leaves an invalid QVariant here; it cannot be
    // converted and so becomes none.
    if (!answer.canConvert<LayoutKitSelectionSyncResult>())
        co_return std::nullopt;
    co_return answer.value<LayoutKitSelectionSyncResult>();
}

void LayoutKitManagePage::buildTop(QVBoxLayout *column)
{
    QWidget *body = m_scaffold->body();
    m_banner = new QLabel(body);
    m_banner->setObjectName(QStringLiteral("kitVersionBanner"));
    m_banner->setWordWrap(true);
    setTextRole(m_banner, TextRole::banner);
    column->addWidget(m_banner);
    m_facts = new QLabel(m_state.factsLine(), body);
    m_facts->setObjectName(QStringLiteral("kitFacts"));
    setTextRole(m_facts, TextRole::strong);
    column->addWidget(m_facts);
    if (m_kit.description && !m_kit.description->isEmpty()) {
        auto *description = new QLabel(body);
        description->setObjectName(QStringLiteral("kitDescription"));
        description->setWordWrap(true);
        setTextRole(description, TextRole::secondary);
        // At most three lines.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 3 + 2);
        description->setText(*m_kit.description);
        // The label cuts a description longer than three lines, so the tooltip carries the full
        // text.
        description->setToolTip(*m_kit.description);
        column->addWidget(description);
    }
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("manageSearch"));
    m_search->setAccessibleName(QStringLiteral("Search packs & commands"));
    m_search->setPlaceholderText(QStringLiteral("Search packs & commands — route, preset, volume, CEC…"));
    m_search->setClearButtonEnabled(true);
    // Typing anything but blanks switches to the flat list. Emptying the field again does not
    // switch back. Only the lists are redrawn, as the query changes nothing in the controls above
    // them.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.query = text;
        if (!text.trimmed().isEmpty())
            m_state.flatList = true;
        redrawLists();
    });
    column->addWidget(m_search);

    auto *seedRow = new QHBoxLayout;
    seedRow->setSpacing(6);
    auto *seedLabel = new QLabel(QStringLiteral("Seed selection"), body);
    setTextRole(seedLabel, TextRole::strong);
    seedRow->addWidget(seedLabel);
    // The chips are added in the order of layoutKitImportModes(), and redraw() pairs them with the
    // modes by index, so both places must use that same order.
    for (LayoutKitImportMode mode : layoutKitImportModes()) {
        auto *chip = new SelectableChip(layoutKitImportModeName(mode), body);
        chip->setObjectName(QStringLiteral("seed_") + layoutKitImportModeName(mode));
        // Listens to clicked and not toggled: redraw() calls setChecked() on these chips, which
        // emits toggled and would apply a seed nobody asked for.
        connect(chip, &QPushButton::clicked, this, [this, mode] {
            detachShown(this, applySeed(mode), QStringLiteral("Applying a seed"));
        });
        m_modeChips << chip;
        seedRow->addWidget(chip);
    }
    seedRow->addSpacing(12);
    m_hideExpansions = new SelectableChip(QStringLiteral("Hide expansions"), body);
    m_hideExpansions->setObjectName(QStringLiteral("hideExpansionsChip"));
    // The comparison makes the handler do nothing when the chip merely repeats what the state
    // already holds.
    connect(m_hideExpansions, &QPushButton::toggled, this, [this](bool on) {
        if (m_state.hideExpansions == on)
            return;
        m_state.hideExpansions = on;
        redrawLists();
    });
    seedRow->addWidget(m_hideExpansions);
    auto *clear = new QPushButton(QStringLiteral("Clear expansions"), body);
    clear->setObjectName(QStringLiteral("clearExpansionsChip"));
    clear->setProperty("chip", true);
    clear->setAutoDefault(false);
    // Clearing changes the selection itself, so the full redraw() is needed to bring the count on
    // the save button up to date, not just the lists.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_state.clearExpansionSelection();
        redraw();
    });
    seedRow->addWidget(clear);
    seedRow->addStretch(1);
    column->addLayout(seedRow);

    auto *help = new QLabel(body);
    help->setObjectName(QStringLiteral("manageHelp"));
    help->setWordWrap(true);
    setTextRole(help, TextRole::hint);
    column->addWidget(help);
    // Without a target the help text is fixed and set here. With one it names the current mode, so
    // it is left empty for redraw() to fill each time.
    help->setText(m_target ? QString() : QStringLiteral("Seeds set starting checks. Hide expansions to focus on daily packs."));
    help->setProperty("withTarget", m_target.has_value());
    auto *rule = new QFrame(body);
    setDivider(rule);
    column->addWidget(rule);
}

// Brings every control in line with the state, the busy flag and the live layout. Call it after
// changing the selection, the mode or m_busy; redrawLists() alone is enough when only the query or
// the view of the lists has changed.
void LayoutKitManagePage::redraw()
{
    m_state.refresh(m_document->layout());
    m_banner->setVisible(m_state.versionBanner().has_value());
    m_banner->setText(m_state.versionBanner().value_or(QString()));
    for (qsizetype i = 0; i < m_modeChips.size(); ++i)
        m_modeChips.at(i)->setChecked(layoutKitImportModes().at(i) == m_state.mode);
    {
        // The chip is set from the state here and not by the user, so its signal is held back
        // until the end of this block.
        const QSignalBlocker quiet(m_hideExpansions);
        m_hideExpansions->setChecked(m_state.hideExpansions);
    }
    if (auto *help = m_scaffold->body()->findChild<QLabel *>(QStringLiteral("manageHelp")); help && m_target)
        help->setText(QStringLiteral("Import to page places kit slices on this page (%1 mode). Update library syncs "
                                     "commands only.")
                          .arg(layoutKitImportModeName(m_state.mode)));
    m_discard->setEnabled(!m_busy);
    if (m_save) {
        // The number is the count of selected command ids, so a save with nothing ticked reads
        // "Save (0)".
        m_save->setText(m_busy ? QStringLiteral("Saving…") : QStringLiteral("Save (%1)").arg(m_state.selected.size()));
        m_save->setEnabled(!m_busy);
    }
    if (m_libraryOnly)
        m_libraryOnly->setEnabled(!m_busy);
    if (m_import) {
        m_import->setText(m_busy ? QStringLiteral("Importing…") : QStringLiteral("Import to page"));
        m_import->setEnabled(!m_busy);
    }
    redrawLists();
}

void LayoutKitManagePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumns();
}

void LayoutKitManagePage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves as Discard does; it reaches the page when no control took it.
    if (event->key() == Qt::Key_Escape) {
        // The key is taken even while an action runs; discard() then does nothing, and the key
        // goes no further.
        discard();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The two parts stand side by side only when the page is wide enough and the flat list is showing;
// otherwise they are stacked. A resize can come before m_columns exists, hence the test.
void LayoutKitManagePage::placeColumns()
{
    if (!m_columns)
        return;
    const bool side = width() >= kSideBySideWidth && m_state.showsFlatList();
    m_columns->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Applies a seed, asking first when the state says so. The wait for the answer can outlast the
// page, so the page is used afterwards only when it still exists and is open.
QCoro::Task<> LayoutKitManagePage::applySeed(LayoutKitImportMode mode)
{
    const QPointer<LayoutKitManagePage> self(this);
    if (m_state.seedAsks(mode)) {
        const bool replace =
            co_await askReplaceSelection(this, layoutKitImportModeName(mode), m_state.selected.size());
        if (!self || m_closed)
            co_return;
        if (!replace) {
            // The click has already changed the look of the chip, although the mode stays as it
            // was. Redrawing puts the marks back to the mode in the state.
            redraw();
            co_return;
        }
    }
    m_state.applySeed(mode);
    redraw();
}

// Places the selected part of the kit on the target page and closes with the outcome. A failure,
// or a run that gives no outcome, keeps the page open with the selection as it was.
QCoro::Task<> LayoutKitManagePage::importToPage()
{
    if (!m_target || m_busy)
        co_return;
    const QPointer<LayoutKitManagePage> self(this);
    // The layout is looked at again on each import, as the page with this id need not be there any
    // more.
    if (!m_document->layout().getPageById(*m_target)) {
        showNSnackbar(this, QStringLiteral("Unknown page \"%1\"").arg(*m_target));
        co_return;
    }
    // The ids follow the order of the kit's commands, not the order of ticking, and each appears
    // once. Commands a, b, a with a and b selected give a, b.
    QStringList templates;
    for (const LayoutKitCommand &command : m_kit.commands)
        if (m_state.selected.contains(command.id) && !templates.contains(command.id))
            templates << command.id;
    // Packs are likewise collected in the order of the state's buckets, so the same selection
    // always gives the same request.
    QStringList packs;
    for (const LayoutKitSelectionBucket &bucket : m_state.buckets())
        if (m_state.selectedPacks.contains(bucket.id))
            packs << bucket.id;
    LayoutKitSeedRequest request;
    request.asset = m_entry.asset;
    request.deviceAddress = m_address;
    request.definition = m_kit;
    request.kitVersion = m_entry.kitVersion;
    request.mode = m_state.mode;
    request.pageId = *m_target;
    request.options.selectedTemplateIds = templates;
    request.options.selectedPackIds = packs;
    // Called back with the number of controls this kit already has on the page. A page that has
    // gone, or is left while the question is open, answers with cancel, so no old answer is acted
    // on.
    request.options.resolveExistingKitControls = [self](qint64 count) -> QCoro::Task<KitPlaceDecision> {
        if (!self)
            co_return KitPlaceDecision::cancel;
        const KitPlaceDecision decision = co_await askExistingKitControls(self, count);
        co_return self && !self->m_closed ? decision : KitPlaceDecision::cancel;
    };
    // The busy state starts here and not on the click, so the buttons change only once the
    // document is about to be changed. The page may have gone by then, hence the test.
    request.options.onWillMutate = [self] {
        if (!self)
            return;
        self->m_busy = true;
        self->redraw();
    };
    // A failure is only noted in the handler and shown further down, after the check that the page
    // still exists.
    std::optional<LayoutKitImportOutcome> outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await seedKitOntoDocument(std::move(request), m_document);
    } catch (const std::exception &error) {
        failure = kelzo::errorText(error);
    }
    // When the page was left during the import, its outcome is neither shown nor passed on.
    if (!self || m_closed)
        co_return;
    m_busy = false;
    if (failure) {
        redraw();
        showNSnackbar(this, QStringLiteral("Import failed: ") + *failure);
        co_return;
    }
    // No outcome and no error means nothing was imported, so the page just becomes usable again
    // without a message.
    if (!outcome) {
        redraw();
        co_return;
    }
    // The outcome of a page import is turned into the result type that updateLibrary() also closes
    // with, so open() has one type to unpack.
    closeWith(syncResultFromPageSeed(*outcome));
}

// Syncs the selected commands into the layout without placing any controls. It serves both
// "Library only" and the save button. Unlike importToPage() it sets m_busy at once, and on success
// leaves it set until the page closes.
QCoro::Task<> LayoutKitManagePage::updateLibrary()
{
    if (m_busy)
        co_return;
    const QPointer<LayoutKitManagePage> self(this);
    m_busy = true;
    redraw();
    QStringList templates;
    for (const LayoutKitCommand &command : m_kit.commands)
        if (m_state.selected.contains(command.id) && !templates.contains(command.id))
            templates << command.id;
    QStringList packs;
    for (const LayoutKitSelectionBucket &bucket : m_state.buckets())
        if (m_state.selectedPacks.contains(bucket.id))
            packs << bucket.id;
    // Filled from within the edit below through a reference, so it can be read once edit() has
    // returned without an error.
    LayoutKitSelectionSyncResult result;
    std::optional<QString> failure;
    try {
        // The sync takes its work over only when every step succeeded, so a
        // failure leaves the layout as it was.
        m_document->edit(LayoutChange::replacement(), [&](LayoutModel &live) {
            result = LayoutKitSelectionSync::apply(m_entry.asset, m_address, m_kit, m_entry.kitVersion, live, packs,
                                                   templates);
        });
    } catch (const std::exception &error) {
        failure = kelzo::errorText(error);
    }
    if (failure) {
        // Freed before redraw(), which reads the flag to enable the buttons and put back their
        // normal texts, so the user can try again.
        m_busy = false;
        redraw();
        showNSnackbar(this, QStringLiteral("Save failed: ") + *failure);
        co_return;
    }
    // The layout is already changed at this point; the dialog only reports which commands stayed.
    // Since m_busy is still set, discard() cannot close the page without its result in the
    // meantime.
    if (!result.stillUsed.isEmpty()) {
        co_await tellCommandsStayed(this, result.stillUsed);
        if (!self || m_closed)
            co_return;
    }
    closeWith(result);
}

// The flag is set before the pop, so whatever runs during or after it sees the page as closed. The
// result can go into a QVariant because its type is declared as a metatype in the dialogs header.
void LayoutKitManagePage::closeWith(const LayoutKitSelectionSyncResult &result)
{
    m_closed = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(result));
}

// Does nothing while an action runs, so a change under way is not left without its result, nor
// once the page is closed, so the navigator is not popped twice.
void LayoutKitManagePage::discard()
{
    if (m_busy || m_closed)
        return;
    m_closed = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

} // namespace kelzo::layout
