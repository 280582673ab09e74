#pragma once

// The bench subnet as coloured strips, one square per address: the factory
// addresses, the encoder pool and the decoder pool, under the colour legend,
// the live phase banner and the time of the last sweep. It draws the model
// it is given and nothing else; squares of addresses being worked on pulse,
// all driven by one animation that runs only while some square pulses. Once
// the map has the focus the arrow keys move between squares and bands.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace kelzo::provisioning {

class BenchTintedBox;
class IpPoolBenchBand;
class IpPoolBenchLegend;

class IpPoolBenchMap : public QWidget
{
    Q_OBJECT
public:
    explicit IpPoolBenchMap(QWidget *parent = nullptr);

    void setModel(const BenchSubnetMapModel &model);
    const BenchSubnetMapModel &model() const { return m_model; }

    IpPoolBenchBand *factoryBand() const { return m_factory; }
    IpPoolBenchBand *encoderBand() const { return m_encoders; }
    IpPoolBenchBand *decoderBand() const { return m_decoders; }
    QWidget *bands() const { return m_bands; }
    QLabel *banner() const { return m_bannerText; }
    BenchTintedBox *bannerBox() const { return m_banner; }
    QLabel *sweptAtLabel() const { return m_sweptAt; }
    IpPoolBenchLegend *legend() const { return m_legend; }
    bool isPulsing() const;
    // 1 without a running pulse.
    qreal pulseOpacity() const;
    // The pulse's value for t of its cycle from 0 to 1.
    static qreal pulseOpacityAt(qreal t);
    static QString accessibleLabelFor(const BenchSubnetMapModel &model);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    void refreshPulse();
    void pushPulse();
    void moveFocus(IpPoolBenchBand *from, int direction);
    QList<IpPoolBenchBand *> shownBands() const;

    BenchSubnetMapModel m_model;
    bool m_narrow = false;
    bool m_dense = false;
    QVBoxLayout *m_legendSlot = nullptr;
    IpPoolBenchLegend *m_legend = nullptr;
    BenchTintedBox *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QLabel *m_sweptAt = nullptr;
    QWidget *m_bands = nullptr;
    IpPoolBenchBand *m_factory = nullptr;
    IpPoolBenchBand *m_encoders = nullptr;
    IpPoolBenchBand *m_decoders = nullptr;
    QVariantAnimation *m_pulse = nullptr;
};

} // namespace kelzo::provisioning
