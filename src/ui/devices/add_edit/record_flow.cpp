#include "ui/devices/add_edit/record_flow.h"

#include "core/data/device_data.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace kelzo {

QCoro::Task<bool> storeFromPage(DeviceData &store, QWidget *page, DeviceItem &record, EditMode mode)
{
    QPointer<QWidget> self(page);
    showNSnackbar(page, QStringLiteral("Saving..."));
    const bool ok = co_await storeRecord(store, record, mode);
    if (!self)
        co_return false;
    if (!ok)
        showNSnackbar(page, store.lastWriteProblem().isEmpty() ? QStringLiteral("Failed to save the device.")
                                                               : store.lastWriteProblem());
    co_return ok;
}

QCoro::Task<bool> deleteFromPage(DeviceData &store, QWidget *page, QString question, qint64 id)
{
    QPointer<QWidget> self(page);
    bool deleted = false;
    const auto remove = [&store, &deleted, id]() -> QCoro::Task<> {
        deleted = co_await store.deleteDevice(id);
    };
    const bool confirmed = co_await showConfirmationModal(page, question, remove, DialogTone::destructive);
    if (!self || !confirmed)
        co_return false;
    if (!deleted)
        showNSnackbar(page, QStringLiteral("Failed to delete the device."));
    co_return deleted;
}

QToolButton *addDeleteButton(PageScaffold *page)
{
    auto *button = new QToolButton(page);
    button->setObjectName(QStringLiteral("deleteButton"));
    button->setAutoRaise(true);
    button->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 24));
    button->setToolTip(QStringLiteral("Delete"));
    page->addAction(button);
    return button;
}

void returnToHomeList(QWidget *page)
{
    if (Navigator *nav = Navigator::of(page))
        nav->popUntilRoot();
}

} // namespace kelzo
