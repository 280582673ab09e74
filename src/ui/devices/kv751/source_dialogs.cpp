/*
 * Builds three modal forms of the source editor and hands back what the user entered as plain
 * values. The two editing dialogs share one scaffold: a heading, a scrolling column of fields and
 * a button row, filled from an existing source or left blank for a new one. Accepting only closes
 * the dialog; the text is read from the live widgets when draft() is called. The dialog for scan
 * results keeps a set of picked channel ids as its single state, and each change to that set is
 * followed by a pass that brings the check boxes and the Add button in line with it.
 */
#include "ui/devices/kv751/source_dialogs.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace kelzo::kv751 {

// Measures the top-level window that holds the context, not the context itself. A window 400 wide
// gives 352, one 300 wide is raised to 280, and a null context counts as 800, which ends at the
// upper limit of 420.
int sourceDialogWidth(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    const int width = window ? window->width() : 800;
    return std::clamp(width - 48, 280, 420);
}

namespace {

// A scrolling column of fields inside the dialog's insets, the buttons under it.
QVBoxLayout *fieldColumn(QDialog *dialog, const QString &title, QVBoxLayout **outer)
{
    // The width comes from the parent because a dialog is its own window: asking the dialog would
    // measure the very widget being sized.
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(sourceDialogWidth(dialog->parentWidget()));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 24, 16, 24);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the viewport's width, so with the horizontal bar switched off the fields
    // stretch or shrink instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *host = new QWidget(scroll);
    auto *fields = new QVBoxLayout(host);
    fields->setContentsMargins(0, 8, 0, 8);
    fields->setSpacing(12);
    scroll->setWidget(host);
    // The stretch gives spare height to the scroll area. Buttons that a caller later adds to the
    // outer column stay below it and do not scroll away with the fields.
    column->addWidget(scroll, 1);
    *outer = column;
    return fields;
}

QLabel *helperLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::caption);
    return label;
}

QLineEdit *field(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TxSourceDialog::TxSourceDialog(const std::optional<Ip694Source> &editing, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("txSourceDialog"));
    QVBoxLayout *outer = nullptr;
    QVBoxLayout *fields = fieldColumn(this, editing ? QStringLiteral("Edit TX") : QStringLiteral("Add encoder (TX)"), &outer);
    // The layout was installed on the scrolled host, so its parent widget is that host; the fields
    // are created there and not on the dialog.
    QWidget *host = fields->parentWidget();
    m_label = field(QStringLiteral("labelField"), editing ? editing->label : QString(), host);
    fields->addWidget(labelledField(QStringLiteral("Label"), m_label, host));
    m_ip = field(QStringLiteral("ipField"), editing ? editing->encoderIp : QString(), host);
    m_ip->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fields->addWidget(labelledField(QStringLiteral("IP address"), m_ip, host));
    m_mac = field(QStringLiteral("macField"),
                  editing ? Ip694ChannelInput::formatChannelInput(editing->encoderChannel) : QString(), host);
    // Hex pairs with dashes as the user types, the caret kept at the end.
    connect(m_mac, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const auto [text, caret] = Ip694ChannelInput::formatEditUpdate(QString(), typed);
        if (text != typed) {
            m_mac->setText(text);
            m_mac->setCursorPosition(caret);
        }
    });
    fields->addWidget(labelledField(QStringLiteral("MAC / channel"), m_mac, host));
    fields->addWidget(helperLine(QStringLiteral("Ethernet MAC or full channel id"), host));
    fields->addStretch(1);
    const DialogButtons buttons = addDialogButtons(this, outer, QStringLiteral("Save"));
    m_save = buttons.accept;
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
}

// Label and address lose surrounding blanks; the MAC text is passed on just as the field shows it,
// still formatted and not turned back into a channel id.
TxDraft TxSourceDialog::draft() const
{
    return {m_label->text().trimmed(), m_ip->text().trimmed(), m_mac->text()};
}

StreamSourceDialog::StreamSourceDialog(const std::optional<Ip694Source> &editing, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("streamSourceDialog"));
    QVBoxLayout *outer = nullptr;
    QVBoxLayout *fields =
        fieldColumn(this, editing ? QStringLiteral("Edit stream") : QStringLiteral("Add RTSP stream"), &outer);
    QWidget *host = fields->parentWidget();
    m_label = field(QStringLiteral("labelField"), editing ? editing->label : QString(), host);
    fields->addWidget(labelledField(QStringLiteral("Label"), m_label, host));
    // One stored URL feeds two fields: the part without the password goes in plain view, the
    // password into the masked field. draft() joins them again, so a change to one side of this
    // split needs the same change on the other.
    const QString url = editing ? editing->rtspUrl : QString();
    m_url = field(QStringLiteral("urlField"), Ip694Source::withoutPassword(url), host);
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    fields->addWidget(labelledField(QStringLiteral("RTSP URL"), m_url, host));
    fields->addWidget(helperLine(QStringLiteral("e.g. rtsp://192.168.1.10:554/stream"), host));
    m_password = field(QStringLiteral("passwordField"), Ip694Source::credentialsFromRtsp(url).second, host);
    m_password->setEchoMode(QLineEdit::Password);
    fields->addWidget(labelledField(QStringLiteral("Password"), m_password, host));
    fields->addWidget(helperLine(QStringLiteral("Used when the URL names a user"), host));
    fields->addStretch(1);
    const DialogButtons buttons = addDialogButtons(this, outer, QStringLiteral("Save"));
    m_save = buttons.accept;
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
}

StreamDraft StreamSourceDialog::draft() const
{
    // With "one" as the password inside the typed URL and "two" in the masked field, the URL is
    // returned untouched and "two" is ignored. With none in the URL, "two" is handed to
    // withPassword().
    const QString url = m_url->text().trimmed();
    // A password typed into the URL itself wins over the masked field.
    const bool typedInUrl = !Ip694Source::credentialsFromRtsp(url).second.isEmpty();
    return {m_label->text().trimmed(), typedInUrl ? url : Ip694Source::withPassword(url, m_password->text())};
}

// The list is moved into the member first, so the body must read m_found and not the emptied
// parameter. Every encoder starts out picked.
FindTxDialog::FindTxDialog(QList<Ip694FoundEncoder> found, QWidget *parent) : QDialog(parent), m_found(std::move(found))
{
    setObjectName(QStringLiteral("findTxDialog"));
    const QString title = QStringLiteral("Found %1").arg(m_found.size());
    setWindowTitle(title);
    for (const Ip694FoundEncoder &encoder : m_found)
        m_picked.insert(encoder.channelId);
    const QWidget *window = parent ? parent->window() : nullptr;
    const int windowWidth = window ? window->width() : 800;
    const int windowHeight = window ? window->height() : 600;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 16);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);

    auto *content = new QWidget(this);
    // The fixed size is set before the rows are built because their text is cut to a width derived
    // from it. A window 500 high gives a height of 275; one 600 high would give 330 and is held to
    // 320.
    content->setFixedSize(std::clamp(windowWidth - 48, 280, 420), std::clamp(int(windowHeight * 0.55), 180, 320));
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    auto *toolRow = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("Select all"), content);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    setButtonKind(m_selectAll, ButtonKind::link);
    m_clear = new QPushButton(QStringLiteral("Clear"), content);
    m_clear->setObjectName(QStringLiteral("clearPicked"));
    setButtonKind(m_clear, ButtonKind::link);
    toolRow->addWidget(m_selectAll);
    toolRow->addWidget(m_clear);
    toolRow->addStretch(1);
    inner->addLayout(toolRow);
    auto *rule = new QFrame(content);
    setDivider(rule);
    inner->addWidget(rule);
    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    const int textWidth = content->width() - 48;
    for (const Ip694FoundEncoder &encoder : m_found) {
        auto *row = new QWidget(list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto *box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("found_") + encoder.channelId);
        // Checked before toggled is connected: the handler ends in sync(), which uses the Add
        // button, and that does not exist yet at this point.
        box->setChecked(true);
        line->addWidget(box, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = new QLabel(row);
        title->setText(title->fontMetrics().elidedText(encoder.label(), Qt::ElideRight, textWidth));
        setTextRole(title, TextRole::strong);
        auto *second = new QLabel(row);
        setTextRole(second, TextRole::secondary);
        second->setText(second->fontMetrics().elidedText(encoder.address + QStringLiteral(" · ") + encoder.channelId,
                                                         Qt::ElideRight, textWidth));
        texts->addWidget(title);
        texts->addWidget(second);
        line->addLayout(texts, 1);
        rows->addWidget(row);
        const QString id = encoder.channelId;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                m_picked.insert(id);
            else
                m_picked.remove(id);
            sync();
        });
        // Rows are appended in the order of m_found, one for each encoder; sync() relies on equal
        // indexes in both lists.
        m_rows << box;
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    inner->addWidget(scroll, 1);
    column->addWidget(content);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Add"));
    m_add = buttons.accept;
    m_add->setObjectName(QStringLiteral("addPicked"));
    setAccent(m_add);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_picked.clear();
        for (const Ip694FoundEncoder &encoder : m_found)
            m_picked.insert(encoder.channelId);
        sync();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_picked.clear();
        sync();
    });
    // Must run after the Add button is created; it gives the button its first count and disables
    // it when the scan found nothing.
    sync();
}

// Carries the picked set over to the widgets, never the other way. With three encoders found and
// one unticked the button reads "Add 2". Encoders with the same channel id share one entry, so
// their boxes change together and count once.
void FindTxDialog::sync()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Without the blocker setChecked() would emit toggled, whose handler edits m_picked and
        // calls sync() again from inside this loop.
        const QSignalBlocker quiet(m_rows[i]);
        m_rows[i]->setChecked(m_picked.contains(m_found[i].channelId));
    }
    m_add->setText(QStringLiteral("Add %1").arg(m_picked.size()));
    m_add->setEnabled(!m_picked.isEmpty());
}

} // namespace kelzo::kv751
