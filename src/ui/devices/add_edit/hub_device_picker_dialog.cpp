#include "ui/devices/add_edit/hub_device_picker_dialog.h"

#include "core/data/device_data.h"
#include "core/remotes/hub/remote_membership.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace kelzo {

namespace {

constexpr int kDialogWidth = 500;
constexpr double kListShareOfWindow = 0.6;
constexpr int kRowSpacing = 8;

// One candidate: its check box with the label cut to the row, the badge of
// the hub that already owns it, and the detail line under them.
class CandidateRow : public QWidget
{
public:
    CandidateRow(const QString &label, const QString &badge, const QString &detail, QWidget *parent)
        : QWidget(parent), m_label(label)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(0);
        auto *line = new QHBoxLayout;
        line->setSpacing(kRowSpacing);
        box = new QCheckBox(label, this);
        box->setToolTip(label);
        line->addWidget(box);
        if (!badge.isEmpty()) {
            m_badge = new QLabel(badge, this);
            m_badge->setObjectName(QStringLiteral("owningHubBadge"));
            setChipTone(m_badge, ChipTone::error);
            line->addWidget(m_badge);
        }
        line->addStretch(1);
        column->addLayout(line);
        if (!detail.isEmpty()) {
            auto *under = new QLabel(detail, this);
            under->setObjectName(QStringLiteral("candidateDetail"));
            setTextRole(under, TextRole::secondary);
            const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                               + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            under->setContentsMargins(indent, 0, 0, 0);
            column->addWidget(under);
        }
    }

    QCheckBox *box;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                              + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        const int badge = m_badge ? m_badge->sizeHint().width() + kRowSpacing : 0;
        const int room = width() - 8 - badge - indicator - 8;
        box->setText(box->fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(room, 24)));
    }

private:
    const QString m_label;
    QLabel *m_badge = nullptr;
};

QPushButton *rowButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    setButtonKind(button, ButtonKind::compact);
    return button;
}

} // namespace

HubDevicePickerDialog::HubDevicePickerDialog(const DeviceData &store, HubDeviceSelectionConfig config,
                                             const QList<qint64> &selectedIds, std::optional<qint64> currentHubId,
                                             QWidget *parent)
    : QDialog(parent), m_store(store), m_config(std::move(config)), m_currentHubId(currentHubId)
{
    setObjectName(QStringLiteral("hubDevicePicker"));
    setModal(true);
    setWindowTitle(QStringLiteral("Select ") + m_config.title);
    for (qint64 id : selectedIds)
        if (!m_selected.contains(id))
            m_selected.append(id);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name or IP..."));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildList(); });
    layout->addWidget(m_search);

    auto *counts = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("pickerCount"));
    setTextRole(m_count, TextRole::secondary);
    counts->addWidget(m_count, 1);
    m_selectAll = rowButton(QStringLiteral("Select all"), QStringLiteral("selectAllButton"), this);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { selectAll(); });
    counts->addWidget(m_selectAll);
    m_clear = rowButton(QStringLiteral("Clear"), QStringLiteral("clearButton"), this);
    connect(m_clear, &QPushButton::clicked, this, [this] { clearAll(); });
    counts->addWidget(m_clear);
    layout->addLayout(counts);

    auto *rule = new QFrame(this);
    setDivider(rule);
    layout->addWidget(rule);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("pickerList"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_area);
    layout->addWidget(m_area);

    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Done"));
    m_done = buttons.accept;
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_cancel = buttons.reject;
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    int width = kDialogWidth;
    if (parent && parent->window()->width() < width + 32)
        width = parent->window()->width() - 32;
    setFixedWidth(width);
    rebuildList();
}

QString HubDevicePickerDialog::query() const
{
    return m_search->text().trimmed().toLower();
}

QList<const DeviceItem *> HubDevicePickerDialog::candidates() const
{
    const QString q = query();
    QList<const DeviceItem *> found;
    for (const DeviceItem &d : m_store.allDevices) {
        if (m_config.deviceFilter && !m_config.deviceFilter(d))
            continue;
        if (!q.isEmpty() && !memberLabel(d).toLower().contains(q) && !d.ipaddr.get().toLower().contains(q)
            && !d.displayName.get().toLower().contains(q))
            continue;
        found.append(&d);
    }
    return found;
}

QList<qint64> HubDevicePickerDialog::candidateIds() const
{
    QList<qint64> ids;
    for (const DeviceItem *d : candidates())
        ids.append(d->id.get());
    return ids;
}

QCheckBox *HubDevicePickerDialog::candidateBox(qint64 id) const
{
    return m_list ? m_list->findChild<QCheckBox *>(QStringLiteral("candidate_%1").arg(id)) : nullptr;
}

void HubDevicePickerDialog::rebuildList()
{
    if (m_list)
        m_list->deleteLater();
    m_list = new QWidget(m_area);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QList<const DeviceItem *> found = candidates();
    for (const DeviceItem *d : found) {
        const qint64 id = d->id.get();
        QString badge;
        if (m_config.showOwningHub) {
            const std::optional<DeviceItem> owner = RemoteMembership::hubOwningRemote(m_store.allDevices, id);
            if (owner && owner->id.get() != m_currentHubId)
                badge = QStringLiteral("In ") + RemoteMembership::hubLabel(*owner);
        }
        auto *row = new CandidateRow(memberLabel(*d), badge, memberDetail(*d), m_list);
        row->box->setObjectName(QStringLiteral("candidate_%1").arg(id));
        row->box->setChecked(m_selected.contains(id));
        connect(row->box, &QCheckBox::toggled, this, [this, id](bool on) { setPicked(id, on); });
        column->addWidget(row);
    }
    if (found.isEmpty()) {
        const QString q = query();
        auto *none = new QLabel(q.isEmpty() ? QStringLiteral("No matching devices available.")
                                            : QStringLiteral("No devices found matching \"%1\".").arg(q),
                                m_list);
        none->setObjectName(QStringLiteral("pickerEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setContentsMargins(0, 16, 0, 16);
        setTextRole(none, TextRole::secondary);
        column->addWidget(none);
    }
    column->addStretch(1);
    m_area->setWidget(m_list);
    showCount();
    fitListHeight();
}

void HubDevicePickerDialog::fitListHeight()
{
    const int cap = int((parentWidget() ? parentWidget()->window()->height() : 600) * kListShareOfWindow);
    // Measured in the theme's fonts, which polishing gives the rows.
    m_list->ensurePolished();
    const int wanted = m_list->sizeHint().height() + 2;
    m_area->setVerticalScrollBarPolicy(wanted > cap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_area->setFixedHeight(std::min(wanted, cap));
    adjustSize();
}

void HubDevicePickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitListHeight();
}

void HubDevicePickerDialog::showCount()
{
    m_count->setText(QStringLiteral("%1 selected").arg(m_selected.size()));
    m_done->setText(QStringLiteral("Done (%1)").arg(m_selected.size()));
}

void HubDevicePickerDialog::setPicked(qint64 id, bool picked)
{
    if (picked && !m_selected.contains(id))
        m_selected.append(id);
    else if (!picked)
        m_selected.removeAll(id);
    showCount();
}

void HubDevicePickerDialog::selectAll()
{
    for (qint64 id : candidateIds())
        if (!m_selected.contains(id))
            m_selected.append(id);
    rebuildList();
}

void HubDevicePickerDialog::clearAll()
{
    m_selected.clear();
    rebuildList();
}

QCoro::Task<std::optional<QList<qint64>>> HubDevicePickerDialog::pick(QWidget *context, const DeviceData &store,
                                                                      HubDeviceSelectionConfig config,
                                                                      QList<qint64> selectedIds,
                                                                      std::optional<qint64> currentHubId)
{
    QPointer<HubDevicePickerDialog> dialog =
        new HubDevicePickerDialog(store, std::move(config), selectedIds, currentHubId, context);
    const int result = co_await execAsync(dialog);
    // execAsync deletes the dialog later, so its answer can still be read here.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->selection();
}

} // namespace kelzo
