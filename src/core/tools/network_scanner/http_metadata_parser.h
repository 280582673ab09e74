#pragma once

// Reads the title of a device's web page.
#include <QString>
#include <optional>

namespace kelzo::scanner {

class HttpMetadataParser
{
public:
    // The trimmed text of the first <title> element with the common entities
    // replaced; none when there is none or it is empty.
    static std::optional<QString> parseTitle(const QString &html);
};

} // namespace kelzo::scanner
