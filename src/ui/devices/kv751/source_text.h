#pragma once

// How the KV-751 screens describe a source in one line, and the small pill
// that tells encoders and streams apart.
#include "core/devices/kv751/source.h"

#include <QFrame>
#include <QString>

namespace kelzo::kv751 {

// A stream's short URL; an encoder's address, else its channel.
QString ip694SourceSubtitle(const Ip694Source &source);
// Host and path of an RTSP URL, without port, user information or query;
// long texts are cut with an ellipsis.
QString shortRtsp(const QString &url);

class Ip694SourceKindBadge : public QFrame
{
    Q_OBJECT
public:
    explicit Ip694SourceKindBadge(Ip694SourceKind kind, QWidget *parent = nullptr);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    Ip694SourceKind m_kind;
    QString m_text;
};

} // namespace kelzo::kv751
