#pragma once

// A layout the design review cannot read: a value where the layout model
// always writes a number or a text holds another kind. The review reports
// nothing for such a layout rather than part of a list.
#include "platform/kelzo_exception.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

class LayoutDesignError : public KelzoException
{
public:
    LayoutDesignError(const QString &key, const std::optional<QString> &pageId, const QString &expected)
        : KelzoException(describe(key, pageId, expected)), m_key(key), m_pageId(pageId)
    {
    }

    const QString &key() const { return m_key; }
    const std::optional<QString> &pageId() const { return m_pageId; }

private:
    static QString describe(const QString &key, const std::optional<QString> &pageId, const QString &expected)
    {
        const QString where = pageId ? QStringLiteral(" on page \"%1\"").arg(*pageId) : QString();
        return QStringLiteral("The layout cannot be reviewed: \"%1\"%2 is not %3.").arg(key, where, expected);
    }

    QString m_key;
    std::optional<QString> m_pageId;
};

} // namespace kelzo::layout
