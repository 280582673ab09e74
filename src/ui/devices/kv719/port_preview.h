#pragma once

// Live previews of KV-719 inputs inside chips and rows: the engine player from
// the shared stream cache or the MJPEG viewer, chosen by the address.
#include "ui/streams/box_fit.h"

#include <QWidget>
#include <functional>

namespace kelzo::kv719 {

class StreamCache;

struct PreviewLook
{
    streams::BoxFit fit = streams::BoxFit::cover;
    std::function<QWidget *(QWidget *)> errorView;
    std::function<QWidget *(QWidget *)> loadingView;
    // Called once when the MJPEG viewer fails.
    std::function<void(const QString &)> onMjpegError;
};

// The player of an address.
QWidget *makePreviewPlayer(const QString &address, StreamCache &cache, const PreviewLook &look, QWidget *parent);

// Loading and error views that scale with the shorter side of their space.
QWidget *adaptiveLoadingView(QWidget *parent);
QWidget *adaptiveErrorView(QWidget *parent);

} // namespace kelzo::kv719
