#pragma once

// JSON in test tables, which write it with single quotes (the moc reads a
// double quote in a table as plain text).
#include "core/common/json.h"

#include <QString>

namespace kelzo::test {

// The text with its single quotes turned into double quotes.
inline QString q(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}

// The JSON of such a text.
inline Json jq(const QString &text)
{
    return Json::parse(q(text).toStdString());
}

// JSON written with double quotes.
inline Json j(const char *text)
{
    return Json::parse(text);
}

} // namespace kelzo::test
