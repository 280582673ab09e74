#pragma once

// DNS-SD browsing by a small multicast DNS querier of our own on
// 224.0.0.251:5353: it needs no system daemon and no D-Bus, so it works the
// same on every desktop and inside a test's network namespace.
#include "platform/dns_sd.h"

namespace kelzo {

class MdnsBrowser : public DnsSdBrowser
{
public:
    std::unique_ptr<DnsSdBrowse> startBrowse(const QStringList &types) override;
};

} // namespace kelzo
