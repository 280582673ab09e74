#pragma once

// A URL opener that records (and may refuse) what it is asked to open.
#include "platform/services.h"

#include <QStringList>

namespace kelzo::test {

class RecordingUrlOpener : public UrlOpener
{
public:
    QStringList asked;
    bool answer = true;
    // What a desktop opener that started says once it ran and could not open
    // the URL ("no method available for opening …"); none: it opened it.
    std::optional<QString> failure;
    bool openUrl(const QString &url) override
    {
        asked << url;
        return answer;
    }
    void openUrlAndTell(const QString &url, QObject *context, OpenTold done) override
    {
        const std::optional<QString> told =
            openUrl(url) ? failure : std::optional<QString>(QStringLiteral("no program could be started to open it"));
        QMetaObject::invokeMethod(context, [told, done] { done(told); }, Qt::QueuedConnection);
    }
};

} // namespace kelzo::test
