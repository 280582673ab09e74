#pragma once

// A rounded card painted in a colour of its own (a tint over the page) with
// an optional outline, for the result cards whose colour carries meaning.
#include <QColor>
#include <QFrame>
#include <optional>

namespace kelzo::provisioning {

class ResultsTintedCard : public QFrame
{
    Q_OBJECT
public:
    explicit ResultsTintedCard(QColor fill, std::optional<QColor> outline = std::nullopt, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    std::optional<QColor> m_outline;
};

} // namespace kelzo::provisioning
