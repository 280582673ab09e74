#pragma once

// Turns an online image address or a local image reference into a file of
// the layout image store: the stored file, else one download. A resolve
// overtaken by a newer one (a new path, the re-fetch) is dropped. A file that
// cannot be decoded is removed and downloaded afresh once per path; a local
// image, and a second failure, stay failed.
#include "core/layout/images/layout_image_provider.h"

#include <QObject>
#include <QString>
#include <optional>

namespace kelzo::layout {

class LayoutOnlineImage : public QObject
{
    Q_OBJECT
public:
    LayoutOnlineImage(LayoutImageSources sources, QString path, QObject *parent = nullptr);

    QString path() const { return m_path; }
    // A new path starts over: a fresh resolve and a fresh re-fetch allowance.
    void setPath(const QString &path);

    bool isLoading() const { return m_loading; }
    bool isFailed() const { return m_failed; }
    // The file to show; none while loading or failed.
    std::optional<QString> filePath() const { return m_loading || m_failed ? std::nullopt : m_filePath; }
    QString failureMessage() const;
    int generation() const { return m_generation; }
    int errorRetries() const { return m_errorRetries; }

    // The shown file could not be decoded.
    void reportDecodeError();

Q_SIGNALS:
    void changed();

private:
    void resolve();
    QCoro::Task<> run(int generation, bool removeFirst);

    LayoutImageSources m_sources;
    QString m_path;
    std::optional<QString> m_filePath;
    bool m_loading = true;
    bool m_failed = false;
    int m_generation = 0;
    int m_errorRetries = 0;
};

} // namespace kelzo::layout
