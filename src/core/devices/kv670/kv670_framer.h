#pragma once

// Cuts the KV-670 controller's input into frames: a frame starts at one of
// the reply headers and runs to its end mark (the banner's line end, every
// other reply's empty line). Frames are taken in the order they stand in the
// input, so two replies in one segment are both taken.
#include "core/common/line_session.h"

#include <QStringList>

namespace kelzo::kv670 {

inline constexpr QLatin1String kBanner("Welcome to the KV-IP604C");

class KV670Framer : public ReplyFramer
{
public:
    // The longest frame taken: far above the device dump of the largest
    // installation. An unfinished frame longer than this is dropped.
    static constexpr qsizetype kMaxFrameChars = 8 * 1024 * 1024;

    static const QStringList &replyHeaders();

    std::optional<Cut> cutReply(const QString &buffer) const override;
    // The banner ends the greeting; it stays in the input to be taken as a frame.
    Greeting readGreeting(const QString &buffer) const override;
};

} // namespace kelzo::kv670
