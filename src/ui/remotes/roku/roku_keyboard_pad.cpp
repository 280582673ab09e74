/*
 * Builds the on-screen keys and the paste field, and turns clicks and typed characters into sends
 * on the remote controller. Each send is a small coroutine handed to one runner, which checks that
 * the controller still exists and passes failures to the error handler. The sends are detached, so
 * the pad, the dialog or the controller may be gone when one finishes; guarded pointers are
 * checked again after each wait. The dialog feeds the computer's keys into the same two send
 * methods that the keys on screen use.
 */
#include "ui/remotes/roku/roku_keyboard_pad.h"

#include "core/common/detach.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "ui/base/theme.h"
#include "ui/remotes/roku/roku_pad_parts.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::roku {

namespace {

using Send = std::function<QCoro::Task<int>(RokuRemoteController &)>;

// Runs one send; a failure goes to the handler while the pad is shown.
// Gives the count sent, or nothing when it failed.
QCoro::Task<std::optional<int>> run(QPointer<RokuKeyboardPad> pad, QPointer<RokuRemoteController> controller, Send send,
                                    RokuErrorHandler onError)
{
    // A controller that is already gone counts as a failed send: it is reported as a state error
    // and no request is made.
    if (!controller) {
        if (pad && onError)
            onError(RemoteError(RemoteErrorKind::state, QStringLiteral("Roku remote disposed")));
        co_return std::nullopt;
    }
    try {
        // The send is a coroutine lambda that reads its captures from the lambda object itself.
        // Holding it by value in this frame keeps those captures alive until the wait below ends;
        // a reference to a caller's temporary would not.
        QCoro::Task<int> running = send(*controller);
        const int sent = co_await std::move(running);
        co_return sent;
    } catch (const std::exception &error) {
        // The pad may have been deleted during the wait, and the error is then dropped.
        if (pad && onError)
            onError(error);
    }
    co_return std::nullopt;
}

QCoro::Task<> sendPastedText(QPointer<RokuKeyboardPad> pad, QPointer<RokuRemoteController> controller, QString text,
                             RokuErrorHandler onError)
{
    const Send send = [text](RokuRemoteController &c) -> QCoro::Task<int> {
        const int sent = co_await c.sendText(text);
        co_return sent;
    };
    const std::optional<int> sent = co_await run(pad, controller, send, onError);
    // A failed send has already been reported by the runner, so it ends here with the text still
    // in the field. A pad that was closed or hidden in the meantime gets neither a cleared field
    // nor a message.
    if (!sent || !pad || !pad->isVisible())
        co_return;
    if (*sent > 0) {
        pad->field()->clear();
        // Counted from the copy of the text, as the field is empty by now. Control characters are
        // left out, so a long text with many line breaks may still be within the limit and show no
        // message.
        const int count = RokuKeyboardPad::printableCount(text);
        if (count > RokuEcpClient::kMaxTextCharacters)
            showNSnackbar(pad, QStringLiteral("Sent first %1 of %2 characters.")
                                   .arg(RokuEcpClient::kMaxTextCharacters)
                                   .arg(count));
        co_return;
    }
    showNSnackbar(pad, RokuKeyboardPad::nothingToSendText());
}

} // namespace

RokuKeyCap::RokuKeyCap(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    // With the width ignored, the shares given to the row's layout alone decide how wide a key is,
    // so a long label such as Backspace does not widen its key.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void RokuKeyCap::setHighlighted(bool highlighted, const QColor &color)
{
    m_highlighted = highlighted;
    m_color = color;
    update();
}

void RokuKeyCap::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 pixels left free on each side make the 40 high key out of a widget of 44, and put a
    // gap of 4 between neighbours although the rows have no spacing.
    const QRectF key = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor fill = m_highlighted ? (m_color.isValid() ? m_color : scheme.primary) : rokuKeyFill(false);
    if (isDown())
        fill = m_highlighted ? fill.darker(120) : rokuKeyFill(true);
    // The fill alone marks the key, so no outline is drawn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(key, 8, 8);
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(TextSizes::bodyMedium);
    // Scaled down until the label fits the key.
    const qreal room = key.width() - 6;
    const int advance = QFontMetrics(font).horizontalAdvance(text());
    // A label twice as wide as the room gets half the pixel size, but never less than 8. Without
    // any room the size stays as it is, since scaling by zero or less has no meaning.
    if (advance > room && room > 0)
        font.setPixelSize(std::max(8, int(TextSizes::bodyMedium * room / advance)));
    painter.setFont(font);
    painter.setPen(m_highlighted ? scheme.onPrimary : scheme.onSurface);
    painter.drawText(key, Qt::AlignCenter, text());
}

QString RokuKeyboardPad::hintText()
{
    return QStringLiteral("Use while the Roku on-screen keyboard is open. Each key sends one ECP character.");
}

QString RokuKeyboardPad::nothingToSendText()
{
    return QStringLiteral("Nothing to send after removing control characters.");
}

int RokuKeyboardPad::printableCount(const QString &text)
{
    int count = 0;
    // Going through UCS-4 counts a character outside the basic plane once, though it takes two
    // QChars: the letter a, an emoji and a line break give 2.
    for (const char32_t codePoint : text.toUcs4())
        if (codePoint >= 32)
            ++count;
    return count;
}

// Lays out the hint, the field with its button, four character rows, the shift row and the action
// row. Each key's object name is set here, and key() depends on it.
RokuKeyboardPad::RokuKeyboardPad(QPointer<RokuRemoteController> controller, bool enabled, QColor accentColor,
                                 RokuErrorHandler onError, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_accent(std::move(accentColor)), m_onError(std::move(onError))
{
    setObjectName(QStringLiteral("rokuKeyboardPad"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *hint = new QLabel(hintText(), this);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::small);
    setTextColor(hint, secondaryTextColor());
    column->addWidget(hint);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("rokuPasteField"));
    m_field->setPlaceholderText(QStringLiteral("Type or paste, then Send"));
    m_field->setAccessibleName(QStringLiteral("Paste & send"));
    m_field->setToolTip(QStringLiteral("Paste & send"));
    connect(m_field, &QLineEdit::returnPressed, this, &RokuKeyboardPad::sendPasted);
    fieldRow->addWidget(m_field, 1);
    m_send = new QPushButton(QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("rokuPasteSend"));
    // A push button in a dialog is otherwise pressed by Return. The field's own returnPressed
    // already sends, so the text would go out twice.
    m_send->setAutoDefault(false);
    setAccent(m_send);
    connect(m_send, &QPushButton::clicked, this, &RokuKeyboardPad::sendPasted);
    fieldRow->addWidget(m_send);
    auto *fieldCaption = new QLabel(QStringLiteral("Paste & send"), this);
    setTextRole(fieldCaption, TextRole::fieldCaption);
    column->addWidget(fieldCaption);
    column->addLayout(fieldRow);

    auto *keys = new QVBoxLayout;
    keys->setSpacing(0);
    // Adds one row; the number beside each key is its share of the width. The shift row has 2 + 3
    // + 4 x 1 = 9 shares, so Space takes a third of it.
    const auto addRow = [&](const QList<QPair<RokuKeyCap *, int>> &row, int spaceBelow) {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        for (const auto &[cap, shares] : row)
            line->addWidget(cap, shares);
        keys->addLayout(line);
        if (spaceBelow > 0)
            keys->addSpacing(spaceBelow);
    };
    const auto character = [this](const QString &c) {
        auto *cap = new RokuKeyCap(c, this);
        cap->setObjectName(QStringLiteral("rokuKey_") + c);
        m_letterKeys.append({c, cap});
        // The case is worked out at the click, not when the key is made, so one connection serves
        // both shift states.
        connect(cap, &QAbstractButton::clicked, this, [this, c] { sendLiteral(sendChar(c)); });
        return cap;
    };
    for (const QString &row : {QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                               QStringLiteral("zxcvbnm")}) {
        QList<QPair<RokuKeyCap *, int>> caps;
        for (const QChar c : row)
            caps.append({character(QString(c)), 1});
        addRow(caps, 4);
    }

    m_shiftKey = new RokuKeyCap(QStringLiteral("Shift"), this);
    m_shiftKey->setObjectName(QStringLiteral("rokuKey_shift"));
    // Shift is a lock: it stays on after a character is sent, until it is pressed again.
    connect(m_shiftKey, &QAbstractButton::clicked, this, [this] { setShift(!m_shift); });
    auto *space = new RokuKeyCap(QStringLiteral("Space"), this);
    space->setObjectName(QStringLiteral("rokuKey_space"));
    connect(space, &QAbstractButton::clicked, this, [this] { sendLiteral(QStringLiteral(" ")); });
    QList<QPair<RokuKeyCap *, int>> symbols{{m_shiftKey, 2}, {space, 3}};
    for (const QString &symbol : {QStringLiteral("@"), QStringLiteral("."), QStringLiteral("-"), QStringLiteral("_")}) {
        auto *cap = new RokuKeyCap(symbol, this);
        cap->setObjectName(QStringLiteral("rokuKey_") + symbol);
        connect(cap, &QAbstractButton::clicked, this, [this, symbol] { sendLiteral(symbol); });
        symbols.append({cap, 1});
    }
    addRow(symbols, 4);

    QList<QPair<RokuKeyCap *, int>> actions;
    for (const QString &name : {QStringLiteral("Backspace"), QStringLiteral("Enter"), QStringLiteral("Search")}) {
        auto *cap = new RokuKeyCap(name, this);
        cap->setObjectName(QStringLiteral("rokuKey_") + name);
        if (name == QLatin1String("Enter"))
            cap->setHighlighted(true, m_accent);
        connect(cap, &QAbstractButton::clicked, this, [this, name] { sendName(name); });
        actions.append({cap, 1});
    }
    addRow(actions, 0);
    column->addLayout(keys);
    setEnabled(enabled);
}

RokuKeyCap *RokuKeyboardPad::key(const QString &name) const
{
    // Looks the key up by object name, not by label, so "q" is still found while shift makes it
    // show Q. A name no key has gives null.
    return findChild<RokuKeyCap *>(QStringLiteral("rokuKey_") + name);
}

QString RokuKeyboardPad::displayChar(const QString &character) const
{
    return m_shift ? character.toUpper() : character;
}

// The keys are created with lower-case characters, so what is sent matches the label in both shift
// states. Digits are the same either way.
QString RokuKeyboardPad::sendChar(const QString &character) const
{
    return m_shift ? character.toUpper() : character.toLower();
}

// The one place where the shift state changes, so that the flag, the shift key's look and the
// labels stay in step.
void RokuKeyboardPad::setShift(bool on)
{
    m_shift = on;
    m_shiftKey->setText(on ? QStringLiteral("\u21e7") : QStringLiteral("Shift"));
    m_shiftKey->setHighlighted(on, m_accent);
    for (const auto &[c, cap] : m_letterKeys)
        cap->setText(displayChar(c));
}

// Starts the send and returns at once. The character goes out as given, so a caller that wants
// shift applied must do it first, as the character keys do through sendChar. The result of 1 only
// fits the runner's type.
void RokuKeyboardPad::sendLiteral(const QString &character)
{
    const Send send = [character](RokuRemoteController &c) -> QCoro::Task<int> {
        co_await c.sendLiteral(character);
        co_return 1;
    };
    detach(run(this, m_controller, send, m_onError), QStringLiteral("Sending a Roku character"));
}

void RokuKeyboardPad::sendName(const QString &name)
{
    const Send send = [name](RokuRemoteController &c) -> QCoro::Task<int> {
        co_await c.sendKeypressName(name);
        co_return 1;
    };
    detach(run(this, m_controller, send, m_onError), QStringLiteral("Sending a Roku key"));
}

// Spaces around the text are not sent: "  hi  " goes out as "hi", and a field of spaces alone does
// nothing. The field keeps its text until the send has succeeded.
void RokuKeyboardPad::sendPasted()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    detach(sendPastedText(this, m_controller, text, m_onError), QStringLiteral("Sending text to the Roku"));
}

RokuKeyboardDialog::RokuKeyboardDialog(QPointer<RokuRemoteController> controller, QColor accentColor,
                                       RokuErrorHandler onError, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("rokuKeyboardDialog"));
    setWindowTitle(QStringLiteral("Roku keyboard"));
    // Closing deletes the dialog and the pad with it, so a pointer to either must not be kept past
    // that. Sends still running cope through their guarded pointer to the pad.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    setTransparent(scroll);
    m_pad = new RokuKeyboardPad(std::move(controller), true, std::move(accentColor), std::move(onError), scroll);
    scroll->setWidget(m_pad);
    outer->addWidget(scroll);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("rokuKeyboardClose"));
    close->setAutoDefault(false);
    // The button takes no focus when clicked, so typed keys go on reaching the dialog.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(close, 0, Qt::AlignRight);
    // The computer's keyboard types into the Roku until the field is clicked.
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);

    const QWidget *host = parent ? parent->window() : nullptr;
    const QSize room = host ? host->size() : QSize(800, 600);
    // Over a window of 400 x 800 the dialog is 376 wide and at most 600 high; without a parent the
    // limits are 560 and 450. A taller pad scrolls.
    resize(std::min(560, room.width() - 24), std::min(m_pad->sizeHint().height() + 90, int(room.height() * 0.75)));
}

void RokuKeyboardDialog::keyPressEvent(QKeyEvent *event)
{
    // While the field has focus, keys belong to the text being edited and must not also go to the
    // Roku. Ctrl, Alt and Meta combinations stay with the computer; Shift is not in the list, so
    // capitals can be typed.
    if (m_pad->field()->hasFocus() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // These keys are picked out by code because their text is a control character or empty, which
    // the check further down turns away. Escape keeps its usual meaning and closes the dialog.
    switch (event->key()) {
    case Qt::Key_Escape:
        QDialog::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
        m_pad->sendName(QStringLiteral("Backspace"));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_pad->sendName(QStringLiteral("Enter"));
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Exactly one code point is let through, so an emoji of two QChars passes, while arrow and
    // function keys, which carry no text, go on to QDialog. 127 is the delete character.
    if (text.toUcs4().size() == 1 && text.toUcs4().first() >= 32 && text.toUcs4().first() != 127) {
        m_pad->sendLiteral(text);
        return;
    }
    QDialog::keyPressEvent(event);
}

RokuKeyboardDialog *showRokuKeyboardSheet(QWidget *parent, QPointer<RokuRemoteController> controller,
                                          QColor accentColor, RokuErrorHandler onError)
{
    auto *dialog = new RokuKeyboardDialog(std::move(controller), std::move(accentColor), std::move(onError), parent);
    dialog->setModal(true);
    dialog->show();
    // Showing a dialog can put the focus on a child; it is taken back so that typing goes to the
    // Roku and not into the field.
    dialog->setFocus(Qt::OtherFocusReason);
    return dialog;
}

} // namespace kelzo::roku
