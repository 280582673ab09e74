/*
 * Lets the user edit the names of all encoders and decoders in one list and send the changed ones
 * to the controller. The typed text lives in m_texts, not in the widgets: rebuildTexts fills it
 * from the device, each keystroke updates it, collectEdits compares it with the units, and
 * rebuildList makes new rows from it. Sync and Apply share one busy flag, so only one of them runs
 * at a time. Both check after their wait whether the page still exists.
 */
#include "ui/devices/kv752/names_setup_page.h"

#include "core/common/error_text.h"
#include "core/devices/kv752/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/page_scaffold.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv752 {

namespace {

// Covers the list while a sync or an apply runs; takes every click.
class Barrier : public QWidget
{
public:
    explicit Barrier(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("busyBarrier"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new BusySpinner(this), 0, Qt::AlignCenter);
    }

protected:
    // Black at alpha 0x33, which is 51 of 255 or a fifth, dims the list but leaves it readable.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 0x33));
    }
};

} // namespace

// The hold is taken through m_device because the parameter has already been moved from; this needs
// m_device to be declared before m_hold. As a member, the hold lasts as long as the page.
NamesSetupPage::NamesSetupPage(std::shared_ptr<Device> device, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_hold(m_device->holdPolling())
{
    setObjectName(QStringLiteral("kv752NamesPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Unit Names"), this);
    outer->addWidget(m_scaffold);
    m_sync = new QPushButton(QStringLiteral("Sync"), m_scaffold);
    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_apply = new QPushButton(QStringLiteral("Apply"), m_scaffold);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    for (QPushButton *button : {m_sync, m_apply}) {
        button->setFlat(true);
        m_scaffold->addAction(button);
    }
    connect(m_sync, &QPushButton::clicked, this, [this] { detachShown(this, syncFromController(false), QStringLiteral("Sync")); });
    connect(m_apply, &QPushButton::clicked, this, [this] { detachShown(this, apply(), QStringLiteral("Apply")); });

    auto *body = new QWidget(m_scaffold);
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    // Every row keeps its height; the list scrolls instead.
    m_listLayout->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(m_list);
    setTransparent(scroll);
    stack->addWidget(scroll, 0, 0);
    m_barrier = new Barrier(body);
    // Shares the grid cell of the scroll area, so the layout gives both the same rectangle and the
    // barrier covers the whole list.
    stack->addWidget(m_barrier, 0, 0);
    m_barrier->hide();
    m_scaffold->setBody(body);

    // Texts come first because the rows are filled from them.
    rebuildTexts(false);
    rebuildList();
    // After the first frame: read the names, quietly when there is nothing to read.
    QTimer::singleShot(0, this, [this] { detachShown(this, syncFromController(true), QStringLiteral("Sync")); });
}

NamesSetupPage::~NamesSetupPage() = default;

// The prefix keeps an encoder and a decoder with the same number apart: number 12 gives "enc:12"
// and "dec:12". A key is unique only as far as numbers are set and differ within one side.
QString NamesSetupPage::keyFor(const avip::Unit &unit, bool encoder)
{
    return (encoder ? QStringLiteral("enc:") : QStringLiteral("dec:")) + unit.number.value_or(QStringLiteral("?"));
}

// Gives null for an unknown key. The pointer is good only until the next rebuildList, which
// deletes the rows.
QLineEdit *NamesSetupPage::field(const QString &key) const
{
    return m_fields.value(key);
}

// Without force, text already held for a unit wins over the device's name, so unsent typing
// survives; with force, it is replaced.
void NamesSetupPage::rebuildTexts(bool forceFromUnits)
{
    QHash<QString, QString> texts;
    for (const bool encoders : {true, false})
        for (const avip::Unit &unit : m_device->namedUnits(encoders)) {
            const QString key = keyFor(unit, encoders);
            const auto kept = m_texts.constFind(key);
            texts.insert(key, kept == m_texts.constEnd() || forceFromUnits ? unit.name() : *kept);
        }
    // Replaced only now, since the loop still reads the old texts. Keys of units that the device
    // no longer lists drop out here.
    m_texts = texts;
}

QList<UnitRename> NamesSetupPage::collectEdits() const
{
    QList<UnitRename> edits;
    for (const bool encoders : {true, false})
        for (const avip::Unit &unit : m_device->namedUnits(encoders)) {
            const auto text = m_texts.constFind(keyFor(unit, encoders));
            if (text == m_texts.constEnd())
                continue;
            // Both sides are compared in the form nameAsKept gives. If it turns "Hall 1" into
            // "Hall_1", as the caption under each field says, typing "Hall 1" for a unit named
            // "Hall_1" is no change. An emptied field is skipped too, so it never clears a name.
            const QString name = Device::nameAsKept(*text);
            if (name.isEmpty() || name == Device::nameAsKept(unit.name()))
                continue;
            edits.append({unit, encoders, name});
        }
    return edits;
}

// Deletes the old rows at once, so it must not be called from a signal of one of their widgets.
void NamesSetupPage::rebuildList()
{
    m_fields.clear();
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are deleted; for spacers and
        // the stretch the widget is null, which delete accepts.
        delete item->widget();
        delete item;
    }
    auto *help = new QLabel(QStringLiteral("Names are stored on the controller. Sync pulls GET ENC/DEC STATUS; Apply sends SET … "
                                           "NAME for changed rows. Long-press on Routing still renames one unit."),
                            m_list);
    help->setWordWrap(true);
    setTextRole(help, TextRole::small);
    m_listLayout->addWidget(help);
    // The label is remade with the rows, and m_status carries the message over from the old one.
    m_statusLabel = new QLabel(m_status, m_list);
    m_statusLabel->setObjectName(QStringLiteral("statusText"));
    m_statusLabel->setWordWrap(true);
    setTextRole(m_statusLabel, TextRole::body);
    m_statusLabel->setVisible(!m_status.isEmpty());
    m_listLayout->addSpacing(8);
    m_listLayout->addWidget(m_statusLabel);
    // Declared outside the loop over the two groups, so Enter in the last encoder's field moves to
    // the first decoder's.
    QWidget *previous = nullptr;
    for (const bool encoders : {true, false}) {
        const QList<avip::Unit> units = m_device->namedUnits(encoders);
        if (units.isEmpty()) {
            auto *none = new QLabel(encoders ? QStringLiteral("No encoders in inventory.") : QStringLiteral("No decoders in inventory."),
                                    m_list);
            setTextRole(none, TextRole::hint);
            m_listLayout->addWidget(none);
            continue;
        }
        auto *title = new QLabel(encoders ? QStringLiteral("Encoders") : QStringLiteral("Decoders"), m_list);
        setTextRole(title, TextRole::titleMedium);
        m_listLayout->addWidget(title);
        for (const avip::Unit &unit : units) {
            const QString key = keyFor(unit, encoders);
            // Covers a unit that joined the inventory after the last rebuildTexts.
            if (!m_texts.contains(key))
                m_texts.insert(key, unit.name());
            auto *edit = new QLineEdit(m_texts.value(key));
            edit->setObjectName(key);
            // Apply and sync rebuild the list while still busy, so new fields start disabled until
            // setBusy(false) enables them.
            edit->setEnabled(!m_busy);
            // The signal textEdited comes from user edits only, not from setText.
            connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &text) { m_texts.insert(key, text); });
            QString label = unit.trueName;
            if (label.isEmpty())
                label = encoders ? QStringLiteral("ENC") : QStringLiteral("DEC");
            auto *box = new QWidget(m_list);
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 4, 0, 4);
            column->setSpacing(2);
            column->addWidget(labelledField(label, edit, box));
            auto *under = new QLabel(QStringLiteral("ID ") + unit.number.value_or(QString())
                                         + QStringLiteral(" · spaces become underscores"),
                                     box);
            setTextRole(under, TextRole::caption);
            column->addWidget(under);
            m_listLayout->addWidget(box);
            // Enter moves on to the next field.
            if (auto *before = qobject_cast<QLineEdit *>(previous))
                connect(before, &QLineEdit::returnPressed, edit, [edit] { edit->setFocus(); });
            previous = edit;
            m_fields.insert(key, edit);
        }
    }
    m_listLayout->addStretch(1);
}

void NamesSetupPage::setBusy(bool busy)
{
    m_busy = busy;
    m_sync->setEnabled(!busy);
    m_apply->setEnabled(!busy);
    for (const QPointer<QLineEdit> &edit : std::as_const(m_fields))
        if (edit)
            edit->setEnabled(!busy);
    m_barrier->setVisible(busy);
    if (busy)
        m_barrier->raise();
}

void NamesSetupPage::setStatus(const QString &status)
{
    // Stored even when there is no label yet, so that the next rebuildList shows it.
    m_status = status;
    if (m_statusLabel) {
        m_statusLabel->setText(status);
        m_statusLabel->setVisible(!status.isEmpty());
    }
}

QCoro::Task<void> NamesSetupPage::apply()
{
    if (m_busy)
        co_return;
    QPointer<NamesSetupPage> self(this);
    // Collected before the wait, because success overwrites the typed texts.
    const QList<UnitRename> edits = collectEdits();
    if (edits.isEmpty()) {
        setStatus(QStringLiteral("No name changes to apply."));
        co_return;
    }
    setBusy(true);
    setStatus(QStringLiteral("Applying %1 name(s)…").arg(edits.size()));
    // A local pointer keeps the device alive through the send even if the page closes and drops
    // its own.
    std::shared_ptr<Device> device = m_device;
    try {
        const int applied = co_await device->applyUnitRenames(edits);
        if (!self)
            co_return;
        // Forced, so the fields show the names the units now have. A failure skips this and leaves
        // the typed texts for another try.
        rebuildTexts(true);
        setStatus(QStringLiteral("Applied %1 name(s).").arg(applied));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setStatus(QStringLiteral("Apply failed: ") + errorText(error));
    }
    rebuildList();
    setBusy(false);
}

// The flag only picks the message for an empty result; a failure is shown either way.
QCoro::Task<void> NamesSetupPage::syncFromController(bool silentIfEmpty)
{
    if (m_busy)
        co_return;
    QPointer<NamesSetupPage> self(this);
    setBusy(true);
    setStatus(QStringLiteral("Fetching names from controller…"));
    std::shared_ptr<Device> device = m_device;
    try {
        const UnitNameSync result = co_await device->syncUnitNames();
        if (!self)
            co_return;
        // Typed but unapplied names are discarded here, as the fetched ones take their place.
        rebuildTexts(true);
        // One side is enough to count as a success: 3 encoders and 0 decoders give "Synced 3
        // encoder(s), 0 decoder(s)."
        if (result.enc + result.dec > 0)
            setStatus(QStringLiteral("Synced %1 encoder(s), %2 decoder(s).").arg(result.enc).arg(result.dec));
        else if (silentIfEmpty)
            setStatus(QStringLiteral("No commissioned units yet — Sync Controller first."));
        else
            setStatus(QStringLiteral("No units to query."));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setStatus(QStringLiteral("Sync failed: ") + errorText(error));
    }
    rebuildList();
    setBusy(false);
}

} // namespace kelzo::kv752
