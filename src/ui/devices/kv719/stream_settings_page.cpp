/*
 * Lets the user edit one stream address per input and stores them together. The constructor loads
 * the addresses and builds a card for each, keeping its widgets in m_fields, where the position in
 * the list is the input's index. The save icon and the save button both run _saveStreams(), which
 * checks the fields, marks the bad ones and stores the list only when all of them pass. The
 * visibility of each error label is itself the record of a failed check, and fieldError() reads it
 * back.
 */
#include "ui/devices/kv719/stream_settings_page.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/stream_settings.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {
const QString kInvalid = QStringLiteral("Please enter a valid URL");
}

StreamSettingsPage::StreamSettingsPage(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("Stream Settings"), this);
    outer->addWidget(scaffold);

    auto *saveIcon = new QToolButton(scaffold);
    saveIcon->setObjectName(QStringLiteral("saveAction"));
    saveIcon->setIcon(materialIcon(QStringLiteral("save")));
    saveIcon->setToolTip(QStringLiteral("Save"));
    saveIcon->setAutoRaise(true);
    connect(saveIcon, &QToolButton::clicked, this, [this] { _saveStreams(); });
    scaffold->addAction(saveIcon);

    auto *scroll = new QScrollArea(scaffold);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *intro = new QLabel(
        QStringLiteral("Enter stream URLs for inputs. These will be displayed on the Operation and Inputs pages."), list);
    intro->setWordWrap(true);
    setTextRole(intro, TextRole::muted);
    column->addWidget(intro);

    // The number of cards follows the loaded list. With no device there are none, and only the
    // introduction and the save controls appear.
    const QList<QString> urls = device ? loadStreamUrls(*device) : QList<QString>();
    for (int n = 0; n < urls.size(); ++n) {
        auto *card = new QFrame(list);
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        auto *title = new QLabel(QStringLiteral("Input ") + QString::number(n + 1), card);
        setTextRole(title, TextRole::titleMedium);
        cardLayout->addWidget(title);
        auto *caption = new QLabel(QStringLiteral("Stream URL"), card);
        cardLayout->addWidget(caption);
        auto *row = new QHBoxLayout;
        Field field;
        field.edit = new QLineEdit(urls.at(n), card);
        field.edit->setPlaceholderText(QStringLiteral("e.g., http://192.168.1.50:8080/live/input1.m3u8"));
        field.edit->setAccessibleName(QStringLiteral("Stream URL"));
        row->addWidget(field.edit, 1);
        field.clear = new QToolButton(card);
        field.clear->setIcon(materialIcon(QStringLiteral("clear"), colorScheme().onSurface));
        field.clear->setToolTip(QStringLiteral("Clear"));
        field.clear->setAutoRaise(true);
        row->addWidget(field.clear);
        cardLayout->addLayout(row);
        field.error = new QLabel(card);
        setTextRole(field.error, TextRole::error);
        field.error->hide();
        cardLayout->addWidget(field.error);
        // `field` ends with this pass of the loop, so the handler captures the edit's pointer by
        // value.
        QLineEdit *edit = field.edit;
        connect(field.clear, &QToolButton::clicked, this, [this, edit] {
            edit->clear();
            redraw();
        });
        // Enter only brings the clear buttons up to date; it does not save.
        connect(field.edit, &QLineEdit::returnPressed, this, [this] { redraw(); });
        m_fields.append(field);
        column->addWidget(card);
    }

    auto *saveButton = new QPushButton(materialIcon(QStringLiteral("save")), QStringLiteral("Save Stream Settings"), list);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QPushButton::clicked, this, [this] { _saveStreams(); });
    column->addWidget(saveButton);
    column->addStretch(1);
    scroll->setWidget(list);
    scaffold->setBody(scroll);
    // Hides the clear button of each input that starts out empty.
    redraw();
}

// The clear buttons follow the text as it was at the last redraw, not every keystroke.
void StreamSettingsPage::redraw()
{
    for (const Field &field : std::as_const(m_fields))
        field.clear->setVisible(!field.edit->text().isEmpty());
}

// An index out of range gives a default Field without a label, and so an empty text. The test is
// isHidden() rather than isVisible(), because the latter is also false while the page itself is
// not on screen.
QString StreamSettingsPage::fieldError(int input) const
{
    const Field field = m_fields.value(input);
    return field.error && !field.error->isHidden() ? field.error->text() : QString();
}

// There is no early exit, so one attempt marks every bad field. If only the second of three fails,
// the error appears under Input 2, `valid` stays false through the third, and none of the three is
// stored.
bool StreamSettingsPage::_saveStreams()
{
    bool valid = true;
    QList<QString> texts;
    for (const Field &field : std::as_const(m_fields)) {
        const bool ok = isValidStreamUrl(field.edit->text());
        field.error->setText(ok ? QString() : kInvalid);
        field.error->setVisible(!ok);
        valid = valid && ok;
        // Appended for bad fields too, which keeps each text at its input's index.
        texts.append(field.edit->text());
    }
    // The errors are already up to date here; without a device nothing is stored or announced, and
    // the page stays open.
    if (!valid || !m_device)
        return false;
    saveStreamUrls(*m_device, texts);
    showGreenSnackbar(QStringLiteral("Stream settings saved successfully"), 4);
    Q_EMIT saved();
    // Leaving comes last, since a pop may take this page away: nothing after it uses the page.
    // Outside a navigator the page simply stays.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
    return true;
}

} // namespace kelzo::kv719
