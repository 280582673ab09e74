/*
 * Lets the user send single settings to a decoder: output profile, label, identification overlay
 * and name. UnitSheet supplies the title, the status line, the busy flag and an empty content
 * area; the sheets derived from it fill that area and write refreshControls(), which setBusy()
 * calls. A click runs the sheet's send(), which goes through runSend() to the device, then writes
 * the answer to the status line and clears the busy flag. The name dialog works differently: it
 * closes first, and the name is sent afterwards.
 */
#include "ui/devices/kv751/unit_sheets.h"

#include "core/devices/kv751/scene_persistence.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/question_frame.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::kv751 {

namespace {

// Counted in QString units, both by the field's limit and by the counter below it.
constexpr int kMaxNameLength = 16;

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::section);
    return label;
}

// Fills the container with a grid of checkable chips, one a value, and notes
// each in `chips`; a click hands its value to `choose`.
template <typename Value, typename Values, typename Label, typename Name, typename Choose>
void addChoiceChips(QWidget *container, const Values &values, int columns, QList<QPair<Value, QPushButton *>> &chips,
                    QObject *receiver, Label label, Name name, Choose choose)
{
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    for (Value value : values) {
        auto *chip = new SelectableChip(label(value), container);
        chip->setCheckable(true);
        // Taken before the chip is added, so it is the chip's own index: with three columns the
        // fifth chip has n = 4 and lands in row 1, column 1.
        const int n = grid->count();
        grid->addWidget(chip, n / columns, n % columns);
        chip->setObjectName(name(value));
        // The value and the callback are copied into the connection, since the parameters end with
        // this call. The receiver ends the connection when it is destroyed.
        QObject::connect(chip, &QPushButton::clicked, receiver, [choose, value] { choose(value); });
        chips << qMakePair(value, static_cast<QPushButton *>(chip));
    }
}

// Null when no chip was made for the value.
template <typename Value>
QPushButton *chipOf(const QList<QPair<Value, QPushButton *>> &chips, Value value)
{
    for (const auto &entry : chips)
        if (entry.first == value)
            return entry.second;
    return nullptr;
}

// Checks the chosen chip only; all follow the sheet's busy state.
template <typename Value>
void markChips(const QList<QPair<Value, QPushButton *>> &chips, Value chosen, bool busy)
{
    // setChecked() does not emit clicked(), so marking a chip does not run its choice again.
    // Running this after a click also puts back the mark on a chosen chip that the click itself
    // switched off. A chosen value without a chip leaves them all unchecked.
    for (const auto &entry : chips) {
        entry.second->setChecked(entry.first == chosen);
        entry.second->setEnabled(!busy);
    }
}

// The sheet's prominent button below its choices; a click starts `send`.
template <typename Send>
QPushButton *addApplyButton(const QString &text, QVBoxLayout *column, QWidget *sheet, Send send)
{
    // The column must already sit on a widget, which becomes the button's parent.
    auto *button = new QPushButton(text, column->parentWidget());
    button->setObjectName(QStringLiteral("applyButton"));
    setButtonKind(button, ButtonKind::prominent);
    QObject::connect(button, &QPushButton::clicked, sheet,
                     [sheet, send] { detachShown(sheet, send(), QStringLiteral("Send")); });
    column->addWidget(button);
    return button;
}

} // namespace

// Shows the question and waits; true comes from the confirm button, while Cancel or closing the
// dialog gives false. `destructive` changes how the two buttons are set up, not what they answer.
QCoro::Task<bool> confirmUnitAction(QWidget *context, QString objectName, QString title, QString text,
                                    QString confirmLabel, bool destructive)
{
    const QuestionFrame frame = questionFrame(context, objectName, title, text);
    QDialog *dialog = frame.dialog;
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *confirm = buttons->addButton(confirmLabel, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("okButton"));
    if (destructive)
        makeSafeChoiceDefault(cancel, confirm);
    else
        markCancelButton(cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    frame.column->addWidget(buttons);
    const int answer = co_await execAsync(dialog);
    co_return answer == QDialog::Accepted;
}

// Builds the frame the sheets share. It does not call refreshControls(), because the controls that
// method works on are made later, in the derived constructors.
UnitSheet::UnitSheet(std::shared_ptr<Device> device, const QString &title, const QString &explanation, QWidget *parent)
    : QDialog(parent), m_device(std::move(device))
{
    setWindowTitle(title);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    auto *head = new QLabel(title, this);
    setTextRole(head, TextRole::titleMedium);
    column->addWidget(head);
    if (!explanation.isEmpty()) {
        auto *text = new QLabel(explanation, this);
        text->setObjectName(QStringLiteral("explanation"));
        text->setWordWrap(true);
        setTextRole(text, TextRole::secondary);
        column->addWidget(text);
    }
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setWordWrap(true);
    setTextRole(m_status, TextRole::note);
    m_status->hide();
    column->addWidget(m_status);
    m_content = new QWidget(this);
    // The derived sheets cast this layout to QVBoxLayout without a check, so its type must stay
    // the same.
    new QVBoxLayout(m_content);
    m_content->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 1);
    setMinimumWidth(360);
}

// isHidden() looks at the label's own state. isVisible() would also be false while the sheet is
// not on screen and would lose the text.
QString UnitSheet::status() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

// The flag changes first, because refreshControls() reads it through busy().
void UnitSheet::setBusy(bool busy)
{
    m_busy = busy;
    refreshControls();
}

// An empty text hides the line, so that it leaves no gap above the content.
void UnitSheet::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

// Marks the sheet busy and waits for the command. On success the flag stays set: the caller writes
// the result first and then calls setBusy(false). An empty answer means the sheet was destroyed or
// closed in the meantime, and the caller must return without touching it. `start` is taken by
// value, so what it captured lives as long as the wait.
QCoro::Task<std::optional<Ip694OpsResult>> UnitSheet::runSend(QString busyText,
                                                              std::function<QCoro::Task<Ip694OpsResult>()> start)
{
    QPointer<UnitSheet> self(this);
    setBusy(true);
    setStatus(busyText);
    Ip694OpsResult result;
    try {
        QCoro::Task<Ip694OpsResult> sending = start();
        result = co_await std::move(sending);
    } catch (...) {
        // After a failure the controls are freed again if the sheet still exists; the exception
        // itself goes on to whoever awaits the send.
        if (self)
            self->setBusy(false);
        throw;
    }
    // The pointer is tested first, since asking a destroyed sheet for its visibility would be an
    // invalid access.
    if (!self || !self->isVisible())
        co_return std::nullopt;
    co_return result;
}

// The parameter has been moved into the base class by the time the selection is set, so the device
// is read from m_device.
DisplayOutputSheet::DisplayOutputSheet(std::shared_ptr<Device> device, QWidget *parent)
    : UnitSheet(std::move(device), QStringLiteral("Display output"), QString(), parent),
      m_selected(Ip694ScenePersistence::canvasOf(m_device->item))
{
    setObjectName(QStringLiteral("displayOutputSheet"));
    auto *column = static_cast<QVBoxLayout *>(content()->layout());
    auto *row = new QWidget(content());
    auto *rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    rowColumn->addWidget(new QLabel(QStringLiteral("App profile"), row));
    m_appProfile = new QLabel(row);
    m_appProfile->setObjectName(QStringLiteral("appProfile"));
    setTextRole(m_appProfile, TextRole::secondary);
    rowColumn->addWidget(m_appProfile);
    column->addWidget(row);
    column->addWidget(heading(QStringLiteral("Profile"), content()));

    auto *scroll = new QScrollArea(content());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(220);
    auto *chips = new QWidget(scroll);
    setTransparent(scroll);
    // A click on a profile only selects it; nothing is sent until the apply button is used.
    addChoiceChips(
        chips, Ip694CanvasX::profilePickerOrder(), 3, m_chips, this,
        [](Ip694Canvas canvas) { return Ip694CanvasX::info(canvas).label; },
        [](Ip694Canvas canvas) { return QStringLiteral("profile_") + Ip694CanvasX::info(canvas).label; },
        [this](Ip694Canvas canvas) {
            m_selected = canvas;
            refreshControls();
        });
    scroll->setWidget(chips);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the chips are in place, as their size hint depends on them: a hint of 100
    // gives a minimum height of 104, one of 300 the limit of 220, beyond which the area scrolls.
    scroll->setMinimumHeight(std::min(220, chips->sizeHint().height() + 4));
    column->addWidget(scroll);

    m_apply = addApplyButton(QStringLiteral("Apply to decoder"), column, this, [this] { return send(); });
    // Comes last because it uses the profile label, the chips and the apply button, which must all
    // exist.
    refreshControls();
}

QPushButton *DisplayOutputSheet::chip(Ip694Canvas canvas) const
{
    return chipOf(m_chips, canvas);
}

// The label shows the profile stored with the device, the chips the one selected here; the two
// differ between a choice and its sending.
void DisplayOutputSheet::refreshControls()
{
    m_appProfile->setText(Ip694CanvasX::info(Ip694ScenePersistence::canvasOf(m_device->item)).label);
    markChips(m_chips, m_selected, busy());
    m_apply->setEnabled(!busy());
}

// Asks first, then sends. The sheet can go away during either wait, so its state is checked after
// both.
QCoro::Task<> DisplayOutputSheet::send()
{
    if (busy())
        co_return;
    QPointer<DisplayOutputSheet> self(this);
    // Copied before the question, so that the profile named there is the one sent, whatever
    // happens to the selection while the dialog is open.
    const Ip694Canvas chosen = m_selected;
    QCoro::Task<bool> asking = confirmUnitAction(
        this, QStringLiteral("displayOutputConfirm"), QStringLiteral("Change display output?"),
        QStringLiteral("Sets HDMI timing on this decoder to %1.").arg(Ip694CanvasX::info(chosen).label),
        QStringLiteral("Apply to decoder"));
    const bool yes = co_await std::move(asking);
    if (!yes || !self || !isVisible())
        co_return;
    // The coroutine holds its own share of the device, which stays alive even if the sheet is
    // destroyed during the send.
    std::shared_ptr<Device> device = m_device;
    QCoro::Task<std::optional<Ip694OpsResult>> running =
        runSend(QStringLiteral("Sending SetRes…"), [device, chosen] { return device->controller().setCanvas(chosen); });
    const std::optional<Ip694OpsResult> result = co_await std::move(running);
    if (!result)
        co_return;
    // Read back from the device instead of kept from the choice, so that the chips show what is
    // stored there now.
    m_selected = Ip694ScenePersistence::canvasOf(device->item);
    setStatus(result->message);
    device->announce(DeviceChange::status);
    // Last on purpose: the refresh it triggers shows the new selection and the stored profile
    // together with the enabled controls.
    setBusy(false);
}

InfoOsdSheet::InfoOsdSheet(std::shared_ptr<Device> device, QWidget *parent)
    : UnitSheet(std::move(device), QStringLiteral("On-screen label"),
                QStringLiteral("Choose where the decoder shows its name and IP. This label stays on — you can only "
                               "move or recolor it."),
                parent)
{
    setObjectName(QStringLiteral("infoOsdSheet"));
    auto *column = static_cast<QVBoxLayout *>(content()->layout());
    column->addWidget(heading(QStringLiteral("Corner"), content()));
    auto *corners = new QWidget(content());
    // The chips follow this order, and four columns put them in a single row.
    const QList<Ip694OsdCorner> cornerOrder{Ip694OsdCorner::lt, Ip694OsdCorner::rt, Ip694OsdCorner::lb,
                                            Ip694OsdCorner::rb};
    addChoiceChips(
        corners, cornerOrder, 4, m_corners, this,
        [](Ip694OsdCorner corner) { return Ip694OsdX::corner(corner).label; },
        [](Ip694OsdCorner corner) { return QStringLiteral("corner_") + Ip694OsdX::corner(corner).shortLabel; },
        [this](Ip694OsdCorner corner) {
            m_corner = corner;
            refreshControls();
        });
    column->addWidget(corners);
    column->addWidget(heading(QStringLiteral("Text color"), content()));
    auto *colors = new QWidget(content());
    const QList<Ip694OsdColor> colorOrder{Ip694OsdColor::black, Ip694OsdColor::white};
    addChoiceChips(
        colors, colorOrder, 4, m_colors, this, [](Ip694OsdColor color) { return Ip694OsdX::colorLabel(color); },
        [](Ip694OsdColor color) { return QStringLiteral("color_") + Ip694OsdX::colorLabel(color); },
        [this](Ip694OsdColor color) {
            m_color = color;
            refreshControls();
        });
    column->addWidget(colors);
    m_apply = addApplyButton(QStringLiteral("Apply label"), column, this, [this] { return send(); });
    refreshControls();
}

QPushButton *InfoOsdSheet::cornerChip(Ip694OsdCorner corner) const
{
    return chipOf(m_corners, corner);
}

QPushButton *InfoOsdSheet::colorChip(Ip694OsdColor color) const
{
    return chipOf(m_colors, color);
}

// The color and the corner are independent choices, so each set of chips is marked against its own
// value.
void InfoOsdSheet::refreshControls()
{
    markChips(m_corners, m_corner, busy());
    markChips(m_colors, m_color, busy());
    m_apply->setEnabled(!busy());
}

QCoro::Task<> InfoOsdSheet::send()
{
    if (busy())
        co_return;
    std::shared_ptr<Device> device = m_device;
    // The color and corner are copied as the send starts; what goes out no longer depends on the
    // sheet.
    QCoro::Task<std::optional<Ip694OpsResult>> running =
        runSend(QStringLiteral("Updating label…"),
                [device, color = m_color, corner = m_corner] { return device->setOsdInfo(color, corner); });
    const std::optional<Ip694OpsResult> result = co_await std::move(running);
    // Without a result the sheet is closed or gone, so neither the status nor the busy flag is
    // touched.
    if (!result)
        co_return;
    setStatus(result->message);
    setBusy(false);
}

IdOsdSheet::IdOsdSheet(std::shared_ptr<Device> device, QWidget *parent)
    : UnitSheet(std::move(device), QStringLiteral("Identification overlay"),
                QStringLiteral("Puts a full-screen ID pattern on the display so you can tell which decoder you are "
                               "looking at. Turn it off when finished."),
                parent)
{
    setObjectName(QStringLiteral("idOsdSheet"));
    auto *column = static_cast<QVBoxLayout *>(content()->layout());
    m_show = new QPushButton(QStringLiteral("Show identification"), content());
    m_show->setObjectName(QStringLiteral("showButton"));
    setButtonKind(m_show, ButtonKind::prominent);
    m_hide = new QPushButton(QStringLiteral("Hide identification"), content());
    m_hide->setObjectName(QStringLiteral("hideButton"));
    connect(m_show, &QPushButton::clicked, this, [this] { detachShown(this, send(true), QStringLiteral("Show identification")); });
    connect(m_hide, &QPushButton::clicked, this, [this] { detachShown(this, send(false), QStringLiteral("Hide identification")); });
    column->addWidget(m_show);
    column->addWidget(m_hide);
    refreshControls();
}

// Nothing here asks whether the overlay is on, so both buttons are offered whenever no send is
// running. An overlay that was already on when the sheet opened can thus be switched off too.
void IdOsdSheet::refreshControls()
{
    m_show->setEnabled(!busy());
    m_hide->setEnabled(!busy());
}

// Both buttons end here and share the busy flag, so a second click has no effect until the first
// command has been answered.
QCoro::Task<> IdOsdSheet::send(bool on)
{
    if (busy())
        co_return;
    std::shared_ptr<Device> device = m_device;
    QCoro::Task<std::optional<Ip694OpsResult>> running =
        runSend(on ? QStringLiteral("Turning on…") : QStringLiteral("Turning off…"),
                [device, on] { return device->setIdOsd(on); });
    const std::optional<Ip694OpsResult> result = co_await std::move(running);
    if (!result)
        co_return;
    setStatus(result->message);
    setBusy(false);
}

// The field starts empty and the present name is not filled in. The dialog only collects the text;
// showIp694DecoderNameDialog() sends it.
DecoderNameDialog::DecoderNameDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("decoderNameDialog"));
    setWindowTitle(QStringLiteral("Decoder name"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto *head = new QLabel(QStringLiteral("Decoder name"), this);
    setTextRole(head, TextRole::titleMedium);
    column->addWidget(head);
    auto *text = new QLabel(QStringLiteral("Shown on the display as the decoder’s name (up to 16 characters)."), this);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *caption = new QLabel(QStringLiteral("Name"), this);
    setTextRole(caption, TextRole::fieldCaption);
    column->addWidget(caption);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setMaxLength(kMaxNameLength);
    column->addWidget(m_field);
    m_counter = new QLabel(QStringLiteral("0/%1").arg(kMaxNameLength), this);
    m_counter->setObjectName(QStringLiteral("nameCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    setTextRole(m_counter, TextRole::caption);
    column->addWidget(m_counter);
    // "Lobby" shows as 5/16. The field stops at its maximum length, so typed text cannot take the
    // count past 16.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kMaxNameLength)); });
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    m_save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("okButton"));
    // Makes Enter in the name field save.
    m_save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    m_field->setFocus();
}

namespace {

QCoro::Task<> showSheet(QDialog *sheet)
{
    // At least 520 wide, whatever the content asks for: a hint of 480 opens at 520, one of 600 at
    // 600.
    sheet->resize(qMax(sheet->sizeHint().width(), 520), sheet->sizeHint().height());
    // The answer does not matter, because the sheets send their commands while they are open.
    const int answer = co_await execAsync(sheet);
    Q_UNUSED(answer);
}

// The context is needed only to find the window, before the first wait, so it may disappear while
// the sheet is open.
template <typename Sheet>
QCoro::Task<> showSheetOf(QWidget *context, std::shared_ptr<Device> device)
{
    QCoro::Task<> showing = showSheet(new Sheet(std::move(device), context ? context->window() : nullptr));
    co_await std::move(showing);
}

} // namespace

// Not a coroutine itself: it passes on the task of showSheetOf(), which has taken over the device.
QCoro::Task<> showIp694DisplayOutputSheet(QWidget *context, std::shared_ptr<Device> device)
{
    return showSheetOf<DisplayOutputSheet>(context, std::move(device));
}

QCoro::Task<> showIp694InfoOsdSheet(QWidget *context, std::shared_ptr<Device> device)
{
    return showSheetOf<InfoOsdSheet>(context, std::move(device));
}

QCoro::Task<> showIp694IdOsdSheet(QWidget *context, std::shared_ptr<Device> device)
{
    return showSheetOf<IdOsdSheet>(context, std::move(device));
}

// The name is sent after the dialog has closed, so the answer appears on the page that opened it
// and not in a status line. A null context also leaves the page pointer null, and then nothing is
// sent even after Save.
QCoro::Task<> showIp694DecoderNameDialog(QWidget *context, std::shared_ptr<Device> device)
{
    QPointer<QWidget> page(context);
    auto *dialog = new DecoderNameDialog(context ? context->window() : nullptr);
    QPointer<DecoderNameDialog> guard(dialog);
    // Stores the text at the moment of acceptance, to be read once the wait is over.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog] { dialog->setProperty("typed", dialog->field()->text()); });
    const int answer = co_await execAsync(dialog);
    if (answer != QDialog::Accepted || !guard || !page)
        co_return;
    const QString typed = guard->property("typed").toString();
    QCoro::Task<Ip694OpsResult> naming = device->setDeviceName(typed);
    const Ip694OpsResult result = co_await std::move(naming);
    // The page may have gone or been hidden while the name was sent; the command has run all the
    // same, and just its message is dropped.
    if (page && page->isVisible() && !result.message.isEmpty())
        showNSnackbar(page, result.message);
}

} // namespace kelzo::kv751
