#include "core/devices/in_development/device.h"

#include "core/common/error_text.h"
#include "core/common/value_helpers.h"

#include <QDebug>

namespace kelzo::in_development {

namespace {

QString storedText(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

bool holdsValue(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("null");
}

Json silentVolumes()
{
    return Json::array({0, 0, 0, 0, 0, 0, 0, 0});
}

} // namespace

Device::Device(const FamilyServices &context) : DeviceObject(context)
{
    pauseTimer = false;
    ports = startingPorts();
}

Json Device::startingPorts()
{
    Json output = Json::object();
    output["name"] = "Output1";
    output["in"] = Json::array();
    output["vol"] = silentVolumes();
    output["routingVol"] = silentVolumes();
    Json input = Json::object();
    input["name"] = "Input1";
    input["out"] = Json::array();
    input["vol"] = silentVolumes();
    Json map = Json::object();
    map["outputs"] = Json::object({{"1", output}});
    map["inputs"] = Json::object({{"1", input}});
    return map;
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    co_return ConnResult::success;
}

QCoro::Task<> Device::getAllSettings()
{
    if (settings.empty()) {
        try {
            initSettings();
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("getAllSettings: ") + errorText(error);
        }
    }
    if (item.isDemo())
        announce(DeviceChange::status);
    co_return;
}

void Device::initSettings()
{
    // The stored lists are only checked: this kind keeps its starting ports and no presets.
    for (const RequiredField<QString> *field : {&item.portnamelist, &item.modenamelist}) {
        try {
            if (const QString text = storedText(*field); !text.isEmpty())
                jsonDecode(text);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("initSettings: ") + errorText(error);
        }
    }
    try {
        if (const QString text = storedText(item.savemodelist); !text.isEmpty()) {
            const Json stored = jsonDecode(text);
            if (stored.is_object())
                settings = stored;
        }
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("initSettings: ") + errorText(error);
    }
}

void Device::restoreFromRecord()
{
    qInfo().noquote() << QStringLiteral("In development: opening ") + storedText(item.tag) + QStringLiteral(" | ")
                             + storedText(item.ipaddr);
    const auto restore = [](const RequiredField<QString> &field, const char *what, auto take) {
        try {
            if (const QString text = storedText(field); holdsValue(text))
                take(jsonDecode(text));
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("initSettings (%1): ").arg(QLatin1String(what)) + errorText(error);
        }
    };
    restore(item.portnamelist, "portnamelist", [this](const Json &stored) {
        if (stored.is_object() && stored.contains("inputs") && stored.contains("outputs"))
            ports = stored;
    });
    restore(item.modenamelist, "modenamelist", [this](const Json &stored) {
        if (stored.is_object())
            modes = stored;
    });
    restore(item.savemodelist, "savemodelist", [this](const Json &stored) {
        if (stored.is_object() && !stored.contains("inputs") && !stored.contains("outputs"))
            settings = stored;
    });
}

} // namespace kelzo::in_development
