#pragma once

// How patient a stream preview is and what it draws on its own.
#include <optional>

namespace kelzo::streams {

struct StreamPreviewLoadPolicy {
    bool reconnectOnStall = true;
    int openTimeoutSeconds = 60;
    std::optional<int> maxReconnectAttempts;
    bool showLoadingOverlay = true;
    bool showFailure = true;

    StreamPreviewLoadPolicy copyWith(std::optional<bool> loadingOverlay, std::optional<bool> failure) const
    {
        StreamPreviewLoadPolicy p = *this;
        if (loadingOverlay)
            p.showLoadingOverlay = *loadingOverlay;
        if (failure)
            p.showFailure = *failure;
        return p;
    }
    bool operator==(const StreamPreviewLoadPolicy &) const = default;
};

} // namespace kelzo::streams
