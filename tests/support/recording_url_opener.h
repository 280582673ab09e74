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
    bool openUrl(const QString &url) override
    {
        asked << url;
        return answer;
    }
};

} // namespace kelzo::test
