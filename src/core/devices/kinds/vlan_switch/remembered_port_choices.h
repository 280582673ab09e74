#pragma once

// What the user chose for the ports of a switch matrix's port map (shown
// flags, streams, routes), kept while the map is built anew from the
// switches' pages.
#include "core/common/json.h"

#include <QHash>
#include <string>

namespace kelzo::vlanswitch {

class RememberedPortChoices
{
public:
    explicit RememberedPortChoices(const Json &ports);

    // A rebuilt port takes its shown flag (else the one the options'
    // "portConfig" keeps, else shown) and its stream.
    void restoreInto(Json &port, const std::string &key, const Json &portConfig) const;
    // The input the port was routed to; null for none.
    Json input(const std::string &key) const;

private:
    QHash<std::string, Json> m_show;
    QHash<std::string, Json> m_stream;
    QHash<std::string, Json> m_input;
};

} // namespace kelzo::vlanswitch
