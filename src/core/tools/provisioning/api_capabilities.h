#pragma once

// How far each provisioning operation is supported per switch and endpoint
// model, and a short reference to the request or command it uses.
#include "core/tools/provisioning/provisioning_models.h"

#include <optional>

namespace kelzo::provisioning {

enum class ApiReadiness { availableInApp, stubOnly, partial, missing };
template <>
struct EnumNames<ApiReadiness> {
    static constexpr std::array<const char *, 4> names{"availableInApp", "stubOnly", "partial", "missing"};
};

class SwitchApiCapabilities
{
public:
    // missing (and no reference) for an operation the table does not list;
    // names are matched exactly.
    static ApiReadiness readiness(SwitchModel model, const QString &operation);
    static std::optional<QString> appReference(SwitchModel model, const QString &operation);
};

class EndpointApiCapabilities
{
public:
    static ApiReadiness readiness(EndpointModel model, const QString &operation);
    static std::optional<QString> appReference(EndpointModel model, const QString &operation);
};

} // namespace kelzo::provisioning
