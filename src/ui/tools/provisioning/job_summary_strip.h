#pragma once

// One tinted band over the port, Run and Verify steps that sums the job up:
// switch address, switch, endpoint family, planned or provisioned units,
// preview or live, strict.
#include <QFrame>

class QLabel;

namespace kelzo::provisioning {

class ProvisionJob;

class JobSummaryStrip : public QFrame
{
    Q_OBJECT
public:
    explicit JobSummaryStrip(QWidget *parent = nullptr);

    void setJob(const ProvisionJob &job);
    static QString text(const ProvisionJob &job);
    QLabel *label() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QLabel *m_text = nullptr;
    QString m_full;
};

} // namespace kelzo::provisioning
