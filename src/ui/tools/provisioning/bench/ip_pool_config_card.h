#pragma once

// The job's two address pools: the encoder and decoder ranges, whether they
// are valid and large enough for the plan, how many units already hold an
// address, optionally the next addresses to be handed out, and a reset to
// the product's defaults. Edits go to the change callback as a whole new
// pool config; the card shows what the job holds after each update().
#include "core/tools/provisioning/ip_pool_config.h"
#include "core/tools/provisioning/provision_job.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo::provisioning {

class IpPoolRangeRow;

class IpPoolConfigCard : public QWidget
{
    Q_OBJECT
public:
    using Change = std::function<void(const IpPoolConfig &config)>;
    using Reset = std::function<void()>;

    IpPoolConfigCard(const ProvisionJob &job, Change onChange, Reset onReset, bool showNextAddresses, bool editable,
                     QWidget *parent = nullptr);

    void update(const ProvisionJob &job, bool editable);

    IpPoolRangeRow *encoderRow() const { return m_encoders; }
    IpPoolRangeRow *decoderRow() const { return m_decoders; }
    QLabel *lockNote() const { return m_lock; }
    QLabel *validationLine() const { return m_validation; }
    QStringList capacityLines() const;
    QLabel *usageLine() const { return m_usage; }
    QLabel *nextLine() const { return m_next; }
    QPushButton *resetButton() const { return m_reset; }

    // "Next encoder: … · Next decoder: …", or "Pool exhausted".
    static QString nextAddressesLine(const ProvisionJob &job);

private:
    void edit(std::optional<QString> encoderStart, std::optional<QString> encoderEnd,
              std::optional<QString> decoderStart, std::optional<QString> decoderEnd);

    Change m_onChange;
    bool m_showNext;
    IpPoolConfig m_pools;
    QLabel *m_lock = nullptr;
    IpPoolRangeRow *m_encoders = nullptr;
    IpPoolRangeRow *m_decoders = nullptr;
    QLabel *m_validation = nullptr;
    QVBoxLayout *m_capacity = nullptr;
    QLabel *m_usage = nullptr;
    QWidget *m_nextBlock = nullptr;
    QLabel *m_next = nullptr;
    QPushButton *m_reset = nullptr;
};

} // namespace kelzo::provisioning
