/*
 * Loads the demo's settings and ports lazily: both accessors go through load(), which reads once
 * until reset() asks again. The references they return stay valid over a reset, but their content
 * is replaced.
 */
#include "core/devices/kv670/demo_maps.h"

#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QFile>

namespace kelzo::kv670 {

Json &DemoMaps::settings()
{
    load();
    return m_settings;
}

Json &DemoMaps::ports()
{
    load();
    return m_ports;
}

void DemoMaps::reset()
{
    m_loaded = false;
    load();
}

void DemoMaps::load()
{
    if (m_loaded)
        return;
    // Set before reading, so a failed read is not repeated on every access; both parts then stay
    // empty objects.
    m_loaded = true;
    QFile file(QStringLiteral(":/kv670/demo_maps.json"));
    Json maps = Json::object();
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw KelzoException(QStringLiteral("the resource is missing"));
        maps = parseJson(file.readAll());
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("KV670: the demo installation is unreadable: ") + QString::fromUtf8(error.what());
    }
    m_settings = maps.contains("demoSettings") ? maps["demoSettings"] : Json::object();
    m_ports = maps.contains("demoPorts") ? maps["demoPorts"] : Json::object();
}

} // namespace kelzo::kv670
