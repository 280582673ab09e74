/*
 * Fills the page shown for a route without a screen. The title comes from the device record in the
 * arguments, if it has a label, and gives way to the screen's name when the route has one in the
 * table.
 */
#include "ui/app/unsupported_page.h"

#include "core/data/device_item.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// The device's label when the route was opened for a device record.
QString titleFor(const QVariantMap &arguments)
{
    // A missing argument gives an invalid QVariant, which fails canConvert() and falls through to
    // the application name.
    const QVariant item = arguments.value(QStringLiteral("deviceItem"));
    if (item.canConvert<DeviceItem>()) {
        const DeviceItem device = item.value<DeviceItem>();
        if (device.tag.isSet() && !device.tag.get().isEmpty())
            return device.tag.get();
    }
    return QStringLiteral("Kelzo Control");
}

} // namespace

// The lookup is exact, so "/tools" finds "Tools" while "tools" or "/tools/" gives an empty string.
QString unbuiltScreenName(const QString &normalizedRoute)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("/AddEditPageRemote"), QStringLiteral("Remote setup")},
        {QStringLiteral("/AddEditPageRemoteHub"), QStringLiteral("Remote hub setup")},
        {QStringLiteral("/MediaManagerPage"), QStringLiteral("Media Manager")},
        {QStringLiteral("/tools"), QStringLiteral("Tools")},
        {QStringLiteral("/tools/av-bulk-provision"), QStringLiteral("AV Bulk Provisioning")},
        {QStringLiteral("/tools/network-scanner"), QStringLiteral("Network Scanner")},
    };
    return names.value(normalizedRoute);
}

UnsupportedPage::UnsupportedPage(const QVariantMap &arguments, const QString &route, QWidget *parent)
    : PageScaffold(titleFor(arguments), parent)
{
    setObjectName(QStringLiteral("unsupportedPage"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    // "/tools" yields the title "Tools" and the text "Tools is not available in this version.";
    // with no name found, the first title stays and the general text is shown.
    const QString screen = unbuiltScreenName(route);
    if (!screen.isEmpty())
        setTitle(screen);
    auto *text = new QLabel(screen.isEmpty() ? kUnsupportedText
                                             : screen + QStringLiteral(" is not available in this version."),
                            body);
    text->setObjectName(QStringLiteral("unsupportedText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    setBody(body);
}

} // namespace kelzo
