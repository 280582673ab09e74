/*
 * Asks the questions of the kit screens and words the result of a kit change. Each question goes
 * through askKitQuestion(), which builds the dialog, waits for it without blocking and gives back
 * the index of the button pressed. The functions above it turn that index into a bool or a
 * decision, so the order of their button lists carries meaning. Anything but an explicit yes,
 * closing the dialog included, counts as a no.
 */
#include "ui/layout/kits/layout_kit_dialogs.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Keeps the button codes clear of QDialog's own results, 0 for rejected and 1 for accepted. Button
// 0 ends the dialog with 100 and button 1 with 101.
constexpr int kFirstButtonCode = 100;
// Limits the height of the dialog when many commands stay.
constexpr int kStillUsedShown = 12;

} // namespace

// The texts are taken by value so that they live in the coroutine while it waits, whatever happens
// to the caller's strings. Without a context the dialog has no parent window.
QCoro::Task<int> askKitQuestion(QWidget *context, QString name, QString title, QString text, QStringList buttons,
                                bool lastFilled)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(buttons.at(i), dialog);
        button->setObjectName(QStringLiteral("button%1").arg(i));
        // Keeps a button from becoming the default just because it has the focus. Only the filled
        // last button is meant to answer to Enter.
        button->setAutoDefault(false);
        if (lastFilled && i == buttons.size() - 1) {
            setAccent(button);
            button->setDefault(true);
            button->setFocus();
        }
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(kFirstButtonCode + i); });
        row->addWidget(button);
    }
    column->addLayout(row);
    const int code = co_await execAsync(dialog);
    // Pressing the second button gives 101 and returns 1. Escape gives 0, which is below the first
    // button code, and returns -1.
    co_return code >= kFirstButtonCode ? code - kFirstButtonCode : -1;
}

// True only for "Replace" at index 1; "Keep existing" (0) and a closed dialog (-1) both leave the
// saved kit. The two-value arg() fills both places in one pass, so a title that itself contains
// "%2" is shown as it is.
QCoro::Task<bool> askReplaceLocalKit(QWidget *context, QString title, QString id)
{
    const QStringList buttons{QStringLiteral("Keep existing"), QStringLiteral("Replace")};
    const int answer = co_await askKitQuestion(
        context, QStringLiteral("replaceLocalKitDialog"), QStringLiteral("Replace local kit?"),
        QStringLiteral("\"%1\" (%2) is already saved on this device.\n\nReplace the existing local kit with the pasted "
                       "JSON?")
            .arg(title, id), buttons);
    co_return answer == 1;
}

QCoro::Task<bool> askDeleteLocalKit(QWidget *context, QString title, QString id)
{
    const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("Delete")};
    const int answer = co_await askKitQuestion(context, QStringLiteral("deleteLocalKitDialog"),
                                               QStringLiteral("Delete local kit?"),
                                               QStringLiteral("Remove \"%1\" (%2) from this device?").arg(title, id), buttons);
    co_return answer == 1;
}

QCoro::Task<bool> askClearAllLocalKits(QWidget *context)
{
    const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("Clear all")};
    const int answer = co_await askKitQuestion(
        context, QStringLiteral("clearAllLocalKitsDialog"), QStringLiteral("Clear all local kits?"),
        QStringLiteral("Delete every pasted local layout kit on this device? Built-in kits are not affected."), buttons);
    co_return answer == 1;
}

// The count of ticked commands only goes into the text; whether the question is needed at all is
// for the caller to decide.
QCoro::Task<bool> askReplaceSelection(QWidget *context, QString mode, qsizetype ticked)
{
    const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("Replace")};
    const int answer = co_await askKitQuestion(
        context, QStringLiteral("replaceSelectionDialog"), QStringLiteral("Replace selection?"),
        QStringLiteral("Apply the %1 seed and replace your current %2 checked command(s)?").arg(mode).arg(ticked), buttons);
    co_return answer == 1;
}

QCoro::Task<KitPlaceDecision> askExistingKitControls(QWidget *context, qint64 count)
{
    const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("Replace"), QStringLiteral("Add another")};
    const int answer = co_await askKitQuestion(
        context, QStringLiteral("existingKitControlsDialog"), QStringLiteral("This kit is already on the page"),
        QStringLiteral("Found %1 control%2 from this kit. Add another set (e.g. a second device UI), or replace the "
                       "existing ones.")
            .arg(count)
            .arg(count == 1 ? QString() : QStringLiteral("s")), buttons);
    // "Cancel" (0) and a dialog closed without a button (-1) both fall to the default.
    switch (answer) {
    case 1:
        co_return KitPlaceDecision::replace;
    case 2:
        co_return KitPlaceDecision::add;
    default:
        co_return KitPlaceDecision::cancel;
    }
}

// With 14 commands the text lists the first 12 and ends with a line holding an ellipsis; with
// exactly 12 there is no such line.
QString commandsStayedText(const QStringList &stillUsed)
{
    QString text = QStringLiteral("These are still used by the layout (canvas, groups, or macros) and were not "
                                  "removed:\n\n")
                   + stillUsed.mid(0, kStillUsedShown).join(u'\n');
    if (stillUsed.size() > kStillUsedShown)
        text += QStringLiteral("\n…");
    return text;
}

// There is nothing to decide here, so the answer is dropped; the caller just resumes once the
// dialog has gone.
QCoro::Task<> tellCommandsStayed(QWidget *context, QStringList stillUsed)
{
    const QStringList buttons{QStringLiteral("OK")};
    co_await askKitQuestion(context, QStringLiteral("commandsStayedDialog"), QStringLiteral("Some commands stay selected"),
                            commandsStayedText(stillUsed), buttons);
}

// The count of added commands is shown even when it is 0, so the line is never empty after its
// opening words; the other counts appear only when they have something to tell. Five added, two
// removed and a folder "TV" give "Layout kit applied: +5 command(s) · −2 removed (folder "TV")".
QString kitChangeSummary(const LayoutKitSelectionSyncResult &result)
{
    QStringList parts;
    if (result.placedOnPage)
        parts << QStringLiteral("%1 control(s) placed").arg(result.placedComponents);
    parts << QStringLiteral("+%1 command(s)").arg(result.addedCommands);
    if (result.removedCommands > 0)
        parts << QStringLiteral("\u2212%1 removed").arg(result.removedCommands);
    if (result.forksKept > 0)
        parts << QStringLiteral("%1 fork(s) kept").arg(result.forksKept);
    if (!result.stillUsed.isEmpty())
        parts << QStringLiteral("%1 still used").arg(result.stillUsed.size());
    QString text = QStringLiteral("Layout kit applied: ") + parts.join(QStringLiteral(" · "));
    if (!result.folderName.isEmpty())
        text += QStringLiteral(" (folder \"%1\")").arg(result.folderName);
    return text;
}

} // namespace kelzo::layout
