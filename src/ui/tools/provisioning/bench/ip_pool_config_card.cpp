/*
 * Shows a job's encoder and decoder address ranges for editing, with the checks and counts that
 * depend on them. The constructor builds the widgets once and ends with update(), which copies the
 * job's pools into the card and refreshes every line that depends on the job. Typing in a range
 * row runs edit(), which makes a changed config from that copy and hands it to the owner without
 * storing it. The new bounds become the card's own only when the owner calls update() with a job
 * that holds them.
 */
#include "ui/tools/provisioning/bench/ip_pool_config_card.h"

#include "core/tools/provisioning/ip_pool_allocator.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/ip_pool_range_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace kelzo::provisioning {

// m_pools is filled in the initializer list because the range rows below read their first bounds
// from it.
IpPoolConfigCard::IpPoolConfigCard(const ProvisionJob &job, Change onChange, Reset onReset, bool showNextAddresses,
                                   bool editable, QWidget *parent)
    : QWidget(parent), m_onChange(std::move(onChange)), m_showNext(showNextAddresses), m_pools(job.ipPools)
{
    setObjectName(QStringLiteral("ipPoolConfigCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(BenchText::line(QStringLiteral("Target IP ranges"), TextRole::titleMedium, this));
    column->addWidget(BenchText::line(QStringLiteral("Assigned static IPs are taken from these ranges in order."),
                                      TextRole::secondary, this));
    m_lock = BenchText::line(QStringLiteral("Ranges are locked while a run or bench scan is active."), TextRole::note, this,
                             QStringLiteral("poolLockNote"));
    column->addWidget(m_lock);
    // Each lambda puts its bound in one of edit()'s four positions and nullopt in the other three.
    // All four have the same type, so a swapped position would still compile and change the wrong
    // bound.
    m_encoders = new IpPoolRangeRow(
        QStringLiteral("Encoders"), m_pools.encoderStart, m_pools.encoderEnd,
        [this](const QString &bound) { edit(bound, std::nullopt, std::nullopt, std::nullopt); },
        [this](const QString &bound) { edit(std::nullopt, bound, std::nullopt, std::nullopt); }, editable, this);
    m_encoders->setObjectName(QStringLiteral("encoderRange"));
    m_decoders = new IpPoolRangeRow(
        QStringLiteral("Decoders"), m_pools.decoderStart, m_pools.decoderEnd,
        [this](const QString &bound) { edit(std::nullopt, std::nullopt, bound, std::nullopt); },
        [this](const QString &bound) { edit(std::nullopt, std::nullopt, std::nullopt, bound); }, editable, this);
    m_decoders->setObjectName(QStringLiteral("decoderRange"));
    column->addWidget(m_encoders);
    column->addWidget(m_decoders);
    m_validation = BenchText::line(QString(), TextRole::error, this, QStringLiteral("poolValidation"));
    column->addWidget(m_validation);
    m_capacity = new QVBoxLayout;
    m_capacity->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_capacity);
    m_usage = BenchText::line(QString(), TextRole::secondary, this, QStringLiteral("poolUsage"));
    column->addWidget(m_usage);
    m_nextBlock = new QWidget(this);
    auto *next = new QVBoxLayout(m_nextBlock);
    next->setContentsMargins(0, 0, 0, 0);
    next->setSpacing(2);
    m_next = BenchText::line(QString(), TextRole::body, m_nextBlock, QStringLiteral("poolNext"));
    next->addWidget(m_next);
    next->addWidget(BenchText::line(QStringLiteral("Encoder and decoder pools are separate."), TextRole::muted, m_nextBlock));
    column->addWidget(m_nextBlock);
    m_reset = new QPushButton(QStringLiteral("Reset to product defaults"), this);
    m_reset->setObjectName(QStringLiteral("poolResetButton"));
    setButtonKind(m_reset, ButtonKind::link);
    // The reset callback is kept in this closure, not in a member. Calling an empty std::function
    // throws, hence the test.
    connect(m_reset, &QPushButton::clicked, this, [onReset = std::move(onReset)] {
        if (onReset)
            onReset();
    });
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(m_reset);
    resetRow->addStretch(1);
    column->addLayout(resetRow);
    update(job, editable);
}

// m_pools is left as it was, so a second edit builds on the first only once update() has brought
// the accepted pools back.
void IpPoolConfigCard::edit(std::optional<QString> encoderStart, std::optional<QString> encoderEnd,
                            std::optional<QString> decoderStart, std::optional<QString> decoderEnd)
{
    if (m_onChange)
        m_onChange(m_pools.copyWith(std::move(encoderStart), std::move(encoderEnd), std::move(decoderStart),
                                    std::move(decoderEnd)));
}

// The allocator is given a copy, not the caller's job. One exception replaces the whole line: if
// the encoder lookup succeeds and the decoder lookup throws, the encoder address is not shown
// either.
QString IpPoolConfigCard::nextAddressesLine(const ProvisionJob &job)
{
    try {
        ProvisionJob copy = job;
        IpPoolAllocator allocator(copy);
        const QString encoder = allocator.peekNextIp(DeviceRole::encoder);
        const QString decoder = allocator.peekNextIp(DeviceRole::decoder);
        return QStringLiteral("Next encoder: ") + encoder + QStringLiteral(" · Next decoder: ") + decoder;
    } catch (const std::exception &) {
        return QStringLiteral("Pool exhausted");
    }
}

// The name hides QWidget::update(), so asking for a repaint through this type needs the qualified
// call.
void IpPoolConfigCard::update(const ProvisionJob &job, bool editable)
{
    m_pools = job.ipPools;
    m_lock->setVisible(!editable);
    m_encoders->setState(m_pools.encoderStart, m_pools.encoderEnd, editable);
    m_decoders->setState(m_pools.decoderStart, m_pools.decoderEnd, editable);
    const std::optional<QString> invalid = m_pools.validate();
    m_validation->setText(invalid.value_or(QString()));
    m_validation->setVisible(invalid.has_value());

    // takeAt() only unlinks an item; its label is still a child of the card and would stay on
    // screen, so both are deleted. On an empty layout it returns null, which ends the loop.
    while (QLayoutItem *item = m_capacity->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Capacity is worked out only for ranges that passed validation, so an invalid range shows its
    // one error and no capacity lines.
    if (!invalid)
        for (const QString &issue : IpPoolAllocator::planCapacityIssues(job))
            m_capacity->addWidget(BenchText::line(issue, TextRole::error, this, QStringLiteral("poolCapacity")));

    int encoders = 0;
    int decoders = 0;
    // The conditional picks one counter and increments it; a role other than encoder counts as a
    // decoder. Rows of encoder, decoder, encoder give "Used: 2 encoder, 1 decoder", whatever their
    // status.
    for (const DeviceRegistryEntry &entry : job.registry)
        ++(entry.role == DeviceRole::encoder ? encoders : decoders);
    m_usage->setText(QStringLiteral("Used: %1 encoder, %2 decoder").arg(encoders).arg(decoders));
    m_usage->setVisible(!job.registry.isEmpty());

    // With invalid ranges the lookup is skipped and the block hidden, so m_next keeps its earlier
    // text unseen.
    m_nextBlock->setVisible(m_showNext && !invalid);
    if (m_showNext && !invalid)
        m_next->setText(nextAddressesLine(job));
    m_reset->setEnabled(editable);
}

QStringList IpPoolConfigCard::capacityLines() const
{
    QStringList out;
    for (int i = 0; i < m_capacity->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(m_capacity->itemAt(i)->widget()))
            out << label->text();
    return out;
}

} // namespace kelzo::provisioning
