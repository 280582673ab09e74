/*
 * Reads a device's stored layout into a draft, records what each operation changes and writes the
 * draft out in a single commit. The operations edit m_draft and report through note(), which sorts
 * a change into per-page component lists, one layout-wide change or a replaced flag; replacing the
 * draft raises the untold flag instead. commit() turns these records into facts that travel with
 * the text. The text and stamp taken by the constructor stay the baseline for storeMoved() and
 * currentEpochMs() throughout.
 */
#include "core/layout/document/layout_edit_session.h"

#include "core/layout/document/layout_changes.h"

namespace kelzo::layout {

namespace {

// Appends only ids not yet present, so the first-noted order holds and a component edited twice is
// listed once.
void addUnique(QStringList &list, const QStringList &ids)
{
    for (const QString &id : ids)
        if (!list.contains(id))
            list.append(id);
}

} // namespace

LayoutEditSession::LayoutEditSession(LayoutDocuments &documents, qint64 deviceId)
    : m_documents(documents), m_deviceId(deviceId)
{
    LayoutLoadOutcome outcome = documents.readStored(deviceId);
    // The report is built while the outcome is still whole, because its model is moved out below.
    m_report = LayoutReadReport::of(outcome);
    m_storedText = outcome.storedJsonText;
    m_draft = outcome.model ? std::move(outcome.model) : std::make_shared<LayoutModel>(LayoutModel::empty());
    m_baseEpochMs = m_draft->lastModifiedEpochMs;
}

QString LayoutEditSession::storedTextNow() const
{
    // A device without a record reads as an empty text, the same value the callers use for a
    // missing m_storedText.
    const std::optional<DeviceItem> record = m_documents.record(m_deviceId);
    return record ? record->layoutData.get() : QString();
}

bool LayoutEditSession::storeMoved() const
{
    return storedTextNow() != m_storedText.value_or(QString());
}

qint64 LayoutEditSession::currentEpochMs() const
{
    const QString text = storedTextNow();
    // An unchanged text answers with the base stamp and needs no parsing; only a different text
    // has its stamp read out of it.
    return text == m_storedText.value_or(QString()) ? m_baseEpochMs : LayoutStorage::storedLayoutEpochMs(text);
}

ComponentPtr LayoutEditSession::component(const QString &pageId, const QString &componentId) const
{
    if (const PagePtr page = m_draft->getPageById(pageId))
        for (const ComponentPtr &component : std::as_const(page->components))
            if (component->id == componentId)
                return component;
    return nullptr;
}

bool LayoutEditSession::replaceComponent(const QString &pageId, ComponentPtr component)
{
    const PagePtr page = m_draft->getPageById(pageId);
    if (!page || !component)
        return false;
    for (ComponentPtr &slot : page->components) {
        if (slot->id != component->id)
            continue;
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        change.componentIds = {component->id};
        // The ids were copied into the change first, because this move leaves `component` null.
        slot = std::move(component);
        note(change);
        return true;
    }
    return false;
}

void LayoutEditSession::note(const LayoutChange &change)
{
    if (change.replacesContents()) {
        // Later notes are still collected after this, but changes() answers with the replacement
        // alone.
        m_replaced = true;
        return;
    }
    if (change.parts.testFlag(LayoutChange::components)) {
        auto page = std::find_if(m_componentChanges.begin(), m_componentChanges.end(),
                                 [&change](const auto &entry) { return entry.first == change.pageId; });
        if (page == m_componentChanges.end()) {
            m_componentChanges.append({change.pageId, {}});
            // Appending may reallocate the list and end() was no entry anyway, so the iterator is
            // taken afresh.
            page = m_componentChanges.end() - 1;
        }
        addUnique(page->second, change.componentIds);
    }
    // The components bit is stripped because the page lists carry it. A change with components and
    // variables on page P puts its component ids under P and only the variables bit here.
    m_layoutWide.parts |= change.parts & ~LayoutChange::Parts(LayoutChange::components);
    addUnique(m_layoutWide.variableIds, change.variableIds);
    addUnique(m_layoutWide.commandIds, change.commandIds);
}

namespace {

LayoutChange libraryChange(LayoutChange::Part part, const QString &commandId = QString())
{
    LayoutChange change;
    change.parts = part;
    if (!commandId.isEmpty())
        change.commandIds << commandId;
    return change;
}

// The entry remembers the object it was written as, as if read from it.
template <typename Entry>
void keepWrittenOrigin(Entry &entry, const Json &written)
{
    // The origin is built on a separate copy, so the caller can still move `written` away
    // afterwards, as the two-argument putCommand does.
    const auto document = std::make_shared<const Json>(written);
    entry.origin = JsonOrigin(document, *document);
}

// Each entry of the list whose id has a written form takes that form.
void putWrittenForms(Json &list, const QHash<QString, Json> &written)
{
    if (written.isEmpty() || !list.is_array())
        return;
    for (Json &entry : list) {
        // value() works only on objects, so any other entry gets a null id; it is then skipped
        // like an entry whose id is missing or not a string.
        const Json id = entry.is_object() ? entry.value("id", Json()) : Json();
        if (!id.is_string())
            continue;
        const auto found = written.constFind(id.get<QString>());
        if (found != written.cend())
            entry = *found;
    }
}

} // namespace

void LayoutEditSession::putCommand(LayoutCommand command)
{
    // A written form left from an earlier put would replace this newer entry in storedJson(), so
    // it is dropped.
    m_writtenCommands.remove(command.id);
    // The change copies the id before the command is moved into the draft.
    const LayoutChange change = libraryChange(LayoutChange::commands, command.id);
    m_draft->putCommand(std::move(command));
    note(change);
}

void LayoutEditSession::putCommand(LayoutCommand command, Json written)
{
    const QString id = command.id;
    keepWrittenOrigin(command, written);
    putCommand(std::move(command));
    // This has to follow the plain putCommand, which removes the written form kept under this id.
    m_writtenCommands.insert(id, std::move(written));
}

bool LayoutEditSession::removeCommand(const QString &commandId)
{
    if (!m_draft->removeCommand(commandId))
        return false;
    m_writtenCommands.remove(commandId);
    note(libraryChange(LayoutChange::commands, commandId));
    return true;
}

void LayoutEditSession::putMacro(LayoutMacro macro)
{
    m_writtenMacros.remove(macro.id);
    m_draft->putMacro(std::move(macro));
    // Macro changes name no ids; only the macros part is flagged.
    note(libraryChange(LayoutChange::macros));
}

void LayoutEditSession::putMacro(LayoutMacro macro, Json written)
{
    const QString id = macro.id;
    keepWrittenOrigin(macro, written);
    putMacro(std::move(macro));
    // Inserted last for the same reason as with commands: the plain putMacro clears the entry.
    m_writtenMacros.insert(id, std::move(written));
}

bool LayoutEditSession::removeMacro(const QString &macroId)
{
    if (!m_draft->removeMacro(macroId))
        return false;
    m_writtenMacros.remove(macroId);
    note(libraryChange(LayoutChange::macros));
    return true;
}

void LayoutEditSession::setCommandFolders(QList<CommandFolder> folders, QStringList commandOrder)
{
    m_draft->commandFolders = std::move(folders);
    m_draft->commandOrder = std::move(commandOrder);
    note(libraryChange(LayoutChange::folders));
}

void LayoutEditSession::putVariable(std::shared_ptr<LayoutVariable> variable, const std::optional<Json> &readFrom)
{
    if (readFrom)
        keepWrittenOrigin(*variable, *readFrom);
    LayoutChange change;
    change.parts = LayoutChange::variables;
    change.variableIds << variable->id;
    // A variable of the same id keeps its position in the list. The old object is disposed before
    // the slot takes the new one, so the caller has to pass a separate object.
    auto slot = std::find_if(m_draft->variables.begin(), m_draft->variables.end(),
                             [&variable](const auto &existing) { return existing->id == variable->id; });
    if (slot == m_draft->variables.end()) {
        m_draft->variables.append(std::move(variable));
    } else {
        (*slot)->dispose();
        *slot = std::move(variable);
    }
    note(change);
}

bool LayoutEditSession::removeVariable(const QString &variableId)
{
    // The model gives the variable up before it is disposed, so the draft no longer lists a
    // disposed one.
    const std::shared_ptr<LayoutVariable> gone = m_draft->takeVariable(variableId);
    if (!gone)
        return false;
    gone->dispose();
    LayoutChange change;
    change.parts = LayoutChange::variables;
    change.variableIds << variableId;
    note(change);
    return true;
}

void LayoutEditSession::replaceDraft(LayoutModel &&next)
{
    m_draft = std::make_shared<LayoutModel>(std::move(next));
    noteUntold();
}

void LayoutEditSession::noteUntold()
{
    // The flag is not lowered again, so commit() sends no facts from here on, whatever else is
    // noted.
    m_untold = true;
}

bool LayoutEditSession::hasChanges() const
{
    // Counts what was noted, not real differences: putting back an identical command still makes
    // this true.
    return m_untold || m_replaced || !m_componentChanges.isEmpty() || m_layoutWide.parts;
}

QList<LayoutChange> LayoutEditSession::changes() const
{
    if (m_replaced)
        return {LayoutChange::replacement()};
    QList<LayoutChange> changes;
    for (const auto &[pageId, componentIds] : m_componentChanges) {
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        change.componentIds = componentIds;
        changes.append(change);
    }
    return layoutChangesAsTold(m_layoutWide, std::move(changes));
}

Json LayoutEditSession::storedJson() const
{
    Json json = m_draft->toJson();
    if (json.is_object()) {
        putWrittenForms(json["commands"], m_writtenCommands);
        putWrittenForms(json["macros"], m_writtenMacros);
    }
    return json;
}

QCoro::Task<bool> LayoutEditSession::commit(qint64 stamp, UnreadableStoredLayout unreadable, std::optional<QString> text)
{
    // The stamp goes in first because both texts made below are produced from the draft. A given
    // `text` is passed on as it is and carries the stamp only if the caller wrote it there.
    m_draft->lastModifiedEpochMs = stamp;
    QString written;
    if (text)
        written = std::move(*text);
    else if (m_writtenCommands.isEmpty() && m_writtenMacros.isEmpty())
        written = QString::fromStdString(m_draft->toText());
    else
        written = toJsonText(storedJson());
    LayoutOutsideEdit edit;
    // The draft is shared here, not copied, so changing it after the commit would also change the
    // model handed over.
    edit.model = m_draft;
    // Without facts the edit carries no list of changes; a partial list would hide what the untold
    // operation did.
    if (!m_untold)
        edit.facts = LayoutEditFacts{m_baseEpochMs, changes()};
    // Set only when the stored layout could be read; a device with nothing stored gives an empty
    // text, which differs from leaving the field unset.
    if (!m_report.unreadable)
        edit.readableStoredText = m_storedText.value_or(QString());
    co_return co_await m_documents.writeFromOutside(m_deviceId, std::move(written), unreadable, std::move(edit));
}

} // namespace kelzo::layout
