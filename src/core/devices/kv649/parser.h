#pragma once

// The KV-649's text replies: the status of "/video.get" into the "received"
// map the record keeps, and the account list of "/all_dat.get".
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::kv649 {

inline constexpr int kPorts = 8;

// What a status reply gives. Nothing in `received` leaves the state as it was.
struct StatusRead
{
    std::optional<Json> received;
    // The 24 names, when the reply carried every one of them.
    std::optional<Json> names;
    // Why the reply could not be read (whole or in part); empty when it was.
    QString error;
    // Fewer than 50 fields: not a status, and not worth a log line.
    bool tooShort = false;
};

StatusRead parseStatusReply(const QString &body);

// Every output n on input n, HDMI audio on every input, both audio outputs on.
Json demoReceived();

enum class AccountCheck { match, noMatch, malformed };

// Compares the credentials with the account list between "lod1" and ";INPORT".
// The list is only read here: the caller keeps the body in a local only.
AccountCheck checkAccounts(const QString &body, const QString &user, const QString &password);

} // namespace kelzo::kv649
