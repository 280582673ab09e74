#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv751 {

inline constexpr char kKv751[] = "-18";

struct Ip694EndpointServices;

const FamilyDescriptor &family();

// What the KV-751 decoder controllers of one instance share: record saves,
// one decoder operation at a time, the network card choice and the secret
// store with the stream passwords; made on first use.
Ip694EndpointServices &endpoints(const FamilyServices &services);

} // namespace kelzo::kv751
