/*
 * Passes the demo base six HTTP paths, among them the five device.cpp posts to, here with a
 * leading slash.
 */
#include "core/devices/kv742/demo_matrix.h"

namespace kelzo::kv742 {

DemoMatrix::DemoMatrix()
    : DemoCommandMatrix({QStringLiteral("/video.set"), QStringLiteral("/output.set"), QStringLiteral("/input.set"),
                         QStringLiteral("/preset.set"), QStringLiteral("/cec.set"), QStringLiteral("/system_set")})
{
}

} // namespace kelzo::kv742
