/*
 * Supplies the recovery checklist with its two dialogs and with small helpers for ids, labels and
 * error text. Both dialogs are coroutines: they build the window, wait in execAsync until it
 * closes and turn its result into a value, so a cancelled question gives false and a cancelled
 * pick gives no id.
 */
#include "ui/layout/recovery/layout_recovery_steps.h"

#include "platform/kelzo_exception.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/device_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

// Tries the widget's screen, then the primary one, then a fixed size, so the picker has numbers to
// work from even without a widget or a screen.
QSize recoveryScreenSize(QWidget *context)
{
    QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1280, 800);
}

} // namespace

bool recoveryHasCommand(const LayoutModel &layout, const QString &id)
{
    return std::any_of(layout.commands.begin(), layout.commands.end(),
                       [&id](const LayoutCommand &command) { return command.id == id; });
}

QString recoveryErrorText(const std::exception &error)
{
    // The cast of a pointer gives null for a foreign exception instead of throwing, and the text
    // then comes from what(), read as UTF-8.
    if (const auto *own = dynamic_cast<const KelzoException *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

QCoro::Task<bool> askRecoveryConfirm(QWidget *context, QString title, QString message, QString confirm, bool destructive)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("recoveryConfirm"));
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *body = new QLabel(message, dialog);
    body->setWordWrap(true);
    body->setMaximumWidth(480);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto *ok = new QPushButton(confirm, dialog);
    // The argument order matters: Cancel goes first as the choice to favour, the destructive
    // button second. That button also gets no accent, unlike the harmless case below.
    if (destructive) {
        makeSafeChoiceDefault(cancel, ok);
    } else {
        markCancelButton(cancel);
        setAccent(ok);
    }
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // Closing the window or pressing Escape rejects a QDialog, so both count as a no.
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> pickRecoveryId(QWidget *context, RecoveryPickItems items, QString prompt, QString title)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("recoveryPicker"));
    dialog->setWindowTitle(title);
    const QSize screen = recoveryScreenSize(context);
    // Leaves 32 pixels of the screen's width free within the limits: a width of 360 gives 328,
    // 1280 is capped at 420, and 210 would give 178 and is raised to 200.
    dialog->setFixedWidth(std::clamp(screen.width() - 32, 200, 420));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *hint = new QLabel(prompt, dialog);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::small);
    column->addWidget(hint);
    auto *filter = new QLineEdit(dialog);
    filter->setObjectName(QStringLiteral("pickerFilter"));
    filter->setPlaceholderText(QStringLiteral("Filter…"));
    column->addWidget(filter);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("pickerList"));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideRight);
    // Takes 45 percent of the screen's height within the limits: 800 gives 360, 1080 would give
    // 486 and is capped at 400, 300 would give 135 and is raised to 160.
    list->setFixedHeight(std::clamp(int(screen.height() * 0.45), 160, 400));
    column->addWidget(list);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    row->addWidget(cancel);
    column->addLayout(row);
    // Holds its own copy of items, since the filter's signal calls it again while the dialog runs.
    // A row stays when its id or its label contains the trimmed, lower-cased text, so " TV " finds
    // "Tv power"; blank text shows the full list.
    const auto fill = [list, items](const QString &raw) {
        list->clear();
        const QString needle = raw.trimmed().toLower();
        for (const auto &[id, label] : items) {
            if (!needle.isEmpty() && !id.toLower().contains(needle) && !label.toLower().contains(needle))
                continue;
            auto *item = new QListWidgetItem(label, list);
            item->setData(Qt::UserRole, id);
            item->setToolTip(label);
        }
    };
    fill(QString());
    // Lives in the coroutine's frame across the wait, which lets the click handler write to it by
    // reference. The handler stores the id before it accepts, because accepting ends the wait.
    std::optional<QString> chosen;
    QObject::connect(filter, &QLineEdit::textChanged, dialog, fill);
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, &chosen](QListWidgetItem *item) {
        chosen = item->data(Qt::UserRole).toString();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

void sortRecoveryItems(RecoveryPickItems &items)
{
    // Orders by label and by character code, so "Zoom" comes before "alpha". Entries with equal
    // labels may end up in either order.
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
}

QString recoveryPickLabel(const QString &name, const QString &id) { return name + QStringLiteral(" (") + id + QStringLiteral(")"); }

} // namespace kelzo::layout
