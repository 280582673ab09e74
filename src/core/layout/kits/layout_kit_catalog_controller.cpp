/*
 * Turns the loaded kit rows and the filter values into what a screen shows, and runs the
 * coroutines that load, add, delete and open kits. Derived lists are computed anew on each call;
 * changed() asks for a redraw and message() carries a short result text. Pasting takes two calls:
 * pasteApply() checks the text and either saves it or leaves it pending in m_paste, then
 * finishPaste() consumes m_paste, asks about a replacement and reloads. The controller may be
 * destroyed while a coroutine waits, so each flow checks a QPointer to it before touching members
 * again.
 */
#include "core/layout/kits/layout_kit_catalog_controller.h"

#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_local_paths.h"
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "core/layout/model/layout_errors.h"

#include <QPointer>

namespace kelzo::layout {

namespace {

// A blank id counts as no id: "  " becomes none and " p1 " becomes "p1". The constructor relies on
// this, because a set seed page id alone switches openKit() to seeding.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

LayoutKitCatalogController::LayoutKitCatalogController(const AppPaths &paths, std::shared_ptr<LayoutDocument> document,
                                                       QString deviceAddress, std::optional<QString> pageId,
                                                       std::optional<QString> seedPageId, Questions questions,
                                                       QObject *parent)
    : QObject(parent), m_repo(paths), m_document(std::move(document)), m_deviceAddress(std::move(deviceAddress)),
      m_pageId(nonBlank(pageId)), m_seedPageId(nonBlank(seedPageId)), m_questions(std::move(questions))
{
}

LayoutKitCatalogController::~LayoutKitCatalogController() = default;

// Restores the same defaults the fields are declared with and emits changed() once, after the last
// reset, so a redraw never sees half-cleared filters.
void LayoutKitCatalogController::clearFilters()
{
    search.clear();
    vendor.reset();
    source = QStringLiteral("all");
    category.reset();
    family.clear();
    density = LayoutKitDensityFilter::all;
    sort = LayoutKitCatalogSort::title;
    onlyInThisLayout = false;
    emit changed();
}

// Read from the layout on each call, so kits added to or removed from the document count at the
// next redraw. Without a document the set is empty, and onlyInThisLayout then hides every row.
QSet<QString> LayoutKitCatalogController::membershipIds() const
{
    QSet<QString> ids;
    if (m_document)
        for (const LayoutKitMembership &membership : LayoutKitProvenance::readMemberships(m_document->layout()))
            ids.insert(membership.kitId);
    return ids;
}

bool LayoutKitCatalogController::hasLocalKits() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const LayoutKitIndexEntry &e) { return e.source == QStringLiteral("local"); });
}

// A row must pass all filters at once; the survivors are then put in the chosen order.
QList<LayoutKitIndexEntry> LayoutKitCatalogController::shownRows() const
{
    const QList<LayoutKitIndexEntry> kept = LayoutKitCatalogFilter::filter(
        density, family, m_entries, membershipIds(), onlyInThisLayout, category, search, source, vendor);
    return LayoutKitCatalogFilter::sortEntries(kept, sort);
}

// group() leaves the rows of each bucket in title order, so the chosen sort has to be applied
// again per bucket. The outer loop walks the sorted keys and the inner one finds the bucket of
// that key; since group() makes one bucket per name, none is added twice.
LayoutKitCatalogGroups LayoutKitCatalogController::groups() const
{
    const LayoutKitCatalogGroups byBucket = LayoutKitCatalogFilter::group(shownRows());
    LayoutKitCatalogGroups ordered;
    for (const QString &key : LayoutKitCatalogFilter::sortedGroupKeys(byBucket))
        for (const auto &group : byBucket)
            if (group.first == key)
                ordered.append({key, LayoutKitCatalogFilter::sortEntries(group.second, sort)});
    return ordered;
}

QStringList LayoutKitCatalogController::vendors() const
{
    QStringList list = LayoutKitCatalogFilter::allVendors(m_entries);
    // Case-sensitive order puts capitals first: "Zeta" comes before "acme".
    list.sort(Qt::CaseSensitive);
    return list;
}

// Follows the fixed order of productCategories(), not the order of the rows: rows seen as Demo,
// then HDMI, give HDMI, Demo.
QStringList LayoutKitCatalogController::presentCategories() const
{
    const QStringList present = LayoutKitCatalogFilter::presentProductCategories(m_entries);
    QStringList ordered;
    for (const QString &bucket : LayoutKitCatalogFilter::productCategories())
        if (present.contains(bucket))
            ordered.append(bucket);
    return ordered;
}

// The first number counts rows after filtering, the second all loaded rows. Each call runs the
// whole filter and sort again.
QString LayoutKitCatalogController::countText() const
{
    return QStringLiteral("%1 of %2").arg(shownRows().size()).arg(m_entries.size());
}

// Looks at all loaded rows, not the filtered ones, so it stays false when local kits exist but
// another filter hides them.
bool LayoutKitCatalogController::showsNoLocalKits() const
{
    return !m_loading && source == u"local" && !hasLocalKits();
}

QCoro::Task<> LayoutKitCatalogController::loadIndex(bool quiet)
{
    // Becomes null when the controller is destroyed during the wait below; the local variables
    // live in the coroutine frame and stay usable either way.
    const QPointer<LayoutKitCatalogController> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();
    LayoutKitCatalogIndexResult result;
    std::optional<QString> failure;
    try {
        result = co_await m_repo.loadIndex();
    } catch (const std::exception &e) {
        failure = kelzo::errorText(e);
    }
    if (!self)
        co_return;
    m_loading = false;
    // A failed load keeps the rows of the last good load in m_entries and only sets the error
    // text.
    if (failure) {
        m_error = failure;
        emit changed();
        co_return;
    }
    m_entries = result.entries;
    emit changed();
    // The rows are already replaced here; quiet only suppresses the note about dropped kits, so
    // that a caller's own message is not followed by another.
    if (quiet || result.dropped.isEmpty())
        co_return;
    if (result.dropped.size() == 1)
        emit message(QStringLiteral("Removed invalid local kit \"%1\"").arg(result.dropped.first().kitId));
    else
        emit message(QStringLiteral("Removed %1 invalid local kit(s)").arg(result.dropped.size()));
}

// Leaves its outcome in m_paste for finishPaste(). m_paste is emptied first and filled only at the
// end, so when a check or the save throws, finishPaste() finds nothing to do. The text is taken by
// value because a reference could dangle once the coroutine is suspended.
QCoro::Task<> LayoutKitCatalogController::pasteApply(QString text)
{
    const QPointer<LayoutKitCatalogController> self(this);
    m_paste = {};
    Json object;
    try {
        object = parseJson(text.toUtf8());
    } catch (const KelzoException &) {
        // Text that does not parse gets the same error as valid JSON of another type, such as an
        // array.
        throw LayoutFormatError(QStringLiteral("Kit JSON must be an object."));
    }
    if (!object.is_object())
        throw LayoutFormatError(QStringLiteral("Kit JSON must be an object."));
    const LayoutKitDefinition kit = LayoutKitDefinition::fromJson(object);
    kit.validateOrThrow();
    if (kit.id.isEmpty())
        throw LayoutFormatError(QStringLiteral("Kit \"id\" is required."));
    LayoutKitLocalPaths::validateKitId(kit.id);
    PendingPaste paste;
    paste.id = kit.id;
    paste.title = kit.title;
    const bool builtIn = co_await m_repo.isBundledKitId(kit.id);
    if (!self)
        co_return;
    // A built-in id can't be taken by a local kit, so the paste gets a free one. With "abc" built
    // in and "abc_1" already stored locally, the kit is saved as "abc_2".
    if (builtIn) {
        const QString freeId = co_await m_repo.allocateUniqueLocalId(kit.id);
        if (!self)
            co_return;
        paste.builtInId = kit.id;
        paste.id = freeId;
        object["id"] = freeId;
        // The folder's name has to follow the new id; a kit without a folder object is left as it
        // is.
        if (const auto folder = object.find("folder"); folder != object.end() && folder->is_object()) {
            Json renamed = *folder;
            renamed["name"] = freeId;
            *folder = renamed;
        }
    }
    LayoutKitLocalPaths::validateKitId(paste.id);
    // Written from the parsed object, not from the pasted text, so that the new id is in what gets
    // saved.
    paste.text = toJsonText(object, 2);
    // A renamed kit skips this check, because allocateUniqueLocalId() has just returned an id that
    // no local kit uses.
    if (!paste.builtInId) {
        const bool exists = co_await m_repo.localKitExists(paste.id);
        if (!self)
            co_return;
        if (exists) {
            // Nothing is written yet: the text waits in m_paste until the user agrees to the
            // replacement in finishPaste().
            paste.pending = true;
            m_paste = paste;
            co_return;
        }
    }
    co_await m_repo.saveLocalKit(paste.id, paste.text);
    if (!self)
        co_return;
    paste.saved = true;
    m_paste = paste;
}

QCoro::Task<> LayoutKitCatalogController::finishPaste()
{
    const QPointer<LayoutKitCatalogController> self(this);
    const PendingPaste paste = m_paste;
    // Taken and cleared before the first wait, so a second call returns at once and can't save the
    // same paste twice.
    m_paste = {};
    if (!paste.pending && !paste.saved)
        co_return;
    std::optional<QString> failure;
    bool replaced = false;
    try {
        if (paste.pending) {
            const QString title = paste.title.isEmpty() ? paste.id : paste.title;
            // Without a callback the answer stays "no". A refusal ends the flow with no save, no
            // reload and no message.
            bool replace = false;
            if (m_questions.replaceLocalKit)
                replace = co_await m_questions.replaceLocalKit(title, paste.id);
            if (!self || !replace)
                co_return;
            co_await m_repo.saveLocalKit(paste.id, paste.text);
            if (!self)
                co_return;
            replaced = true;
        }
        // loadIndex() keeps its own load errors in m_error, so a failed reload does not turn a
        // finished save into "Could not save local kit".
        co_await loadIndex(true);
        if (!self)
            co_return;
    } catch (const std::exception &e) {
        failure = kelzo::errorText(e);
    }
    if (!self)
        co_return;
    // Handled after the try block because co_await is not allowed inside a catch handler. The
    // reload brings the rows back in line with the store.
    if (failure) {
        emit message(QStringLiteral("Could not save local kit: ") + *failure);
        co_await loadIndex(true);
        co_return;
    }
    if (paste.builtInId)
        emit message(QStringLiteral("Built-in id \"%1\" is reserved; saved as \"%2\"").arg(*paste.builtInId, paste.id));
    else
        emit message(replaced ? QStringLiteral("Local kit replaced") : QStringLiteral("Local kit saved"));
}

QCoro::Task<> LayoutKitCatalogController::deleteLocalKit(LayoutKitIndexEntry entry)
{
    const QPointer<LayoutKitCatalogController> self(this);
    // Deleting needs an explicit yes; with no callback set, nothing is deleted.
    bool confirmed = false;
    if (m_questions.deleteLocalKit)
        confirmed = co_await m_questions.deleteLocalKit(entry.title, entry.id);
    if (!self || !confirmed)
        co_return;
    std::optional<QString> failure;
    try {
        co_await m_repo.deleteLocalKit(entry.id);
    } catch (const std::exception &e) {
        failure = kelzo::errorText(e);
    }
    if (!self)
        co_return;
    // A refused delete is said, so that nobody takes the kit for gone.
    emit message(failure ? QStringLiteral("Could not delete local kit: ") + *failure
                         : QStringLiteral("Deleted local kit \"%1\"").arg(entry.id));
    // Reloads after a failure too, so the rows show what the store really holds. Nothing is
    // touched after this wait, so no further check of self is needed.
    co_await loadIndex(true);
}

QCoro::Task<> LayoutKitCatalogController::clearAllLocalKits()
{
    const QPointer<LayoutKitCatalogController> self(this);
    bool confirmed = false;
    if (m_questions.clearAllLocalKits)
        confirmed = co_await m_questions.clearAllLocalKits();
    if (!self || !confirmed)
        co_return;
    // The error is kept as text so that the message and the reload below run the same way for
    // success and failure.
    std::optional<QString> failure;
    try {
        co_await m_repo.deleteAllLocalKits();
    } catch (const std::exception &e) {
        failure = kelzo::errorText(e);
    }
    if (!self)
        co_return;
    emit message(failure ? QStringLiteral("Could not clear local kits: ") + *failure
                         : QStringLiteral("Cleared all local kits"));
    co_await loadIndex(true);
}

QCoro::Task<std::optional<LayoutKitSelectionSyncResult>> LayoutKitCatalogController::openKit(LayoutKitIndexEntry entry)
{
    // Only one kit opens at a time: a second call during the wait returns none and leaves the
    // first one running.
    if (m_busy)
        co_return std::nullopt;
    const QPointer<LayoutKitCatalogController> self(this);
    m_busy = true;
    emit changed();
    std::optional<LayoutKitSelectionSyncResult> result;
    std::optional<QString> failure;
    try {
        const LayoutKitDefinition kit = co_await m_repo.loadKit(entry.asset);
        // loadKit() may hand over an unvalidated definition, so it is checked before anything is
        // seeded or shown.
        kit.validateOrThrow();
        if (!self)
            co_return std::nullopt;
        // With a seed page the kit goes straight onto that page and the manage page is not asked
        // for. The page is looked up only now, after the load, since the layout may have changed
        // meanwhile.
        if (m_seedPageId) {
            if (!m_document || !m_document->layout().getPageById(*m_seedPageId))
                throw LayoutKitValidationException(
                    QStringLiteral("Unknown page \"%1\" for kit seed").arg(*m_seedPageId));
            LayoutKitSeedRequest request;
            request.asset = entry.asset;
            request.deviceAddress = m_deviceAddress;
            request.definition = kit;
            request.kitVersion = entry.kitVersion;
            request.mode = LayoutKitImportMode::minimal;
            request.pageId = *m_seedPageId;
            const std::optional<LayoutKitImportOutcome> outcome = co_await seedKitOntoDocument(request, m_document);
            if (!self)
                co_return std::nullopt;
            // No outcome from the seeding leaves the result empty, and the catalog stays open.
            if (outcome)
                result = syncResultFromPageSeed(*outcome);
        } else if (m_questions.openManagePage) {
            result = co_await m_questions.openManagePage(entry, kit, m_pageId);
            if (!self)
                co_return std::nullopt;
        }
    } catch (const std::exception &e) {
        failure = kelzo::errorText(e);
    }
    if (!self)
        co_return std::nullopt;
    // Success and failure both pass here, so a failed kit does not leave the controller busy and
    // block later opens.
    m_busy = false;
    emit changed();
    if (failure) {
        // For a local kit the error text is shown as it is and the rows are reloaded from the
        // store; a built-in kit gets only a prefixed message.
        if (LayoutKitLocalPaths::isLocalAsset(entry.asset)) {
            emit message(*failure);
            co_await loadIndex(true);
        } else {
            emit message(QStringLiteral("Could not open kit: ") + *failure);
        }
    }
    co_return result;
}

} // namespace kelzo::layout
