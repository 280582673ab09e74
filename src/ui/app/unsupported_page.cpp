#include "ui/app/unsupported_page.h"

#include "core/data/device_item.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// The device's label when the route was opened for a device record.
QString titleFor(const QVariantMap &arguments)
{
    const QVariant item = arguments.value(QStringLiteral("deviceItem"));
    if (item.canConvert<DeviceItem>()) {
        const DeviceItem device = item.value<DeviceItem>();
        if (device.tag.isSet() && !device.tag.get().isEmpty())
            return device.tag.get();
    }
    return QStringLiteral("Kelzo Control");
}

} // namespace

UnsupportedPage::UnsupportedPage(const QVariantMap &arguments, QWidget *parent)
    : PageScaffold(titleFor(arguments), parent)
{
    setObjectName(QStringLiteral("unsupportedPage"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    auto *text = new QLabel(kUnsupportedText, body);
    text->setObjectName(QStringLiteral("unsupportedText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    setBody(body);
}

} // namespace kelzo
