#include "ui/widgets/matrix/editor_support.h"

#include "core/common/error_text.h"
#include "core/devices/framework/capabilities.h"
#include "core/data/device_data.h"
#include "ui/app/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPushButton>
#include <QWidget>

namespace kelzo {

QWidget *messageHost(QWidget *dialog)
{
    return dialog && dialog->parentWidget() ? dialog->parentWidget() : dialog;
}

QCoro::Task<bool> storeRecord(DeviceData &store, DeviceObjectPtr device)
{
    const qint64 id = device->item.id.get();
    const bool stored = co_await store.updateDevice(id, device->item);
    if (!stored)
        editorLog(QStringLiteral("the device record %1 was not stored").arg(id));
    co_return stored;
}

QCoro::Task<bool> confirmReset(QWidget *context, QString message)
{
    auto *dialog = new ConfirmationDialog(message, context ? context->window() : nullptr);
    const int result = co_await execAsync(dialog);
    co_return result == QDialog::Accepted;
}

void addResetSaveRow(QDialog *dialog, QBoxLayout *layout, std::function<void()> reset, std::function<void()> save)
{
    auto *buttons = new QHBoxLayout;
    auto *resetButton = new QPushButton(QStringLiteral("Reset"), dialog);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    resetButton->setAutoDefault(false);
    resetButton->setStyleSheet(QStringLiteral("color: %1;").arg(colorScheme().error.name()));
    auto *saveButton = new QPushButton(QStringLiteral("Save"), dialog);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    QObject::connect(resetButton, &QPushButton::clicked, dialog, std::move(reset));
    QObject::connect(saveButton, &QPushButton::clicked, dialog, std::move(save));
}

void sendPresetNames(DeviceObject &device, QWidget *context)
{
    PresetNaming *naming = capability<PresetNaming>(device);
    if (!naming) {
        editorLog(QStringLiteral("no remoteSetPresetNames"));
        return;
    }
    try {
        naming->remoteSetPresetNames(device.modes, context);
    } catch (const std::exception &e) {
        editorLog(QStringLiteral("remoteSetPresetNames: ") + errorText(e));
    }
}

void sendPortNames(DeviceObject &device, QWidget *context)
{
    PortNaming *naming = capability<PortNaming>(device);
    if (!naming) {
        editorLog(QStringLiteral("no remoteSetPortNames"));
        return;
    }
    try {
        naming->remoteSetPortNames(device.ports, context);
    } catch (const std::exception &e) {
        editorLog(QStringLiteral("remoteSetPortNames: ") + errorText(e));
    }
}

void editorLog(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace kelzo
