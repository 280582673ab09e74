#include "ui/tools/provisioning/results/av_ip_link_text.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "ui/tools/provisioning/results/av_ip_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace kelzo::provisioning {

QList<AvIpLinkText::Piece> AvIpLinkText::pieces(const QString &text)
{
    QList<Piece> out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = AvEndpointWebUrls::ipv4InText().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            out.append({text.mid(at, m.capturedStart() - at), false});
        out.append({m.captured(), true});
        at = m.capturedEnd();
    }
    if (at < text.size())
        out.append({text.mid(at), false});
    return out;
}

AvIpLinkText::AvIpLinkText(const QString &text, TextRole role, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("avIpLinkText"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QList<Piece> parts = pieces(text);
    const bool anyAddress = std::any_of(parts.cbegin(), parts.cend(), [](const Piece &p) { return p.address; });
    if (!anyAddress) {
        auto *plain = new QLabel(text, this);
        plain->setWordWrap(true);
        setTextRole(plain, role);
        row->addWidget(plain, 1);
        return;
    }
    for (const Piece &piece : parts) {
        if (piece.address) {
            row->addWidget(new AvIpLink(piece.text, TextSizes::bodyMedium, false, 10, this), 0, Qt::AlignVCenter);
            continue;
        }
        auto *plain = new QLabel(piece.text, this);
        setTextRole(plain, role);
        row->addWidget(plain, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
}

} // namespace kelzo::provisioning
