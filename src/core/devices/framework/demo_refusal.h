#pragma once

// A function the demo's device does not have. The demo answers it as a
// device that lacks it ("501 Not Implemented"), naming the reason for the
// user in a "Refusal" header; the transport turns that answer into the
// HTTP client's error, from which the family reads the reason back.
#include "core/services/http/http_types.h"

#include <QString>
#include <exception>
#include <optional>

namespace kelzo {

HttpResponse demoRefusal(const QString &why);

// The reason of a refusal `error` carries; nothing for any other error.
std::optional<QString> refusalOf(const std::exception &error);
// The same for a reply that reached the family without an error.
std::optional<QString> refusalOf(const HttpResponse &response);

} // namespace kelzo
