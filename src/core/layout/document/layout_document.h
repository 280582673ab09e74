#pragma once

// The open layout of one layout device: the one model that the layout page,
// its controls, the editors and the agent's tools share. Its contents change
// only through its edit operations, each of which tells its listeners once
// what changed; a write from outside (agent, peer, portable apply) replaces
// the contents with one notice unless unsaved edits are open. It keeps the
// edit session (snapshot, dirty), saves the runtime state of its variables,
// and guards a stored layout that no reader accepts from being written over.
#include "core/data/device_item.h"
#include "core/layout/document/layout_change.h"
#include "core/layout/document/layout_changes.h"
#include "core/layout/document/page_configuration.h"
#include "core/layout/exec/transports/command_transport.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "core/layout/storage/layout_storage.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace kelzo::layout {

class LayoutDocuments;

// An edit or save refused because the stored layout could not be read and
// the caller has not asked to replace it.
class LayoutUnreadableError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// What reading the stored layout found, beside the model it gave.
struct LayoutReadReport
{
    LayoutIssues issues;
    bool hadStoredLayout = false;
    bool usedLenientReader = false;
    std::optional<QString> strictErrorText;
    std::optional<QString> storedJsonText;
    bool storedJsonInvalid = false;
    bool unreadable = false;

    static LayoutReadReport of(const LayoutLoadOutcome &outcome);
    // "The stored layout could not be read: ..." with the reader's issues.
    QString unreadableMessage() const;
};

class LayoutDocument : public QObject
{
    Q_OBJECT
public:
    enum class Session { closed, clean, dirty };

    // Made by LayoutDocuments from what the storage read.
    LayoutDocument(qint64 deviceId, LayoutDocuments &owner, LayoutLoadOutcome outcome, QObject *parent = nullptr);
    // Over a copy that is never stored, for a screen that edits apart from the
    // open layout (the page configuration): the edits change the copy only.
    explicit LayoutDocument(std::shared_ptr<LayoutModel> draft, QObject *parent = nullptr);
    ~LayoutDocument() override;

    qint64 deviceId() const { return m_deviceId; }
    // Gone only while the program shuts down.
    LayoutDocuments *owner() const;
    const LayoutModel &layout() const { return *m_layout; }
    // The model itself, shared read-only with what reads it by reference
    // (views, resolvers); every change goes through the operations below.
    std::shared_ptr<const LayoutModel> model() const { return m_layout; }
    // The live variables; a value set here is saved as runtime state.
    VariableManager &variables() { return m_variables; }
    const LayoutReadReport &readReport() const { return m_report; }
    // What a command run for this layout carries: its device, the live
    // variables its replies are captured into, the layout's HTTP sessions
    // and the layout's own logins for when the device refuses it. `pageJump`
    // serves the page jumps of a login macro.
    CommandContext commandContext(std::function<bool(const QString &pageId)> pageJump = {});

    // --- unreadable stored layout ---

    bool isUnreadable() const { return m_report.unreadable; }
    // The caller's explicit choice to write over the unreadable stored text:
    // the empty stand-in becomes editable. The stored text stays until a save.
    void replaceUnreadable();

    // --- edits: each marks the session dirty and notifies once ---

    PagePtr addPage(const QString &name, qsizetype index = -1);
    void insertPage(PagePtr page, qsizetype index = -1);
    bool removePage(const QString &pageId);
    bool renamePage(const QString &pageId, const QString &name);
    bool reorderPages(const QStringList &pageIds);
    // The copy goes right after the page, with the variables its controls need.
    PagePtr duplicatePage(const QString &pageId);
    // The page configuration screen's result taken over in one edit, with
    // the command library its copy gathered. False, and nothing marked, when
    // it changes nothing.
    bool applyPageConfiguration(const ConfigurePagesDialogResult &result);

    bool addComponent(const QString &pageId, ComponentPtr component);
    // `edit` changes the component in place.
    bool updateComponent(const QString &pageId, const QString &componentId, const std::function<void(UIComponent &)> &edit);
    bool setComponentGeometry(const QString &pageId, const QString &componentId, double x, double y, double width,
                              double height);
    // Drops the components with their group memberships; the number removed.
    int removeComponents(const QString &pageId, const QStringList &componentIds);

    bool addVariable(std::shared_ptr<LayoutVariable> variable);
    bool removeVariable(const QString &variableId);
    bool renameVariable(const QString &variableId, const QString &name);

    // Adds the command, or replaces the one with its id.
    void putCommand(LayoutCommand command);
    bool removeCommand(const QString &commandId);
    void putMacro(LayoutMacro macro);
    bool removeMacro(const QString &macroId);
    void putGroup(ButtonGroup group);
    bool removeGroup(const QString &groupId);
    void setCommandFolders(QList<CommandFolder> folders, QStringList commandOrder);

    // A null value removes the key.
    void setMetadataValue(const QString &key, const Json &value);
    void setName(const std::optional<QString> &name);

    // A copy of the contents for an editor that works apart from the open
    // layout (the recovery page) and hands its result back once.
    std::shared_ptr<LayoutModel> draft() const;
    // Whether taking the draft over would change the contents (the stamp aside).
    bool differsFrom(const LayoutModel &draft) const;
    // The draft's contents taken over as one edit, told as one replacement.
    // False, and nothing marked, when it changes nothing.
    bool commitDraft(LayoutModel &&draft);

    // Several changes as one edit, told as `change`.
    void edit(LayoutChange change, const std::function<void(LayoutModel &)> &apply);
    // The same, told as what `apply` says it changed (for edits whose extent
    // shows only while they run, such as the variables new components need).
    void edit(const std::function<LayoutChange(LayoutModel &)> &apply);

    // The group that holds the component. A group that names a member twice
    // is repaired first from the page the component is on, which counts as a
    // change of the document.
    const ButtonGroup *groupOfComponent(const QString &componentId);

    // --- edit session ---

    Session session() const;
    bool isDirty() const { return m_dirty; }
    // Pending saves of this device are dropped; a closed session opens clean.
    void beginSession();
    // Closes the session; unsaved edits stay in the model unsaved.
    void endSession();
    // Edit mode: while on, variable values are not saved as runtime state.
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }
    // The device's record for saving while the store's list does not show
    // it (a reload of the list under way); the listed record comes first.
    void setKnownRecord(DeviceItem record) { m_knownRecord = std::move(record); }
    // Never written to the store (a demo sample's layout, whose id names a
    // record of the user's): saves keep the layout for the visit only.
    void keepInMemory() { m_inMemory = true; }
    bool isInMemory() const { return m_inMemory; }
    // Writes the layout now; on success an open session becomes clean with
    // the saved state as its new discard point.
    QCoro::Task<bool> save();
    // Back to the discard point (or, when an outside write waited behind the
    // unsaved edits, to the stored layout), told as one replacement. False
    // when the discard point cannot be read back: the layout and its unsaved
    // edits stay as they were, and so do the variables' listeners.
    bool discard();
    // An outside write arrived while edits were unsaved and was left aside.
    bool hasOutsideWriteWaiting() const { return m_outsideWriteWaiting; }

    // --- from the service ---

    // A layout stored from outside: taken over in place with one notice,
    // whatever its stamp (a received copy keeps its sender's), unless edits
    // are unsaved.
    void applyStored(LayoutLoadOutcome outcome);
    // The same for a writer that says what its write changed against the
    // stored layout it started from: when the document still holds that
    // layout unchanged, the parts the changes name are taken over and told
    // as they say (a component it did not name keeps its object); otherwise
    // as applyStored.
    void applyStoredEdit(LayoutLoadOutcome outcome, const LayoutEditFacts &facts);

Q_SIGNALS:
    void changed(const kelzo::layout::LayoutChange &change);
    void sessionChanged();

private:
    // Tests reach the snapshot through it.
    friend struct LayoutDocumentProbe;

    void requireEditable() const;
    void markDirty();
    void commit(LayoutChange change);
    void replaceWith(LayoutModel &&contents, const LayoutReadReport &report);
    bool storedDiffersFromContents();
    // An outside write that kept the layout's pages (their ids, names, order
    // and canvases) taken over part by part and told as the components,
    // variables, commands and other parts it changed; false, and nothing
    // taken, when it changed the pages themselves.
    bool takeOutsideChanges(LayoutModel &stored, const LayoutReadReport &report);
    // The parts the changes name taken over from `stored` and told as the
    // changes say; false, and nothing taken, when they replace the contents
    // or name a page either side lacks.
    bool takeParts(const QList<LayoutChange> &changes, LayoutModel &stored, const LayoutReadReport &report);
    void syncVariables();
    void onVariableValueChanged();
    void scheduleRuntimeSave();
    void clearPendingSaves();
    QString snapshotText() const;

    qint64 m_deviceId;
    QPointer<LayoutDocuments> m_owner;
    std::shared_ptr<LayoutModel> m_layout;
    VariableManager m_variables;
    QList<QMetaObject::Connection> m_valueListeners;
    LayoutReadReport m_report;
    std::optional<QString> m_snapshot;
    bool m_dirty = false;
    bool m_editing = false;
    bool m_outsideWriteWaiting = false;
    std::optional<DeviceItem> m_knownRecord;
    bool m_inMemory = false;
};

} // namespace kelzo::layout
