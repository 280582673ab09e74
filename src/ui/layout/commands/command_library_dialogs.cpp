/*
 * Builds the folder name dialog and the move target dialog on a shared frame and awaits each of
 * them. In both, a handler writes the answer into a local variable of the suspended coroutine and
 * then accepts the dialog; closing it in another way leaves the answer at none. An empty string is
 * therefore an answer of its own, distinct from a cancel.
 */
#include "ui/layout/commands/command_library_dialogs.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kMoveTargetListWidth = 360;

// Creates the modal dialog with its heading and returns it, with the layout to fill handed back
// through `column`. The caller adds its content and buttons and then runs it. Without a context
// the dialog has no parent window.
QDialog *commandsQuestionFrame(QWidget *context, const QString &objectName, const QString &title, QVBoxLayout *&column)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QString>> askFolderName(QWidget *context, QString objectName, QString title, QString initial,
                                                  QString confirmLabel, bool allowEmpty)
{
    QVBoxLayout *column = nullptr;
    QDialog *dialog = commandsQuestionFrame(context, objectName, title, column);
    auto *label = new QLabel(QStringLiteral("Folder name"), dialog);
    column->addWidget(label);
    auto *field = new QLineEdit(initial, dialog);
    field->setObjectName(QStringLiteral("folderNameField"));
    field->setMinimumWidth(320);
    label->setBuddy(field);
    column->addWidget(field);
    const DialogButtons buttons = addDialogButtons(dialog, column, confirmLabel);
    buttons.accept->setObjectName(QStringLiteral("confirmButton"));
    std::optional<QString> answer;
    // The text is trimmed before it is judged: "  Lights " answers "Lights", and "   " counts as
    // empty. With `allowEmpty` on, the empty text is returned as a set answer and not as none.
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, [dialog, field, allowEmpty, &answer] {
        const QString name = field->text().trimmed();
        if (name.isEmpty() && !allowEmpty)
            return;
        answer = name;
        dialog->accept();
    });
    field->selectAll();
    field->setFocus();
    // The answer is set before the dialog closes, while this frame waits.
    co_await execAsync(dialog);
    co_return answer;
}

QCoro::Task<std::optional<QString>> chooseMoveTarget(QWidget *context, qsizetype count, QList<CommandFolder> folders)
{
    QVBoxLayout *column = nullptr;
    QDialog *dialog = commandsQuestionFrame(context, QStringLiteral("moveCommandsDialog"),
                                    QStringLiteral("Move ") + QString::number(count) + QStringLiteral(" command(s) to…"),
                                    column);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("moveTargetList"));
    list->setFixedWidth(kMoveTargetListWidth);
    auto *none = new QListWidgetItem(materialIcon(QStringLiteral("folder_off")), QStringLiteral("No folder (uncategorized)"));
    // The empty id stands for no folder and is what the caller receives when this row is chosen.
    none->setData(Qt::UserRole, QString());
    list->addItem(none);
    for (const CommandFolder &folder : std::as_const(folders)) {
        auto *item = new QListWidgetItem(materialIcon(QStringLiteral("folder")), folder.name);
        item->setData(Qt::UserRole, folder.id);
        list->addItem(item);
    }
    list->setCurrentRow(0);
    column->addWidget(list, 1);
    // Choosing a row is the confirmation, so no label for a confirming button is passed.
    addDialogButtons(dialog, column, QString());
    std::optional<QString> answer;
    // `answer` is captured by reference, which holds because the coroutine's frame stays in place
    // until the dialog has finished.
    const auto choose = [dialog, &answer](QListWidgetItem *item) {
        if (!item)
            return;
        answer = item->data(Qt::UserRole).toString();
        dialog->accept();
    };
    // Clicks and keyboard activation both choose. Where the platform activates on a click, both
    // signals may arrive for one row; the second merely sets the same answer again.
    QObject::connect(list, &QListWidget::itemClicked, dialog, choose);
    QObject::connect(list, &QListWidget::itemActivated, dialog, choose);
    // A long list scrolls inside a small window.
    if (QWidget *window = context ? context->window() : nullptr)
        dialog->setMaximumHeight(window->height() - 40);
    // With the list focused and its first row current, the arrow keys work at once.
    list->setFocus();
    co_await execAsync(dialog);
    co_return answer;
}

} // namespace kelzo::layout
