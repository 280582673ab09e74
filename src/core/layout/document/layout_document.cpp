/*
 * Holds one layout model in memory and carries edits, saves, discards and outside writes through
 * to it, its variable manager and its listeners. An edit runs through edit or commitDraft into
 * commit, which stamps the model, marks the session dirty, matches the variables and then emits
 * the change. Outside writes enter by applyStored or applyStoredEdit and are taken over in parts
 * by takeParts where possible, otherwise whole by replaceWith. The snapshot text marks an open
 * session and is the discard point; the dirty flag holds back both runtime saves and outside
 * writes. Listeners are told after the model and the variables agree.
 */
#include "core/layout/document/layout_document.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/exec/reauth_runners.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/variable_provisioning.h"
#include "core/layout/storage/layout_serializer.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace kelzo::layout {

namespace {

// An open layout always shows a page: one read or left without any gets a
// blank "Page 1", told with the read or the edit that left it so.
bool ensureAPage(LayoutModel &layout)
{
    // The result tells commit whether it must add the pages part to its notice.
    if (!layout.pages.isEmpty())
        return false;
    layout.pages.append(std::make_shared<OperationPage>(layout.ids().next(), QStringLiteral("Page 1")));
    return true;
}

} // namespace

// Copies everything but the model and never reads it, so callers may move the model out of the
// outcome before calling this.
LayoutReadReport LayoutReadReport::of(const LayoutLoadOutcome &outcome)
{
    LayoutReadReport report;
    report.issues = outcome.issues;
    report.hadStoredLayout = outcome.hadStoredLayout;
    report.usedLenientReader = outcome.usedLenientReader;
    report.strictErrorText = outcome.strictErrorText;
    report.storedJsonText = outcome.storedJsonText;
    report.storedJsonInvalid = outcome.storedJsonInvalid;
    report.unreadable = outcome.unreadable;
    return report;
}

// A strict error "bad number" with the issues "bad number" and "no pages" ends the message in "bad
// number | no pages": the strict error comes first and repeated texts are dropped.
QString LayoutReadReport::unreadableMessage() const
{
    QStringList reasons;
    if (strictErrorText)
        reasons << *strictErrorText;
    for (const LayoutIssue &issue : issues)
        if (!reasons.contains(issue.message))
            reasons << issue.message;
    return QStringLiteral("The stored layout could not be read and is kept as it is (%1 characters): %2")
        .arg(storedJsonText ? storedJsonText->size() : 0)
        .arg(reasons.join(QStringLiteral(" | ")));
}

LayoutDocuments *LayoutDocument::owner() const
{
    return m_owner;
}

LayoutDocument::LayoutDocument(qint64 deviceId, LayoutDocuments &owner, LayoutLoadOutcome outcome, QObject *parent)
    : QObject(parent), m_deviceId(deviceId), m_owner(&owner),
      m_layout(outcome.model ? std::move(outcome.model) : std::make_shared<LayoutModel>(LayoutModel::empty())),
      m_report(LayoutReadReport::of(outcome))
{
    outcome.model.reset();
    // A page added here is part of the opened contents and not an edit: the session stays closed
    // and nothing is marked dirty.
    ensureAPage(*m_layout);
    syncVariables();
}

// The draft is taken over by pointer, so edits reach the very object the caller passed in. Without
// an owner, save returns false and the runtime saves and the dropping of pending ones do nothing.
LayoutDocument::LayoutDocument(std::shared_ptr<LayoutModel> draft, QObject *parent)
    : QObject(parent), m_deviceId(0),
      m_layout(draft ? std::move(draft) : std::make_shared<LayoutModel>(LayoutModel::empty()))
{
    ensureAPage(*m_layout);
    syncVariables();
}

LayoutDocument::~LayoutDocument()
{
    // The variables are shared objects that may outlive the document. QObject would drop these
    // connections only in its own destructor, which runs after the members here are gone, so a
    // value changing in between could still call into this object.
    for (const QMetaObject::Connection &listener : std::as_const(m_valueListeners))
        disconnect(listener);
}

// The context points at this document's own variable manager, which goes when the document goes.
// The HTTP connections are handed over as a copy, and only when the metadata holds them as an
// object.
CommandContext LayoutDocument::commandContext(std::function<bool(const QString &pageId)> pageJump)
{
    CommandContext context;
    context.layoutDeviceId = m_deviceId;
    context.variables = &m_variables;
    if (m_layout->metadata && m_layout->metadata->is_object()) {
        const Json connections = m_layout->metadata->value("httpConnections", Json());
        if (connections.is_object())
            context.httpConnections = connections;
    }
    // The logins are looked up in this layout when they run, so a command
    // parked before an edit logs in with the layout as it is then.
    auto runners = std::make_shared<ReauthRunners>();
    // The runners are stored in the context and may be called after the document is gone, so they
    // hold a guarded pointer and pass on a null layout in that case. While a login is started, the
    // shared pointer they take keeps the model itself alive.
    const QPointer<LayoutDocument> self(this);
    runners->macro = [self, pageJump](CommandExecutor &executor, QString host, int port, QString macroId,
                                      DirectCommandSender send) {
        std::shared_ptr<const LayoutModel> layout;
        if (self)
            layout = self->m_layout;
        return runLayoutReauthMacro(&executor, std::move(layout), std::move(host), port,
                                    std::move(macroId), pageJump, std::move(send));
    };
    runners->command = [self](QString commandId, QString host, int port, DirectCommandSender send) {
        std::shared_ptr<const LayoutModel> layout;
        if (self)
            layout = self->m_layout;
        return runLayoutReauthCommand(std::move(layout), std::move(commandId), std::move(host), port, std::move(send));
    };
    context.reauth = std::move(runners);
    return context;
}

// --- unreadable stored layout ---

void LayoutDocument::requireEditable() const
{
    if (m_report.unreadable)
        throw LayoutUnreadableError(m_report.unreadableMessage());
}

void LayoutDocument::replaceUnreadable()
{
    if (!m_report.unreadable)
        return;
    qInfo().noquote() << QStringLiteral("LayoutDocument: device %1: the unreadable stored layout will be replaced")
                             .arg(m_deviceId);
    // Only the flag changes; the rest of the report, with the stored text and its issues, stays
    // readable until a save replaces it.
    m_report.unreadable = false;
    Q_EMIT sessionChanged();
}

// --- edits ---

void LayoutDocument::markDirty()
{
    // A runtime save still queued could otherwise reach the store while the session holds unsaved
    // edits.
    clearPendingSaves();
    if (!m_snapshot)
        m_snapshot = snapshotText();
    const bool was = m_dirty;
    m_dirty = true;
    // Emitted on the step to dirty alone; a second edit in the same dirty session sends no further
    // session notice.
    if (!was)
        Q_EMIT sessionChanged();
}

void LayoutDocument::commit(LayoutChange change)
{
    // The order matters: an edit that removed the last page gets its blank page, and the pages
    // part in its notice, before anyone hears of it, and the variables are matched before
    // `changed` goes out, so listeners find the manager and the model in agreement.
    if (ensureAPage(*m_layout))
        change.parts |= LayoutChange::pages;
    m_layout->bumpModificationEpoch();
    markDirty();
    if (change.touches(LayoutChange::variables))
        syncVariables();
    Q_EMIT changed(change);
}

void LayoutDocument::edit(LayoutChange change, const std::function<void(LayoutModel &)> &apply)
{
    // Checked before `apply` runs, so a refused edit leaves the model untouched. The group index
    // is dropped afterwards because `apply` may have moved components or groups.
    requireEditable();
    apply(*m_layout);
    m_layout->invalidateComponentGroupIndex();
    commit(change);
}

void LayoutDocument::edit(const std::function<LayoutChange(LayoutModel &)> &apply)
{
    requireEditable();
    LayoutChange change = apply(*m_layout);
    m_layout->invalidateComponentGroupIndex();
    commit(std::move(change));
}

std::shared_ptr<LayoutModel> LayoutDocument::draft() const
{
    // Going through JSON gives the draft page, component and variable objects of its own, so
    // changes to it do not show in the open layout. It is read with this layout's id source; what
    // the reader has to report is not collected.
    return std::make_shared<LayoutModel>(deserializeStrictThenLenient(m_layout->toJson(), nullptr, m_layout->idSource()));
}

namespace {

Json withoutStamp(const LayoutModel &layout)
{
    // commit renews the stamp with each edit, so two layouts with the stamps 100 and 200 and
    // otherwise equal contents must count as equal.
    Json object = layout.toJson();
    object.erase("lastModifiedEpochMs");
    return object;
}

} // namespace

bool LayoutDocument::differsFrom(const LayoutModel &draft) const
{
    return withoutStamp(draft) != withoutStamp(*m_layout);
}

bool LayoutDocument::commitDraft(LayoutModel &&draft)
{
    // Asked before requireEditable, so handing back an unchanged draft of an unreadable layout
    // returns false instead of throwing. The draft is moved from only once both checks have
    // passed.
    if (!differsFrom(draft))
        return false;
    requireEditable();
    m_layout->replaceContentsFrom(std::move(draft));
    commit(LayoutChange::replacement());
    return true;
}

// --- session ---

LayoutDocument::Session LayoutDocument::session() const
{
    if (!m_snapshot)
        return Session::closed;
    return m_dirty ? Session::dirty : Session::clean;
}

QString LayoutDocument::snapshotText() const
{
    return QString::fromStdString(m_layout->toText());
}

void LayoutDocument::clearPendingSaves()
{
    // An in-memory layout can carry the id of a real record, whose pending saves must not be
    // dropped on its account.
    if (m_owner && !m_inMemory)
        m_owner->storage().clearPendingForDevice(m_deviceId);
}

void LayoutDocument::beginSession()
{
    clearPendingSaves();
    if (m_snapshot)
        return;
    m_snapshot = snapshotText();
    Q_EMIT sessionChanged();
}

void LayoutDocument::endSession()
{
    if (!m_snapshot && !m_dirty)
        return;
    m_snapshot.reset();
    m_dirty = false;
    Q_EMIT sessionChanged();
}

void LayoutDocument::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    // Switching edit mode off does not close the session; that takes endSession.
    if (editing)
        beginSession();
}

QCoro::Task<bool> LayoutDocument::save()
{
    // Thrown inside a coroutine, so the error reaches the caller when the task is awaited.
    requireEditable();
    const QPointer<LayoutDocument> self(this);
    if (m_inMemory) {
        if (m_snapshot)
            m_snapshot = snapshotText();
        if (std::exchange(m_dirty, false))
            Q_EMIT sessionChanged();
        co_return true;
    }
    if (!m_owner)
        co_return false;
    std::optional<DeviceItem> record = m_owner->record(m_deviceId);
    if (!record)
        record = m_knownRecord;
    if (!record)
        co_return false;
    // Dropped first, so that an older queued save cannot land on top of this one.
    clearPendingSaves();
    const bool saved = co_await m_owner->storage().saveLayoutImmediate(*record, m_layout);
    // The document may have been deleted during the wait. No member may be touched then, and the
    // storage's answer is still passed on.
    if (!self)
        co_return saved;
    if (saved) {
        if (m_snapshot)
            m_snapshot = snapshotText();
        // The old report described the text just written over; its issues and its unreadable flag
        // no longer apply.
        m_report = LayoutReadReport();
        m_report.hadStoredLayout = true;
        // Written over whatever waited: the saved layout is now the stored one.
        m_outsideWriteWaiting = false;
        if (std::exchange(m_dirty, false))
            Q_EMIT sessionChanged();
    }
    co_return saved;
}

bool LayoutDocument::discard()
{
    if (m_outsideWriteWaiting && m_owner) {
        // Writing the old snapshot back would lose what was written from
        // outside meanwhile; the stored layout is the discard point instead.
        LayoutLoadOutcome stored = m_owner->readStored(m_deviceId);
        m_outsideWriteWaiting = false;
        // Cleared before replaceWith, whose notice goes out at once, so listeners that ask already
        // see a clean document.
        m_dirty = false;
        LayoutModel contents = std::move(*stored.model);
        replaceWith(std::move(contents), LayoutReadReport::of(stored));
        if (m_snapshot)
            m_snapshot = snapshotText();
        Q_EMIT sessionChanged();
        return true;
    }
    if (!m_snapshot || m_snapshot->isEmpty())
        return true;
    std::optional<LayoutModel> restored;
    try {
        // The snapshot is read completely into `restored` before the model is touched; text that
        // does not parse or is no object leaves by the catch below.
        const Json object = parseJson(m_snapshot->toUtf8());
        if (!object.is_object())
            throw LayoutFormatError(QStringLiteral("the snapshot is not a JSON object"));
        LayoutIssues issues;
        restored.emplace(deserializeStrictThenLenient(object, &issues, m_layout->idSource()));
    } catch (const std::exception &error) {
        // Nothing was touched yet: the edits stay, unsaved, and the
        // variables keep their listeners.
        qWarning().noquote() << QStringLiteral("LayoutDocument: device %1: the edits could not be discarded: %2")
                                    .arg(m_deviceId)
                                    .arg(errorText(error));
        return false;
    }
    m_dirty = false;
    // The report is passed back unchanged: the contents come from the snapshot, so nothing new was
    // learned about the stored text.
    replaceWith(std::move(*restored), m_report);
    clearPendingSaves();
    // Written back only when the store holds something else (a runtime save
    // the edits dropped): a stored text the edits never reached stays as it is.
    if (m_owner && !m_inMemory && !m_report.unreadable && storedDiffersFromContents())
        if (const std::optional<DeviceItem> record = m_owner->record(m_deviceId))
            detach(m_owner->storage().saveLayoutImmediate(*record, m_layout), // ordered by the storage
                   QStringLiteral("Saving the restored layout"));
    Q_EMIT sessionChanged();
    return true;
}

// Needs an owner, which the caller checks first. Stamps do not count: a stored layout stamped 500
// equals contents stamped 900 if the rest agrees. A store that cannot be read counts as different,
// which leads to a write.
bool LayoutDocument::storedDiffersFromContents()
{
    try {
        const LayoutLoadOutcome stored = m_owner->readStored(m_deviceId);
        return !stored.hadStoredLayout || stored.unreadable || !stored.model || differsFrom(*stored.model);
    } catch (const std::exception &) {
        return true;
    }
}

void LayoutDocument::replaceWith(LayoutModel &&contents, const LayoutReadReport &report)
{
    // The contents change inside the same model object, so whoever holds model() sees the new
    // ones. Unlike commit, this neither renews the stamp nor marks the session dirty; the callers
    // settle the snapshot and the flags.
    m_layout->replaceContentsFrom(std::move(contents));
    ensureAPage(*m_layout);
    m_report = report;
    syncVariables();
    Q_EMIT changed(LayoutChange::replacement());
}

bool LayoutDocument::takeOutsideChanges(LayoutModel &stored, const LayoutReadReport &report)
{
    // A cheap early answer: layoutChangesBetween would refuse page lists of different length as
    // well, but only after both layouts had been written out as JSON.
    if (stored.pages.size() != m_layout->pages.size())
        return false;
    const std::optional<QList<LayoutChange>> changes = layoutChangesBetween(m_layout->toJson(), stored.toJson());
    return changes && takeParts(*changes, stored, report);
}

bool LayoutDocument::takeParts(const QList<LayoutChange> &changes, LayoutModel &stored, const LayoutReadReport &report)
{
    if (stored.pages.size() != m_layout->pages.size())
        return false;
    // First everything is checked and gathered, then the model is changed. Until the last return
    // of false, neither side has been altered, so the callers can still hand the whole of `stored`
    // to replaceWith.
    LayoutChange::Parts parts;
    QStringList variableIds;
    // The components of the pages the changes name; a component they do not
    // name keeps its object.
    QList<std::pair<PagePtr, QList<ComponentPtr>>> taken;
    for (const LayoutChange &change : changes) {
        if (change.replacesContents())
            return false;
        parts |= change.parts;
        variableIds += change.variableIds;
        if (!change.parts.testFlag(LayoutChange::components))
            continue;
        const PagePtr page = m_layout->getPageById(change.pageId);
        const PagePtr next = stored.getPageById(change.pageId);
        if (!page || !next)
            return false;
        QHash<QString, ComponentPtr> current;
        for (const ComponentPtr &component : std::as_const(page->components))
            current.insert(component->id, component);
        QList<ComponentPtr> components;
        for (const ComponentPtr &component : std::as_const(next->components)) {
            // With A and B on the page, A, B and C stored and a change naming B, the page ends up
            // with its own A and the stored B and C: a component that is new here is taken over
            // even when no change names it.
            const ComponentPtr kept = change.componentIds.contains(component->id) ? nullptr : current.value(component->id);
            components << (kept ? kept : component);
        }
        taken.append({page, std::move(components)});
    }

    // Taken over; variables the write left as they were keep their objects
    // (their live values and listeners).
    QHash<QString, std::shared_ptr<LayoutVariable>> variables;
    for (const auto &variable : std::as_const(m_layout->variables))
        variables.insert(variable->id, variable);
    QList<std::shared_ptr<LayoutVariable>> nextVariables;
    for (const auto &variable : std::as_const(stored.variables))
        nextVariables << (variableIds.contains(variable->id) || !variables.contains(variable->id) ? variable
                                                                                                  : variables.value(variable->id));
    QList<std::shared_ptr<LayoutVariable>> gone;
    // Compared by object and not by id, so a variable replaced by a new object with the same id is
    // also listed for disposal.
    for (const auto &variable : std::as_const(m_layout->variables))
        if (!nextVariables.contains(variable))
            gone << variable;
    // The second test also catches a changed order of the same variables, which no change may have
    // named.
    const bool variablesChanged = parts.testFlag(LayoutChange::variables) || nextVariables != m_layout->variables;
    m_layout->variables = std::move(nextVariables);
    m_layout->commands = std::move(stored.commands);
    m_layout->macros = std::move(stored.macros);
    m_layout->buttonGroups = std::move(stored.buttonGroups);
    m_layout->commandFolders = std::move(stored.commandFolders);
    m_layout->commandOrder = std::move(stored.commandOrder);
    m_layout->metadata = std::move(stored.metadata);
    m_layout->name = std::move(stored.name);
    for (auto &[page, components] : taken)
        page->components = std::move(components);
    // The stamp is taken over and not renewed, because the contents now are the stored layout;
    // applyStoredEdit compares it with the writer's base stamp next time.
    m_layout->lastModifiedEpochMs = stored.lastModifiedEpochMs;
    m_layout->invalidateComponentGroupIndex();
    // Its lists have been moved out, so an index built on them would no longer fit.
    stored.invalidateComponentGroupIndex();
    m_report = report;
    if (variablesChanged)
        syncVariables();

    for (const LayoutChange &change : changes)
        Q_EMIT changed(change);
    for (const auto &variable : std::as_const(gone))
        variable->dispose(); // listeners let go of it first
    return true;
}

void LayoutDocument::applyStored(LayoutLoadOutcome outcome)
{
    if (!outcome.model)
        return;
    if (m_dirty) {
        // An outside write never overwrites unsaved edits.
        if (!m_outsideWriteWaiting) {
            // The outcome itself is dropped; discard reads the store again when it needs it.
            // Further writes arriving while this flag is set send no new session notice.
            m_outsideWriteWaiting = true;
            Q_EMIT sessionChanged();
        }
        return;
    }
    // Kept otherwise, the contents' next runtime save would write them back
    // over the stored layout.
    LayoutModel contents = std::move(*outcome.model);
    // When the parts cannot be taken over, `contents` is still whole and goes in as a replacement.
    if (!takeOutsideChanges(contents, LayoutReadReport::of(outcome)))
        replaceWith(std::move(contents), LayoutReadReport::of(outcome));
    m_outsideWriteWaiting = false;
    if (m_snapshot) {
        m_snapshot = snapshotText();
        m_dirty = false;
        Q_EMIT sessionChanged();
    }
}

void LayoutDocument::applyStoredEdit(LayoutLoadOutcome outcome, const LayoutEditFacts &facts)
{
    // The writer's account holds only against the layout it started from.
    if (!outcome.model || m_dirty || m_report.unreadable || m_layout->lastModifiedEpochMs != facts.baseEpochMs) {
        applyStored(std::move(outcome));
        return;
    }
    const LayoutReadReport report = LayoutReadReport::of(outcome);
    LayoutModel contents = std::move(*outcome.model);
    if (!takeParts(facts.changes, contents, report))
        replaceWith(std::move(contents), report);
    m_outsideWriteWaiting = false;
    if (m_snapshot) {
        // The stored text reads as the contents now are.
        m_snapshot = outcome.storedJsonText ? *outcome.storedJsonText : snapshotText();
        Q_EMIT sessionChanged();
    }
}

// --- variables and runtime state ---

void LayoutDocument::syncVariables()
{
    // All connections are dropped and made anew, because a variable that stays would otherwise be
    // connected a second time and report each value twice.
    for (const QMetaObject::Connection &listener : std::as_const(m_valueListeners))
        disconnect(listener);
    m_valueListeners.clear();
    QSet<QString> present;
    for (const auto &variable : std::as_const(m_layout->variables)) {
        present.insert(variable->id);
        // Compared by object: an id that now belongs to a new object is handed to the manager
        // again, while an unchanged one is left alone there.
        if (m_variables.getVariable(variable->id) != variable)
            m_variables.addVariable(variable);
        m_valueListeners.append(connect(&variable->observableValue(), &ObservableValue::changed, this,
                                        &LayoutDocument::onVariableValueChanged));
    }
    for (const auto &[id, variable] : m_variables.variables())
        if (!present.contains(id))
            m_variables.removeVariable(id);
}

void LayoutDocument::onVariableValueChanged()
{
    scheduleRuntimeSave();
}

void LayoutDocument::scheduleRuntimeSave()
{
    if (m_dirty || m_editing || m_report.unreadable || !m_owner || m_inMemory)
        return;
    if (const std::optional<DeviceItem> record = m_owner->record(m_deviceId))
        m_owner->storage().saveLayout(*record, m_layout);
}

} // namespace kelzo::layout
