#pragma once

// Uploads an NV12 wall background to a decoder over TCP 11003: two passes of
// open, announce, data and end, each step waiting for its acknowledgement,
// with a pause for the flash after the first.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace kelzo::ip694 {

struct Ip694WallBgResult
{
    bool ok = false;
    // None on success.
    std::optional<QString> message;
};

class Ip694WallBg
{
public:
    static constexpr std::chrono::milliseconds kCommitPause{12000};
    static constexpr std::chrono::milliseconds kConnectTimeout{8000};

    // Never throws: failures come back in the result. bindLocalIp chooses the
    // connection's source address; onProgress gets each progress text.
    static QCoro::Task<Ip694WallBgResult> pushNv12(std::optional<QString> bindLocalIp, QString decoderIp, QByteArray nv12,
                                                   std::function<void(const QString &)> onProgress);
};

} // namespace kelzo::ip694
