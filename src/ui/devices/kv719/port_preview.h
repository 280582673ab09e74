#pragma once

// Live previews of KV-719 inputs inside chips and rows: the engine player from
// the shared stream cache or the MJPEG viewer, chosen by the address, and a
// pool that lets a view keep its players across redraws while the address
// stays the same (a player is identified by "cached_" or "mjpeg_" and the
// address).
#include "ui/streams/box_fit.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kelzo::kv719 {

class StreamCache;

QString previewKey(const QString &address);

struct PreviewLook
{
    streams::BoxFit fit = streams::BoxFit::cover;
    std::function<QWidget *(QWidget *)> errorView;
    std::function<QWidget *(QWidget *)> loadingView;
    // Called once when the MJPEG viewer fails.
    std::function<void(const QString &)> onMjpegError;
};

// The player of an address, tagged with its key.
QWidget *makePreviewPlayer(const QString &address, StreamCache &cache, const PreviewLook &look, QWidget *parent);

// Loading and error views that scale with the shorter side of their space.
QWidget *adaptiveLoadingView(QWidget *parent);
QWidget *adaptiveErrorView(QWidget *parent);

class PreviewPool
{
public:
    ~PreviewPool();
    // Takes the tagged players out of a view about to be dropped.
    void collect(QWidget *root);
    // A kept player of that key, else nullptr.
    QWidget *take(const QString &key);
    // Drops the players nobody took again.
    void dropRest();

private:
    QMultiHash<QString, QPointer<QWidget>> m_kept;
};

} // namespace kelzo::kv719
