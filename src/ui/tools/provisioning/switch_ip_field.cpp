/*
 * Card for typing the switch's management address, with an error line and a suggestions panel
 * below. Typing clears the error and passes the raw text to the callback; setValue brings the
 * owner's value back in without calling that callback, so the two directions cannot loop.
 */
#include "ui/tools/provisioning/switch_ip_field.h"

#include "ui/base/theme.h"
#include "ui/tools/network_scanner/scanner_form_fields.h"
#include "ui/tools/provisioning/switch_ip_suggestions_panel.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelzo::provisioning {

SwitchIpField::SwitchIpField(std::function<void(const QString &)> onChanged, QWidget *parent)
    : QFrame(parent), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("switchIpField"));
    setCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *heading = new QLabel(QStringLiteral("Start here"), this);
    setTextRole(heading, TextRole::strong);
    column->addWidget(heading);
    auto *line = new QLabel(QStringLiteral("Management IP of the AV switch you will configure."), this);
    line->setWordWrap(true);
    setTextRole(line, TextRole::muted);
    column->addWidget(line);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("switchIpEdit"));
    // This only hints at a suitable on-screen keyboard; it does not validate or restrict the text.
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_edit->addAction(materialIcon(QStringLiteral("router"), colorScheme().onSurfaceVariant), QLineEdit::LeadingPosition);
    scanner::ScannerFormFields::fieldTextStyle(m_edit);
    QFont mono = monospaceFont();
    mono.setPixelSize(TextSizes::bodyLarge);
    mono.setWeight(QFont::DemiBold);
    m_edit->setFont(mono);
    column->addWidget(scanner::ScannerFormFields::decoration(QStringLiteral("Switch IP address"), m_edit,
                                                             QStringLiteral("192.168.1.1")));
    // textEdited fires for user edits only, so the setText in setValue does not come back through
    // here. The old error goes first, which lets the callback set a new one that stays.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        setError(QString());
        if (m_onChanged)
            m_onChanged(text);
    });
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("switchIpError"));
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::fieldError);
    m_error->hide();
    column->addWidget(m_error);
    m_suggestions = new SwitchIpSuggestionsPanel(this);
    column->addWidget(m_suggestions);
}

void SwitchIpField::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString SwitchIpField::error() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

void SwitchIpField::setValue(const QString &value)
{
    // m_hasValue makes the first call count as a change even when the value is empty and equals
    // the initial m_value. Repeating the last value does nothing, so it neither clears an error
    // nor overwrites newer typing.
    const bool changed = !m_hasValue || value != m_value;
    m_value = value;
    m_hasValue = true;
    // The job keeps the typed text trimmed: that value is the text's own, and
    // the text stays as typed.
    if (changed)
        setError(QString());
    if (changed && value != m_edit->text().trimmed()) {
        m_edit->setText(value);
        m_edit->setCursorPosition(int(value.size()));
    }
}

} // namespace kelzo::provisioning
