#pragma once

// The playback engine over libmpv: one mpv instance per engine player, its
// pictures drawn by mpv's software renderer into an image that every view of
// the player shows, so one decode serves any number of views.
#include "platform/stream_engine.h"

namespace kelzo {

class MpvVideoEngine : public streams::StreamEngine
{
public:
    bool available() const override { return true; }
    std::unique_ptr<streams::StreamEnginePlayer> createPlayer() override;
    void setLogHandler(streams::EngineLogHandler handler) override;
};

} // namespace kelzo
