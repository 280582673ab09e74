/*
 * Shows a small modal form for a unit's name and, after it is accepted, passes the changed name to
 * the controller. The coroutine holds the device only weakly while it waits and looks it up again
 * afterwards.
 */
#include "ui/devices/kinds/avip_controller/rename_prompt.h"

#include "core/devices/framework/capabilities.h"
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kelzo::avip {

QCoro::Task<void> promptRenameUnit(QWidget *context, std::weak_ptr<DeviceObject> device, bool isEncoder, Unit unit)
{
    const QString current = unit.name();
    // Without a context the dialog is a window with no parent.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("renameUnitDialog"));
    const QString title = isEncoder ? QStringLiteral("Rename Encoder") : QStringLiteral("Rename Decoder");
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    layout->addWidget(heading);
    auto *field = new QLineEdit(current, dialog);
    field->setObjectName(QStringLiteral("nameField"));
    layout->addWidget(labelledField(QStringLiteral("Name"), field, dialog));
    auto *hint = new QLabel(QStringLiteral("Spaces become underscores on the controller"), dialog);
    setTextRole(hint, TextRole::caption);
    layout->addWidget(hint);
    const DialogButtons buttons = addDialogButtons(dialog, layout, QStringLiteral("Save"));
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    dialog->resize(std::max(dialog->sizeHint().width(), 360), dialog->sizeHint().height());
    // The text is taken out at the moment of acceptance into a string the coroutine shares, so
    // nothing after the wait has to touch the field or the dialog.
    auto text = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [field, text] { *text = field->text(); });
    field->setFocus();
    field->selectAll();
    const int result = co_await execAsync(dialog);
    // The device may have gone during the wait. Holding it from here keeps it alive through the
    // rename.
    const std::shared_ptr<DeviceObject> shown = device.lock();
    auto *controller = capability<AvipController>(shown.get());
    if (result != QDialog::Accepted || !controller)
        co_return;
    // Surrounding blanks do not count: " Hall " becomes "Hall", and if that is the current name
    // nothing is sent. An empty name is dropped silently.
    const QString typed = text->trimmed();
    if (typed.isEmpty() || typed == current)
        co_return;
    controller->renameUnit(unit, isEncoder, typed);
}

} // namespace kelzo::avip
