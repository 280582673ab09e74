#pragma once

// One band of the bench map: its headline (with "swipe →" while the strip
// scrolls), the strip of squares, and under it the selected square's address
// and label. The band keeps its scroll offset and selection while it is shown.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"
#include "ui/tools/provisioning/bench/bench_ip_links.h"

#include <QWidget>

class QLabel;

namespace kelzo::provisioning {

class IpPoolBenchStrip;

class IpPoolBenchBand : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { factory, pool };

    IpPoolBenchBand(const QString &title, Kind kind, BenchIpLinks::OpenIp open, QWidget *parent = nullptr);

    void setCells(const QList<BenchMapCell> &cells, bool narrow);
    IpPoolBenchStrip *strip() const { return m_strip; }
    QLabel *headline() const { return m_headline; }
    QString headlineText() const { return m_headlineText; }

    // "Encoders .57–.126 · 3"; the factory band is headed by its title alone.
    static QString headlineFor(const QString &title, Kind kind, const QList<BenchMapCell> &cells, bool narrow);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeadline();
    void refreshSelection();

    QString m_title;
    Kind m_kind;
    BenchIpLinks::OpenIp m_open;
    bool m_narrow = false;
    QString m_headlineText;
    QLabel *m_headline = nullptr;
    IpPoolBenchStrip *m_strip = nullptr;
    QWidget *m_selection = nullptr;
    QLabel *m_selectedIp = nullptr;
    QLabel *m_selectedLabel = nullptr;
};

} // namespace kelzo::provisioning
