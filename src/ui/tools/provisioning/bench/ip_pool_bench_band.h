#pragma once

// One band of the bench map: its headline (with "swipe →" while the strip
// scrolls), the strip of squares, and under it the selected square's address
// and label. The band keeps its scroll offset and selection while it is shown.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kelzo::provisioning {

class AvIpLink;
class IpPoolBenchStrip;

class IpPoolBenchBand : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { factory, pool };

    IpPoolBenchBand(const QString &title, Kind kind, QWidget *parent = nullptr);

    void setCells(const QList<BenchMapCell> &cells, bool narrow);
    IpPoolBenchStrip *strip() const { return m_strip; }
    QLabel *headline() const { return m_headline; }
    QString headlineText() const { return m_headlineText; }
    // The selected square's address, while a square is selected.
    AvIpLink *selectedAddress() const;

    // "Encoders .57–.126 · 3"; the factory band is headed by its title alone.
    static QString headlineFor(const QString &title, Kind kind, const QList<BenchMapCell> &cells, bool narrow);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeadline();
    void refreshSelection();

    QString m_title;
    Kind m_kind;
    bool m_narrow = false;
    QString m_headlineText;
    QLabel *m_headline = nullptr;
    IpPoolBenchStrip *m_strip = nullptr;
    QWidget *m_selection = nullptr;
    QVBoxLayout *m_selectionColumn = nullptr;
    AvIpLink *m_selectedIp = nullptr;
    QLabel *m_selectedLabel = nullptr;
};

} // namespace kelzo::provisioning
