/*
 * Finds dotted addresses with one pattern, wraps them in anchors and escapes all text between
 * them, so markup in the input shows as typed.
 */
#include "ui/tools/provisioning/bench/bench_ip_links.h"

#include <QLabel>
#include <QRegularExpression>

namespace kelzo::provisioning {

QString BenchIpLinks::html(const QString &text)
{
    static const QRegularExpression ipv4(QStringLiteral(R"((?<![\d.])(\d{1,3}(?:\.\d{1,3}){3})(?![\d.]*\d))"));
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = ipv4.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        out += QStringLiteral("<a href=\"%1\">%1</a>").arg(m.captured(1));
        at = m.capturedEnd();
    }
    out += text.mid(at).toHtmlEscaped();
    return out;
}

QLabel *BenchIpLinks::label(const QString &text, const OpenIp &open, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    if (!open) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return label;
    }
    label->setTextFormat(Qt::RichText);
    label->setText(html(text));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The activated link is the href, which is the bare address; the lambda keeps its own copy of
    // the opener.
    QObject::connect(label, &QLabel::linkActivated, label, [open](const QString &ip) { open(ip); });
    return label;
}

} // namespace kelzo::provisioning
