#pragma once

// The framed panels the KV-717 tabs are made of: a bold title over the content.
#include <QFrame>
#include <QString>

class QVBoxLayout;

namespace kelzo::kv717 {

class SplicerPanel : public QFrame
{
    Q_OBJECT
public:
    SplicerPanel(const QString &title, QWidget *parent = nullptr, Qt::Alignment titleAlignment = Qt::AlignLeft);

    QVBoxLayout *content() const { return m_content; }

private:
    QVBoxLayout *m_content;
};

} // namespace kelzo::kv717
