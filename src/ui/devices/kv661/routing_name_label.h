#pragma once

// A name cut with an ellipsis to the room it has; the whole name is its tool tip.
#include <QLabel>
#include <QString>

namespace kelzo::kv661 {

class RoutingNameLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RoutingNameLabel(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();
    QString m_full;
};

} // namespace kelzo::kv661
