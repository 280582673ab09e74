#pragma once

// A one-line text cut with an ellipsis at the width it is given; the whole
// text stays readable in its tool tip.
#include <QLabel>

namespace kelzo::provisioning {

class AvWizardElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AvWizardElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
};

} // namespace kelzo::provisioning
