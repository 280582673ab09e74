#pragma once

// The credentials a layout carries in its commands: HTTP headers such as
// Authorization and Cookie, cookie texts, the logins and secret headers of a
// pasted curl or fetch request, values under secret names, and the payloads of
// login commands sent over TCP or telnet. Exports and pages that must not show
// them hide them as "***"; what comes back with "***" takes the value from the
// stored layout of the same device (commands matched by id, the rest by place).
#include "core/common/json.h"

#include <QString>

namespace kelzo::webconfig {

struct CredentialRestore {
    int restored = 0; // hidden values given their stored value back
    int missing = 0;  // hidden values with no stored value to take (left "***")
};

// True when anything was hidden.
bool hideLayoutCredentials(Json &layout);
CredentialRestore restoreLayoutCredentials(Json &layout, const Json *stored);

// The same on a record's layout field (JSON text). Text that is not JSON, and
// text without credentials, is returned as it is.
Json hideLayoutTextCredentials(const Json &field);
Json restoreLayoutTextCredentials(const Json &submitted, const Json &stored, CredentialRestore *outcome = nullptr);

// A pasted request (curl command line or fetch call) with its logins, cookies,
// secret headers and the user part of its addresses shown as "***".
QString hideRequestTextCredentials(const QString &text);
// Each "***" of the submitted request takes the stored value of the same kind
// in order; `missing` counts those left hidden.
QString restoreRequestTextCredentials(const QString &submitted, const QString &stored, int *missing = nullptr);

// A header or key name that holds a credential ("Authorization",
// "Cookie", "X-Api-Key", "switchPassword", ...).
bool isCredentialName(const QString &name);

} // namespace kelzo::webconfig
