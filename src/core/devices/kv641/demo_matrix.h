#pragma once

// The KV-641 of the demo: takes any login, answers the three state resources
// with the quoted pairs it keeps and takes the "#" commands the pages post,
// so the next poll reads them back.
#include "core/common/json.h"
#include "core/devices/framework/demo_http_device.h"

namespace kelzo::kv641 {

class DemoMatrix : public DemoHttpDevice
{
public:
    DemoMatrix();

    // "{"key":"value",...}" of one resource's entry.
    static QByteArray pairsText(const Json &entry);
    // Applies the commands of one posted body to the "video.get" entry; false when one is not the unit's.
    static bool applyBody(Json &video, const QString &body);

private:
    Json m_settings;
};

} // namespace kelzo::kv641
