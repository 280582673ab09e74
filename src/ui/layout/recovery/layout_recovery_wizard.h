#pragma once

// The layout recovery page: everything wrong with the live layout (what the
// last load reported and what the integrity analysis finds now), grouped by
// category, with a fix, a remap or the editor for each issue, batch and bulk
// repairs with one level of undo, the raw JSON editor, copies of the layout
// and of the issue report, and the reset to a blank layout. It repairs the
// copy the host hands it and saves nothing; the host takes the result over.
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_issue.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QAction;

namespace kelzo {
class AppContext;
class DevicePage;
class PageScaffold;
}

namespace kelzo::layout {

class Device;

// A place in the editor the page asks its host to show.
struct LayoutRecoveryFocusTarget
{
    std::optional<QString> pageId;
    QString componentId;
};

struct LayoutRecoveryInputs
{
    // The host's working copy, changed in place.
    std::shared_ptr<LayoutModel> layout;
    std::shared_ptr<Device> device;
    LayoutIssues loadIssues;
    std::optional<QString> storedRawJson;
    std::optional<QString> strictLoadError;
    bool lenientLoadUsed = false;
    // Called after every change the page makes to the layout.
    std::function<void()> onLayoutChanged;
};

// Stored layouts written before passwords moved to the secret store may
// still carry "basicAuthPassword" values; every text leaving the page masks them.
QString maskStoredPasswords(QString text);

class LayoutRecoveryWizardPage : public QWidget
{
    Q_OBJECT
public:
    LayoutRecoveryWizardPage(AppContext &context, LayoutRecoveryInputs inputs, QWidget *parent = nullptr);

    PageScaffold *scaffold() const { return m_scaffold; }
    const LayoutModel &layout() const { return *m_in.layout; }
    // The issue list as the page shows it now (pruned, merged).
    LayoutIssues issues();
    const QSet<QString> &selectedKeys() const { return m_selected; }
    bool hasUndoSnapshot() const { return m_undoSnapshot.has_value() && !m_undoSnapshot->isEmpty(); }
    QAction *undoAction() const { return m_undoAction; }
    // The tile of an issue (object name "issue_" + its key) and the card of a
    // category (object name "category_" + its name).
    QWidget *issueTile(const LayoutIssue &issue) const;

    bool canApplyFix(const LayoutIssue &issue) const;
    bool canRemapIssue(const LayoutIssue &issue) const;
    std::optional<LayoutRecoveryFocusTarget> focusTargetForIssue(const LayoutIssue &issue) const;
    // The category's own repair; true when the layout changed.
    bool applyFixForIssue(const LayoutIssue &issue);

    void redraw();
    void applyAllSafeFixes();
    QCoro::Task<> clearAllMissingCommandRefs();
    QCoro::Task<> clearAllMissingPageRefs();
    QCoro::Task<> removeAllPlaceholders();
    void applySelectedFixes();
    void restoreUndo();
    QCoro::Task<> editRawJson();
    void copyStoredRaw();
    void copyCurrentLayoutJson();
    void copyIssueReport();
    QCoro::Task<> confirmScrapLayout();
    QCoro::Task<> remapIssue(LayoutIssue issue);
    QCoro::Task<> createMissingFolder(QString folderId);
    QString issueReport();

private:
    QSet<QString> knownCommandIds() const;
    QSet<QString> knownMacroIds() const;
    LayoutIssues integrityIssues() const;
    void pruneStaleLoadIssues();
    ComponentPtr component(const std::optional<QString> &id) const;
    bool missingVariableIsClearable(const LayoutIssue &issue) const;
    bool missingGroupVariableIsClearable(const LayoutIssue &issue) const;
    void snapshotUndo();
    void afterIssueMutation(const LayoutIssue &issue, const QString &message = QString());
    void afterBulk(const QString &message);
    void changed();
    void tell(const QString &text);
    void closeWith(const std::optional<LayoutRecoveryFocusTarget> &target);
    QWidget *buildTile(const LayoutIssue &issue, QWidget *parent);
    QWidget *buildActions(const LayoutIssue &issue, QWidget *parent);
    QCoro::Task<> confirmedBulk(QString title, QString text, QString confirm, std::function<QString()> run);
    QList<QPair<QString, QString>> commandPickItems() const;
    QList<QPair<QString, QString>> macroPickItems() const;
    QList<QPair<QString, QString>> variablePickItems() const;

    AppContext &m_context;
    LayoutRecoveryInputs m_in;
    LayoutIssues m_loadIssues;
    QSet<QString> m_selected;
    std::optional<QString> m_undoSnapshot;
    QHash<int, bool> m_expanded;
    PageScaffold *m_scaffold;
    QAction *m_undoAction;
    QLabel *m_header;
    QPushButton *m_selectAll;
    QPushButton *m_clearSelection;
    // The repairs and the selection: offered only while there is something to fix.
    QList<QPushButton *> m_repairs;
    QWidget *m_list;
    QVBoxLayout *m_listColumn;
    QWidget *m_bottom;
    QLabel *m_bottomText;
    QPushButton *m_applySelected;
    bool m_closed = false;
};

// Opens the page over the host; the focus target "Open in editor" chose, or none.
QCoro::Task<std::optional<LayoutRecoveryFocusTarget>> showLayoutRecoveryWizard(DevicePage *host,
                                                                              LayoutRecoveryInputs inputs);

} // namespace kelzo::layout

Q_DECLARE_METATYPE(kelzo::layout::LayoutRecoveryFocusTarget)
