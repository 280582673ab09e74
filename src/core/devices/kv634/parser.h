#pragma once

// The KV-634's GET interface as text: the login query, the status reply
// ("&"-separated positional fields) in and out of the maps the record keeps,
// and the paths of its routing and naming requests.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::kv634 {

inline constexpr int kPorts = 8;
inline constexpr int kPresets = 8;
// The key of the status map in `settings`.
inline constexpr char kStatusKey[] = "AutoGetAllData";

// The digit `shift` (0 to 8), then each UTF-16 code unit of the user name at
// position i as the decimal of unit + shift - i, ",", the same for the password.
QString credentialText(const QString &user, const QString &password, int shift);

// The status map of a reply: 38 keys, "i1" to "i8" the input on each output
// counted from 1. Nothing when the reply is short (fewer than 24 fields or 8
// names in either name field) or a routing field is not a number.
std::optional<Json> parseStatusReply(const QString &body);
// The reply a matrix with this status map sends, as parseStatusReply reads it.
QString statusReplyText(const Json &status);

// The status the matrix reports before it answered: output n on input n,
// names "In1" and "Out1" onwards.
Json sampleStatus();
// The port map before anything was read: "Input1", "Output1", output n on input n.
Json defaultPorts();

// Names and routing of a status map written into `ports` (kept in place; its
// entries made when missing). Each input lists its outputs in output order.
void writeStatusIntoPorts(const Json &status, Json &ports);
// Names and routing of the port map written into a status map, in place.
void writePortsIntoStatus(const Json &ports, Json &status);
// Whether a stored map is a status map this family can show.
bool isStatusMap(const Json &status);

// "/@PORT<output>=<input>.0" and "/@PORTAll=<input>.0", inputs from 1.
QString routePath(int output, int input);
QString routeAllPath(int input);
// "/MdyBtn?<slot>=<name>": inputs are slots 1 to 8, outputs 9 to 16; the
// name percent-encoded, so "#" and "%" reach the matrix as typed.
QString namePath(int slot, const QString &name);

} // namespace kelzo::kv634
