#pragma once

// The command line of a presentation system unit (TCP port 5656): one
// connection per batch of commands, each command a line, each reply the lines
// the unit sends until it has said all it will say.
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <memory>

namespace kelzo::kv708 {

inline constexpr quint16 kCommandPort = 5656;

struct BatchTiming
{
    int connect_ms = 2000;
    // A reply ends this long after the unit acknowledged the login line...
    int loginSettle_ms = 100;
    // ...and this long after the first data of any other reply.
    int replyQuiet_ms = 500;
    // A command whose reply has not begun by then gets none: the batch fails.
    int firstReply_ms = 3000;
    // No batch takes longer, however the unit trickles its data.
    int batch_ms = 20000;
};

// Why a batch could not be completed; the message says what to check.
class BatchError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// Sends `commands` in order on one connection to `host`:`port`, each with a
// line feed added where it lacks one, the next once the previous reply ended.
// Returns one {command without its line feed: [reply lines]} per command;
// empty lines and lines beginning with "+" are dropped, so are the "OK"
// acknowledgements except the login line's. A line cut across reads stays
// whole. On `socket` when given (a device's transport may give one whose peer
// is a demo), else on a network socket. Throws BatchError when the
// unit cannot be reached within the connect time, does not answer a command,
// closes the connection before the last command was answered, or the
// connection fails; no line of the batch reaches the log.
QCoro::Task<Json> tcpList(QStringList commands, QString host, quint16 port = kCommandPort, BatchTiming timing = {},
                          std::unique_ptr<QTcpSocket> socket = nullptr);

} // namespace kelzo::kv708
