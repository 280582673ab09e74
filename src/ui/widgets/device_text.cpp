#include "ui/widgets/device_text.h"

#include <QLabel>
#include <QTextDocument>

namespace kelzo {

QLabel *plainLabel(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString buttonText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString plainToolTip(const QString &text)
{
    // A tool tip is rich text when it looks like it; as escaped rich text it
    // always shows the text itself.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace kelzo
