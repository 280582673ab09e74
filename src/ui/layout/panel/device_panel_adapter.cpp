/*
 * Chooses and builds the content of a device panel. A registry asks its adapters in list order
 * whether they support a record, and the chosen adapter's buildPanel() returns a widget plus an
 * optional release function. The fallback adapter here accepts any record, so in the default
 * registry it must stay last.
 */
#include "ui/layout/panel/device_panel_adapter.h"

#include "core/app/app_context.h"
#include "core/remote_hub/remote_hub.h"
#include "ui/base/theme.h"
#include "ui/layout/panel/remote_device_panel_adapter.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

QString devicePanelTitle(const DeviceItem &record)
{
    // An unset tag and an empty one are treated alike: tag "" with display name "Hall" gives
    // "Hall". With neither set the title is empty.
    const QString tag = record.tag.isSet() ? record.tag.get() : QString();
    if (!tag.isEmpty())
        return tag;
    return record.displayName.isSet() ? record.displayName.get() : QString();
}

std::shared_ptr<DevicePanelAdapter> DevicePanelAdapterRegistry::resolve(const DeviceItem &record) const
{
    // Null entries are skipped, so a list with gaps still resolves.
    for (const std::shared_ptr<DevicePanelAdapter> &adapter : m_adapters)
        if (adapter && adapter->supports(record))
            return adapter;
    return nullptr;
}

QCoro::Task<DevicePanelBuildResult> UnsupportedDevicePanelAdapter::buildPanel(DeviceObjectPtr device, DeviceItem record,
                                                                              std::function<void()> onClose)
{
    Q_UNUSED(device);
    // Created without a parent: the receiver of the result has to adopt or delete it. The labels
    // and button go with it.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("unsupportedDevicePanel"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Panel not supported"), body);
    title->setObjectName(QStringLiteral("unsupportedPanelTitle"));
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);
    const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
    auto *text = new QLabel(devicePanelTitle(record) + QStringLiteral(" (kvId ") + kvId
                                + QStringLiteral(") cannot open in the layout panel yet. Remotes are supported in v1; "
                                                 "other products need a DevicePanelAdapter."),
                            body);
    text->setObjectName(QStringLiteral("unsupportedPanelText"));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"), body);
    close->setObjectName(QStringLiteral("unsupportedPanelClose"));
    setAccent(close);
    // The lambda holds its own copy of onClose, because the parameter is gone once this coroutine
    // has finished and the button lives on.
    QObject::connect(close, &QPushButton::clicked, body, [onClose] {
        if (onClose)
            onClose();
    });
    column->addWidget(close);
    co_return DevicePanelBuildResult{body, {}};
}

DevicePanelAdapterRegistry defaultDevicePanelRegistry(AppContext &context)
{
    return DevicePanelAdapterRegistry(
        {std::make_shared<RemoteDevicePanelAdapter>(context, &hub::RemoteHub::of(context).pool()),
         std::make_shared<UnsupportedDevicePanelAdapter>()});
}

} // namespace kelzo::layout
