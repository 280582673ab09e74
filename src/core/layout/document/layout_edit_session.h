#pragma once

// One outside writer's edit of a device's layout (an agent's tool call): the
// stored layout read once into a draft, the operations that change the
// draft and note what they changed, and one commit that stores the draft as
// an outside write and hands an open document the draft with those changes,
// so that it takes over only what the edit changed and reads nothing again.
#include "core/layout/document/layout_change.h"
#include "core/layout/document/layout_documents.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <memory>
#include <optional>

namespace kelzo::layout {

class LayoutEditSession
{
public:
    // What the storage holds for the device now, read strictly then
    // leniently; a layout no reader accepts leaves an empty draft.
    LayoutEditSession(LayoutDocuments &documents, qint64 deviceId);
    LayoutEditSession(const LayoutEditSession &) = delete;
    LayoutEditSession &operator=(const LayoutEditSession &) = delete;

    qint64 deviceId() const { return m_deviceId; }
    const LayoutReadReport &readReport() const { return m_report; }
    bool isUnreadable() const { return m_report.unreadable; }
    // The stamp of the stored layout the draft was read from.
    qint64 baseEpochMs() const { return m_baseEpochMs; }
    // The stamp the store holds now: the base while nothing was stored since
    // the read; the new text's stamp once something was.
    qint64 currentEpochMs() const;
    // Something else was stored since the read: committing the draft would
    // write over it.
    bool storeMoved() const;

    LayoutModel &draft() { return *m_draft; }
    const LayoutModel &draft() const { return *m_draft; }

    // --- operations: each notes what it changed ---

    ComponentPtr component(const QString &pageId, const QString &componentId) const;
    // The page's component with the other's id becomes it; false when the
    // page has none.
    bool replaceComponent(const QString &pageId, ComponentPtr component);
    // A change made on the draft directly, noted as it says.
    void note(const LayoutChange &change);
    // The library's entries, as the open document's own operations change
    // them.
    void putCommand(LayoutCommand command);
    bool removeCommand(const QString &commandId);
    void putMacro(LayoutMacro macro);
    bool removeMacro(const QString &macroId);
    // The same, stored as the writer gave it: `written` reads as the entry,
    // and the draft's entry keeps the keys no reader knows. A text payload
    // stays text where the model writes its hexadecimal form; a macro keeps
    // only the keys given.
    void putCommand(LayoutCommand command, Json written);
    void putMacro(LayoutMacro macro, Json written);
    void setCommandFolders(QList<CommandFolder> folders, QStringList commandOrder);
    // Replaces the variable of its id in its place (disposing it) or appends
    // it; read from `readFrom` when given, whose keys no reader knows it keeps.
    void putVariable(std::shared_ptr<LayoutVariable> variable, const std::optional<Json> &readFrom = std::nullopt);
    bool removeVariable(const QString &variableId);
    // The draft becomes `next`, a whole layout the writer made; an open
    // document works out what it changed, as noteUntold says.
    void replaceDraft(LayoutModel &&next);

    // The draft was changed by an operation that does not say what it
    // changed: an open document works it out against its own contents.
    void noteUntold();

    bool hasChanges() const;
    // As an open document tells them: the components page by page and one
    // change of the rest; one change when the components of a single page
    // changed with the rest.
    QList<LayoutChange> changes() const;

    // Stamps the draft and stores it (its own text, or `text` that reads as
    // the draft) as an outside write. Throws LayoutUnreadableError over a
    // stored layout no reader accepts unless `unreadable` says replace.
    // False when the store refused. The session is done with after it.
    QCoro::Task<bool> commit(qint64 stamp, UnreadableStoredLayout unreadable, std::optional<QString> text = std::nullopt);

private:
    QString storedTextNow() const;
    // The draft's JSON with the entries stored as their writers gave them.
    Json storedJson() const;

    LayoutDocuments &m_documents;
    qint64 m_deviceId;
    std::shared_ptr<LayoutModel> m_draft;
    LayoutReadReport m_report;
    std::optional<QString> m_storedText;
    qint64 m_baseEpochMs = 0;
    bool m_replaced = false;
    bool m_untold = false;
    // Components changed, page by page in the order first noted.
    QList<std::pair<QString, QStringList>> m_componentChanges;
    LayoutChange m_layoutWide;
    // Entries stored as written, by id.
    QHash<QString, Json> m_writtenCommands;
    QHash<QString, Json> m_writtenMacros;
};

} // namespace kelzo::layout
