#pragma once

// The target lines of the folder command generator: one host per line, with
// an optional label and port, "#" comments and blank lines skipped.
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

struct ParsedTargetRow
{
    std::optional<QString> label;
    QString host; // never empty
    std::optional<qint64> port;
    bool operator==(const ParsedTargetRow &other) const = default;
};

// "Label<TAB>host<TAB>port" and "Label<TAB>host" lines, URL lines kept whole,
// "host:port" and "[v6 address]:port". A bare IPv6 address keeps all its
// colons: only a line with exactly one ":" or a bracketed address is split.
QList<ParsedTargetRow> parseTargetLines(const QString &text);

} // namespace kelzo::layout
