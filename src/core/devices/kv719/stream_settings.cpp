/*
 * Reads, checks and stores the preview address of each input. The position in the list is the
 * input number in both directions, and streamKey() turns it into the settings key. Saving writes
 * the settings and the matching port record together, so the two agree.
 */
#include "core/devices/kv719/stream_settings.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/route_lists.h"

#include <QUrl>

namespace kelzo::kv719 {

int streamInputCount(const Device &device)
{
    // The clamp matters for tiny counts: 0 ports would give -1.
    return qMax(0, device.portCount / 2 - 1);
}

QString streamKey(int input)
{
    return QStringLiteral("input_") + QString::number(input);
}

bool isValidStreamUrl(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // "camera/1" fails for want of a scheme, and "mailto:x" has a scheme but no "://".
    return url.isValid() && !url.scheme().isEmpty() && text.trimmed().contains(QLatin1String("://"));
}

QList<QString> loadStreamUrls(Device &device)
{
    if (!device.settings.contains("streams") || !device.settings["streams"].is_object())
        device.settings["streams"] = Json::object();
    const Json &streams = device.settings["streams"];
    QList<QString> urls;
    for (int n = 0; n < streamInputCount(device); ++n) {
        const auto it = streams.find(json::key(streamKey(n)));
        // A missing or non-text value still adds an empty string, so later inputs keep their
        // position.
        urls.append(it != streams.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString());
    }
    return urls;
}

void saveStreamUrls(Device &device, const QList<QString> &texts)
{
    Json &streams = device.settings["streams"];
    if (!streams.is_object())
        streams = Json::object();
    for (int n = 0; n < texts.size(); ++n) {
        const QString text = texts.at(n).trimmed();
        const std::string name = json::key(streamKey(n));
        // Only an existing port record is updated; without this test, indexing would create one.
        const bool hasRecord = device.ports.is_object() && device.ports.contains(json::key(n))
                               && device.ports[json::key(n)].is_object();
        if (!text.isEmpty()) {
            streams[name] = text.toStdString();
            if (hasRecord)
                device.ports[json::key(n)]["streamUrl"] = text.toStdString();
        } else {
            streams.erase(name);
            if (hasRecord)
                device.ports[json::key(n)].erase("streamUrl");
        }
    }
    // The typed ports carry no stream: the pages are told as for any other setting.
    device.announce(DeviceChange::status);
}

} // namespace kelzo::kv719
