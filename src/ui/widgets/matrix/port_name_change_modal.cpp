/*
 * Edits the port names of a matrix in a form that is rebuilt when the host window changes between
 * wide and narrow. Typed text goes through edited() into m_typed, which refills the fields after a
 * rebuild, and into m_working, a copy of the port map used for checking. save() writes the field
 * texts into the device's own map, while reset() writes numbered names there. Both share m_busy,
 * skip sending and storing for a demo device, and end by bumping the device's refresh, setting
 * m_result and accepting.
 */
#include "ui/widgets/matrix/port_name_change_modal.h"

#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/matrix/chip_model.h"
#include "core/matrix/name_rules.h"
#include "ui/app/theme.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// Key of m_typed, made of side and port: "inputs" and "3" give "inputs/3", so input 3 and output 3
// keep separate texts.
QString fieldId(const QString &kind, const QString &key)
{
    return kind + QLatin1Char('/') + key;
}

// True only when that side is a non-empty object. The order of the tests matters: the entry is
// looked up only once the map is known to be an object that contains it.
bool hasSide(const Json &ports, const char *kind)
{
    return ports.is_object() && ports.contains(kind) && ports[kind].is_object() && !ports[kind].empty();
}

} // namespace

PortNameChangeModal::PortNameChangeModal(DeviceData &store, DeviceObjectPtr device, QWidget *parent)
    : QDialog(parent), m_store(store), m_device(std::move(device)), m_working(m_device->ports), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("portNameChangeModal"));
    setModal(true);
    // The button row is added first and stays for the life of the dialog; rebuild() puts the form
    // above it.
    addResetSaveRow(this, m_layout, [this] { reset(); }, [this] { save(); });
    // Without a parent no filter is installed, so the layout chosen by the first rebuild() stays.
    if (parentWidget())
        parentWidget()->window()->installEventFilter(this);
    rebuild();
}

PortNameChangeModal::~PortNameChangeModal() = default;

// The window whose size decides the layout, or the dialog itself when it has no parent. The
// const_cast is there because this const method returns a pointer to a non-const widget.
QWidget *PortNameChangeModal::host() const
{
    return parentWidget() ? parentWidget()->window() : const_cast<PortNameChangeModal *>(this);
}

// Rebuilds only when a resize flips the result of landscapeCheck(), so an ordinary resize leaves
// the fields and the cursor alone. The event is then passed on, never swallowed here.
bool PortNameChangeModal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host() && event->type() == QEvent::Resize && landscapeCheck(host()) != m_wide)
        rebuild();
    return QDialog::eventFilter(watched, event);
}

void PortNameChangeModal::rebuild()
{
    m_wide = landscapeCheck(host());
    // The list holds raw pointers into m_content, so it is emptied before that widget and its
    // children are deleted.
    m_fields.clear();
    if (m_content)
        delete m_content;
    m_content = m_wide ? buildWide() : buildNarrow();
    // Index 0 keeps the form above the Reset and Save row, and the stretch of 1 gives it the spare
    // height.
    m_layout->insertWidget(0, m_content, 1);
}

// Makes the fields of one side and appends them to m_fields. The caller must have checked the side
// with hasSide(). Ports are taken to have the keys "1" up to the size of the side: with 8 entries,
// the fields are 1 to 8, and a number without an entry of its own gets a field with no stored
// name.
QWidget *PortNameChangeModal::buildFields(const QString &kind, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *rows = new QVBoxLayout(box);
    const Json &side = m_device->ports[kind.toStdString()];
    const QString label = kind == QLatin1String("inputs") ? QStringLiteral("Input ") : QStringLiteral("Output ");
    const QString errorStyle = QStringLiteral("color: %1; font-size: 12px;").arg(colorScheme().error.name());
    for (int n = 1; n <= int(side.size()); ++n) {
        const QString key = QString::number(n);
        const std::string k = key.toStdString();
        const QString stored = side.contains(k) && side[k].is_object() ? portText(side[k].value("name", Json())) : QString();
        // Text typed before a rebuild wins over the stored name. It is set before textChanged is
        // connected, so filling the form does not count as an edit.
        auto *edit = new QLineEdit(m_typed.value(fieldId(kind, key), stored), box);
        edit->setObjectName(QStringLiteral("%1Field%2").arg(kind, key));
        edit->setPlaceholderText(label + key);
        auto *caption = new QLabel(label + key, box);
        auto *message = new QLabel(box);
        message->setStyleSheet(errorStyle);
        message->hide();
        rows->addWidget(caption);
        rows->addWidget(edit);
        rows->addWidget(message);
        m_fields.append({kind, key, edit, message});
        connect(edit, &QLineEdit::textChanged, this, [this, kind, key](const QString &text) { edited(kind, key, text); });
    }
    rows->addStretch(1);
    return box;
}

QWidget *PortNameChangeModal::buildNarrow()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("narrowLayout"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    if (hasSide(m_device->ports, "outputs"))
        column->addWidget(buildFields(QStringLiteral("outputs"), form));
    if (hasSide(m_device->ports, "inputs"))
        column->addWidget(buildFields(QStringLiteral("inputs"), form));
    scroll->setWidget(form);
    // A host of 360 by 640 gives a minimum of 312 by 384. The lower limit of 200 applies to each
    // direction when the window is small.
    scroll->setMinimumSize(std::max(host()->width() - 48, 200), std::max(host()->height() * 60 / 100, 200));
    return scroll;
}

QWidget *PortNameChangeModal::buildWide()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("wideLayout"));
    box->setFixedSize(std::max(host()->width() - 48, 400), std::max(host()->height() * 60 / 100, 200));
    auto *columns = new QHBoxLayout(box);
    // Each side gets its own scroll area, so outputs and inputs scroll independently; a side
    // without ports is left out along with its heading.
    for (const QString &kind : {QStringLiteral("outputs"), QStringLiteral("inputs")}) {
        if (!hasSide(m_device->ports, kind == QLatin1String("inputs") ? "inputs" : "outputs"))
            continue;
        auto *heading = new QLabel(kind == QLatin1String("inputs") ? QStringLiteral("Inputs") : QStringLiteral("Outputs"), box);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setAlignment(Qt::AlignTop);
        columns->addWidget(heading);
        auto *scroll = new QScrollArea(box);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setWidget(buildFields(kind, scroll));
        columns->addWidget(scroll, 1);
    }
    return box;
}

// Records the new text in both copies and then checks all the fields, since a name is checked
// against the whole map. The device's own map is not touched here.
void PortNameChangeModal::edited(const QString &kind, const QString &key, const QString &text)
{
    m_typed.insert(fieldId(kind, key), text);
    const std::string k = kind.toStdString();
    if (m_working.is_object() && m_working.contains(k) && m_working[k].is_object())
        m_working[k][key.toStdString()]["name"] = text;
    checkAll();
}

// Updates the message under each field and returns whether all of them pass. Exceptions are logged
// and do not leave this method: if deniedInput() throws, the names are checked without that list,
// and a field whose own check throws shows no message and does not block saving.
bool PortNameChangeModal::checkAll()
{
    // The wide layout checks the names as typed, the narrow one the names last saved.
    const Json &names = m_wide ? m_working : m_device->ports;
    std::optional<QStringList> denied;
    try {
        denied = m_device->deniedInput();
    } catch (const std::exception &e) {
        editorLog(QStringLiteral("deniedInput: ") + errorText(e));
    }
    bool valid = true;
    for (const Field &f : std::as_const(m_fields)) {
        std::optional<QString> error;
        try {
            error = validation(f.edit->text(), names, denied);
        } catch (const std::exception &e) {
            editorLog(QStringLiteral("port name check: ") + errorText(e));
        }
        f.message->setText(error.value_or(QString()));
        f.message->setVisible(error.has_value());
        valid = valid && !error;
    }
    return valid;
}

// The pointer returned is good only until the next rebuild(), which deletes the fields.
QLineEdit *PortNameChangeModal::field(const QString &kind, const QString &key) const
{
    for (const Field &f : m_fields)
        if (f.kind == kind && f.key == key)
            return f.edit;
    return nullptr;
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// dialog is not on screen, and the message would then seem to be missing.
QString PortNameChangeModal::message(const QString &kind, const QString &key) const
{
    for (const Field &f : m_fields)
        if (f.kind == kind && f.key == key)
            return f.message->isHidden() ? QString() : f.message->text();
    return QString();
}

QCoro::Task<> PortNameChangeModal::save()
{
    if (m_busy || !checkAll())
        co_return;
    for (const Field &f : std::as_const(m_fields))
        m_device->ports[f.kind.toStdString()][f.key.toStdString()]["name"] = f.edit->text();
    // From here on the dialog may go away during a wait. The local device handle keeps the later
    // steps independent of m_device, and self tells whether members may still be used.
    QPointer<PortNameChangeModal> self(this);
    DeviceObjectPtr device = m_device;
    bool stored = true;
    if (!device->item.isDemo()) {
        sendPortNames(*device, this);
        // The encoded map has to be in the record before storeRecord() runs.
        device->item.portnamelist = jsonEncode(device->ports);
        m_busy = true;
        stored = co_await storeRecord(m_store, device);
        if (!self)
            co_return;
        m_busy = false;
    }
    const QString tag = device->item.tag.get();
    showNSnackbar(messageHost(this), (stored ? QStringLiteral("Change successful for ")
                                             : QStringLiteral("Change not stored for ")) + tag);
    device->bumpRefresh();
    m_result = device->ports;
    accept();
}

QCoro::Task<> PortNameChangeModal::reset()
{
    if (m_busy)
        co_return;
    QPointer<PortNameChangeModal> self(this);
    DeviceObjectPtr device = m_device;
    m_busy = true;
    const bool confirmed = co_await confirmReset(this, QStringLiteral("Continue to reset port names"));
    if (self)
        m_busy = false;
    if (!confirmed)
        co_return;
    // Gives ports 1 to count the prefix and their number, so two inputs become "Input1" and
    // "Input2". A port that the map lacks is logged and skipped, not created, and the other fields
    // of an entry are kept.
    const auto rename = [&device](const char *kind, int count, const QString &prefix) {
        if (!device->ports.contains(kind))
            return;
        Json &side = device->ports[kind];
        for (int n = 1; n <= count; ++n) {
            const std::string key = std::to_string(n);
            if (side.is_object() && side.contains(key) && side[key].is_object())
                side[key]["name"] = prefix + QString::number(n);
            else
                editorLog(QStringLiteral("reset port names: %1 has no port %2").arg(QLatin1String(kind)).arg(n));
        }
    };
    rename("inputs", device->inputCount(), QStringLiteral("Input"));
    rename("outputs", device->outputCount(), QStringLiteral("Output"));
    bool stored = true;
    if (device->item.isDemo() || !self) {
        device->item.portnamelist = jsonEncode(device->ports);
    } else {
        sendPortNames(*device, this);
        device->item.portnamelist = jsonEncode(device->ports);
        m_busy = true;
        stored = co_await storeRecord(m_store, device);
        if (!self)
            co_return;
        m_busy = false;
    }
    if (!self)
        co_return;
    const QString tag = device->item.tag.get();
    showNSnackbar(messageHost(this), (stored ? QStringLiteral("Port names reset for ")
                                             : QStringLiteral("Port names not stored for ")) + tag);
    device->bumpRefresh();
    m_result = device->ports;
    accept();
}

} // namespace kelzo
