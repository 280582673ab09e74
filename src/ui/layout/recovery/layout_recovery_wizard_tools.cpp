/*
 * Carries out the recovery wizard's actions on a whole layout: undo, raw JSON editing, clipboard
 * export and reset. The undo and editing paths parse their text completely before they replace the
 * contents of m_in.layout, so a parse that throws leaves the layout as it was. Both then clear
 * m_loadIssues and finish through afterBulk(). Text bound for the clipboard goes through
 * maskStoredPasswords() first. The two coroutines test that the page still exists and is not
 * closed once their dialog has answered, and closeWith() sets the flag they test.
 */
#include "ui/layout/recovery/layout_recovery_wizard.h"
#include "ui/layout/recovery/layout_recovery_steps.h"

#include "core/app/app_context.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

// --- whole-layout tools ---

void LayoutRecoveryWizardPage::restoreUndo()
{
    if (!hasUndoSnapshot())
        return;
    try {
        const Json object = parseJson(m_undoSnapshot->toUtf8());
        if (!object.is_object())
            throw KelzoException(QStringLiteral("Layout JSON is not an object"));
        // The argument is evaluated in full before replaceContentsFrom() runs, so an exception
        // during deserialization reaches the catch with the current layout unchanged. The layout's
        // own id source is handed to the parser.
        m_in.layout->replaceContentsFrom(deserializeStrictThenLenient(object, nullptr, m_in.layout->idSource()));
    } catch (const std::exception &error) {
        tell(QStringLiteral("Undo failed: ") + recoveryErrorText(error));
        return;
    }
    m_loadIssues.clear();
    afterBulk(QStringLiteral("Restored layout from undo snapshot."));
}

QCoro::Task<> LayoutRecoveryWizardPage::editRawJson()
{
    // The page can be destroyed while the coroutine is suspended on the dialog. QPointer turns
    // null in that case, which a plain copy of this would not.
    const QPointer<LayoutRecoveryWizardPage> self(this);
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("rawJsonEditor"));
    dialog->setWindowTitle(QStringLiteral("Layout JSON (strict parse)"));
    // On the desktop the editor fills the window it opens over, never less
    // than the small size.
    const QSize over = window()->size();
    // A 1000 x 700 window gives an editor of 936 x 636; a 600 x 400 window would give 536 x 336
    // and is raised to 560 x 420.
    dialog->resize(std::max(560, over.width() - 64), std::max(420, over.height() - 64));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(QStringLiteral("Layout JSON (strict parse)"), dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *hint = new QLabel(
        QStringLiteral("Edit JSON, then apply strict deserialize. Invalid JSON or schema errors will be reported."), dialog);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::small);
    column->addWidget(hint);
    auto *editor = new QPlainTextEdit(dialog);
    editor->setObjectName(QStringLiteral("rawJsonText"));
    QFont mono = monospaceFont();
    mono.setPointSize(12);
    editor->setFont(mono);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Stored text takes precedence over an export of the current layout whenever it is present.
    // Only its presence is tested, so a stored but empty text opens an empty editor.
    editor->setPlainText(m_in.storedRawJson ? *m_in.storedRawJson : LayoutSerializer::exportToJsonString(*m_in.layout));
    column->addWidget(editor, 1);
    // Ctrl+F: find the next match of the selected text (or ask for one).
    auto *find = new QLineEdit(dialog);
    find->setObjectName(QStringLiteral("rawJsonFind"));
    find->setPlaceholderText(QStringLiteral("Find…"));
    find->hide();
    column->addWidget(find);
    auto *shortcut = new QShortcut(QKeySequence::Find, dialog);
    connect(shortcut, &QShortcut::activated, dialog, [find, editor] {
        if (editor->textCursor().hasSelection())
            find->setText(editor->textCursor().selectedText());
        find->show();
        find->setFocus();
        find->selectAll();
    });
    connect(find, &QLineEdit::returnPressed, dialog, [find, editor] {
        // QPlainTextEdit::find() searches from the cursor to the end. On a miss the cursor moves
        // to the start and the search runs once more, which makes Return wrap around; text that
        // occurs nowhere leaves the cursor at the start.
        if (!editor->find(find->text())) {
            editor->moveCursor(QTextCursor::Start);
            editor->find(find->text());
        }
    });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    auto *apply = new QPushButton(QStringLiteral("Apply strict parse"), dialog);
    setAccent(apply);
    row->addWidget(cancel);
    row->addWidget(apply);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(apply, &QPushButton::clicked, dialog, &QDialog::accept);
    QString edited;
    // The text is taken while the dialog and its child editor still exist, so nothing after the
    // wait has to touch them. The captured reference stays valid across the suspension because
    // edited lives in the coroutine frame.
    connect(dialog, &QDialog::accepted, dialog, [&edited, editor] { edited = editor->toPlainText(); });
    const int result = co_await execAsync(dialog);
    // self has to be tested first: m_closed is a member and must not be read once the page is
    // gone.
    if (!self || m_closed || result != QDialog::Accepted)
        co_return;
    const LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
    // Declared outside the try because the catch passes its before value to restoreImagesBefore().
    // If parseJson() throws, it is still in its default state there.
    LayoutImageUnpackResult unpacked;
    try {
        const Json object = parseJson(edited.toUtf8());
        if (!object.is_object())
            throw KelzoException(QStringLiteral("Layout JSON is not an object"));
        // Unpacking comes before deserialization because the model is read from unpacked.layout,
        // not from the edited object itself.
        unpacked = unpackLayoutImageAssets(stores, object, MediaProvenance::portableImport);
        LayoutModel read = deserializeStrictThenLenient(unpacked.layout, nullptr, m_in.layout->idSource());
        m_in.layout->replaceContentsFrom(std::move(read));
    } catch (const std::exception &error) {
        // Images stored for a layout that was then refused go again.
        const QStringList left = restoreImagesBefore(stores, unpacked.before);
        // left holds what could not be rolled back; when it is empty the short message is enough.
        // The two-argument arg() fills both markers in one pass, so a "%2" inside the error text
        // is not replaced.
        tell(left.isEmpty() ? QStringLiteral("Strict parse failed: ") + recoveryErrorText(error)
                            : QStringLiteral("Strict parse failed: %1; the images it stored were not rolled back: %2")
                                  .arg(recoveryErrorText(error), left.join(QStringLiteral("; "))));
        co_return;
    }
    m_loadIssues.clear();
    QString message = QStringLiteral("Replaced layout from portable JSON parse");
    if (unpacked.importedCount > 0)
        message += QStringLiteral(" · %1 image(s) imported").arg(unpacked.importedCount);
    if (!unpacked.rejected.isEmpty())
        message += QStringLiteral(" · %1 image(s) skipped").arg(unpacked.rejected.size());
    afterBulk(message);
}

void LayoutRecoveryWizardPage::copyStoredRaw()
{
    // Must precede the dereference of storedRawJson below. This copies the stored text, not the
    // layout in memory, which copyCurrentLayoutJson() exports.
    if (!hasRecoveryText(m_in.storedRawJson)) {
        tell(QStringLiteral("No raw JSON available."));
        return;
    }
    QGuiApplication::clipboard()->setText(maskStoredPasswords(*m_in.storedRawJson));
    tell(QStringLiteral("Copied raw layout JSON to clipboard."));
}

void LayoutRecoveryWizardPage::copyCurrentLayoutJson()
{
    // Missing images or an oversized package do not stop the copy; they only add a suffix to the
    // message. One packed and two missing images give "· 1 image asset(s) · 2 missing locally".
    const LayoutImagePackResult pack =
        packLayoutWithImageAssets({m_context.layoutImages(), m_context.mediaCatalog()}, *m_in.layout);
    QGuiApplication::clipboard()->setText(maskStoredPasswords(toJsonText(pack.layout, 2)));
    QString message = QStringLiteral("Copied portable layout JSON");
    if (pack.assetCount >= 1)
        message += QStringLiteral(" · %1 image asset(s)").arg(pack.assetCount);
    if (!pack.missingSha256.isEmpty())
        message += QStringLiteral(" · %1 missing locally").arg(pack.missingSha256.size());
    if (pack.exceedsSoftWarn)
        message += QStringLiteral(" · large package — prefer file export");
    tell(message);
}

QString LayoutRecoveryWizardPage::issueReport()
{
    // The issues are fetched once, so the count in the header agrees with the entries listed below
    // it.
    const LayoutIssues list = issues();
    QString report = QStringLiteral("Layout recovery report (%1 issues)\n").arg(list.size());
    report += QStringLiteral("Device: ") + m_in.device->item.tag + QLatin1Char('\n');
    for (const LayoutIssue &issue : list) {
        report += QStringLiteral("[") + layoutIssueSeverityName(issue.severity) + QStringLiteral("] ")
                  + layoutIssueCategoryName(issue.category) + QStringLiteral(": ") + issue.message + QLatin1Char('\n');
        if (hasRecoveryText(issue.detail))
            report += QStringLiteral("  detail: ") + *issue.detail + QLatin1Char('\n');
    }
    // Masking runs over the finished report, which covers the device tag, the messages and the
    // details together.
    return maskStoredPasswords(report);
}

void LayoutRecoveryWizardPage::copyIssueReport()
{
    QGuiApplication::clipboard()->setText(issueReport());
    tell(QStringLiteral("Issue report copied to clipboard."));
}

QCoro::Task<> LayoutRecoveryWizardPage::confirmScrapLayout()
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    const bool ok = co_await askRecoveryConfirm(
        this, QStringLiteral("Reset layout?"),
        QStringLiteral("This replaces the in-memory layout with a blank one. Save from the layout editor to persist. "
                       "This cannot be undone except by reloading from device if you have not saved."),
        QStringLiteral("Reset"), true);
    if (!self || !ok || m_closed)
        co_return;
    LayoutModel &layout = *m_in.layout;
    layout.pages.clear();
    // The page list never stays empty after a reset. The layout object is changed in place and
    // keeps its own canvas size, which the new page copies.
    auto page = std::make_shared<OperationPage>(generateId(layout.ids()), QStringLiteral("Page 1"));
    page->canvasWidth = layout.canvasWidth;
    page->canvasHeight = layout.canvasHeight;
    layout.pages.append(page);
    layout.variables.clear();
    layout.commands.clear();
    layout.macros.clear();
    layout.buttonGroups.clear();
    // The groups were cleared directly on the list, so the index has to be invalidated here as a
    // separate step.
    layout.invalidateComponentGroupIndex();
    layout.commandFolders.clear();
    layout.commandOrder.clear();
    layout.metadata.reset();
    m_loadIssues.clear();
    m_selected.clear();
    tell(QStringLiteral("Layout cleared. Save when ready."));
    changed();
    // Comes last because it pops this page; the message and the change notification go out before
    // that. Without a target the navigator receives an invalid QVariant.
    closeWith(std::nullopt);
}

void LayoutRecoveryWizardPage::closeWith(const std::optional<LayoutRecoveryFocusTarget> &target)
{
    if (m_closed)
        return;
    // Set before the pop, so a second call made during or after it returns early and the page is
    // popped at most once.
    m_closed = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(target ? QVariant::fromValue(*target) : QVariant());
}

} // namespace kelzo::layout
