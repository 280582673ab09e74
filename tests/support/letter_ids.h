#pragma once

// An id generator with a known sequence: "a", "b", ... "z", "aa", "ab", ...
#include <QString>
#include <functional>
#include <memory>

namespace kelzo::test {

inline QString letterId(int n)
{
    QString id;
    for (++n; n > 0; n = (n - 1) / 26)
        id.prepend(QChar(u'a' + (n - 1) % 26));
    return id;
}

inline std::function<QString()> letterIds()
{
    auto next = std::make_shared<int>(0);
    return [next] { return letterId((*next)++); };
}

} // namespace kelzo::test
