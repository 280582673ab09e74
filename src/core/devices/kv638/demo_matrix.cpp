/*
 * Plays the unit's HTTP side on one settings map held in memory: the two GET routes render their
 * entry as reply text, and the command routes change the same map through applyBody, so a change
 * shows in the next read. The map starts from defaultSettings with the account given.
 */
#include "core/devices/kv638/demo_matrix.h"

#include "core/data/device_item.h"
#include "core/devices/framework/demo_refusal.h"
#include "core/devices/kv638/parser.h"

#include <QRegularExpression>

namespace kelzo::kv638 {

DemoMatrix::DemoMatrix(const QString &account) : m_settings(defaultSettings(account))
{
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return text("{\"status\":\"0\"}"); });
    for (const char *path : {kVideoPath, kAudioPath}) {
        const QString name = QLatin1String(path);
        serve("GET", QLatin1Char('/') + name, [this, name](const Request &) {
            return text(stateReplyText(name, m_settings[name.toStdString()]));
        });
    }
    const auto command = [this](const Request &request) {
        return applyBody(m_settings, QString::fromUtf8(request.body)) ? text("OK") : text("Bad Request", 400);
    };
    // The device appends the current milliseconds to this path, so it takes a pattern to match it;
    // the audio path comes bare.
    serve("POST", QStringLiteral("/video_set*"), command);
    serve("POST", QStringLiteral("/audio_set"), command);
    serve("POST", QStringLiteral("/video.set"), [](const Request &) { return demoRefusal(QStringLiteral("Demo mode is read only")); });
}

std::unique_ptr<DemoEndpoint> DemoMatrix::make(const DeviceItem &record)
{
    return std::make_unique<DemoMatrix>(record.username.value_or(QString()));
}

bool DemoMatrix::applyBody(Json &settings, const QString &body)
{
    static const QRegularExpression route(QStringLiteral("^#video_d out([0-8]) matrix=([1-8])$"));
    // Both sources must be equal: "iis=3 spdif=3" is kept as "dec" "3", while "iis=3 spdif=4" is
    // refused.
    static const QRegularExpression audio(QStringLiteral("^#audio_d iis=([0-8]) spdif=([0-8])$"));
    const QStringList lines = body.split(QLatin1Char('#'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return false;
    for (const QString &part : lines) {
        // The split took the "#" off and both patterns are anchored on it, so it is put back.
        const QString line = QLatin1Char('#') + part;
        if (const auto m = route.match(line); m.hasMatch()) {
            const int output = m.captured(1).toInt();
            // Output 0 stands for all eight: "#video_d out0 matrix=3" sets "o1" to "o8" to "3",
            // while out2 sets "o2" alone.
            for (int n = 1; n <= kPorts; ++n)
                if (output == 0 || output == n)
                    settings[kVideoPath]["o" + std::to_string(n)] = m.captured(2).toStdString();
        } else if (const auto a = audio.match(line); a.hasMatch() && a.captured(1) == a.captured(2)) {
            settings[kAudioPath]["dec"] = a.captured(1).toStdString();
        } else {
            return false;
        }
    }
    return true;
}

} // namespace kelzo::kv638
