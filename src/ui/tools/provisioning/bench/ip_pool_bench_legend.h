#pragma once

// The colour legend of the bench map: eleven swatches with their labels,
// flowing in rows; in narrow content a collapsed "Color legend" section
// holding them in two columns.
#include <QWidget>

class QGridLayout;

namespace kelzo::provisioning {

class IpPoolBenchLegend : public QWidget
{
    Q_OBJECT
public:
    IpPoolBenchLegend(bool narrow, bool dense, QWidget *parent = nullptr);

    static QStringList labels();
    QList<QWidget *> entries() const { return m_entries; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void flow();

    bool m_narrow;
    int m_spacing;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_entries;
    int m_columns = 0;
};

} // namespace kelzo::provisioning
