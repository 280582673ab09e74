#include "ui/devices/add_edit/user_lock_modal.h"

#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/crypto/password_hash.h"
#include "core/data/device_data.h"
#include "core/devices/framework/user_lock.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

namespace kelzo {

namespace {

inline const QString kPasswordMissing = QStringLiteral("Please enter a password");

// "This will clear all user lock settings..." with "Cancel" and "Reset".
QDialog *resetConfirmation(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("resetUserLockDialog"));
    dialog->setWindowTitle(QStringLiteral("Reset User Lock"));
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Reset User Lock"), dialog);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    auto *text = new QLabel(QStringLiteral("This will clear all user lock settings, including password, enabled status, "
                                           "and all checked options."),
                            dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *reset = new QPushButton(QStringLiteral("Reset"), dialog);
    reset->setObjectName(QStringLiteral("resetButton"));
    setButtonKind(reset, ButtonKind::destructive);
    // Enter presses neither: clearing the lock takes a deliberate press.
    cancel->setAutoDefault(false);
    reset->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(reset);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(reset, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

} // namespace

UserLockModal::UserLockModal(AppContext &context, DeviceItem *record, QWidget *parent)
    : QDialog(parent), m_store(context.devices()), m_record(record), m_editor(context, *record),
      m_password(new FormField(QStringLiteral("User Lock Password"), QStringLiteral("userLockPassword"),
                               FormField::Echo::password, this)),
      m_switch(new QCheckBox(this)), m_all(new QPushButton(QStringLiteral("All"), this)),
      m_common(new QPushButton(QStringLiteral("Common"), this)), m_groups(nullptr), m_groupsHost(nullptr)
{
    setObjectName(QStringLiteral("userLockModal"));
    setModal(true);
    setMinimumSize(420, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);

    auto *title = new QLabel(QStringLiteral("User Lock (Preview)"), this);
    title->setAlignment(Qt::AlignCenter);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(QStringLiteral("Enable / Disable User Lock"), this), 1);
    m_switch->setObjectName(QStringLiteral("userLockSwitch"));
    m_switch->setChecked(m_editor.lockOn());
    switchRow->addWidget(m_switch);
    layout->addLayout(switchRow);
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        // Only the working copy changes; the record waits for Save.
        m_editor.setLockOn(on);
        changed();
    });

    m_password->edit()->setPlaceholderText(QStringLiteral("Enter password"));
    layout->addWidget(m_password);

    auto *note = new QLabel(
        QStringLiteral("Enabling User Lock restricts access to the following features for this product:"), this);
    note->setWordWrap(true);
    setTextRole(note, TextRole::caption);
    layout->addWidget(note);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("userLockScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    auto *selectRow = new QHBoxLayout;
    m_all->setObjectName(QStringLiteral("allButton"));
    m_common->setObjectName(QStringLiteral("commonButton"));
    selectRow->addWidget(m_all);
    selectRow->addWidget(m_common);
    selectRow->addStretch(1);
    contentLayout->addLayout(selectRow);
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_editor.toggleAllSelected();
        changed();
    });
    connect(m_common, &QPushButton::clicked, this, [this] {
        m_editor.toggleCommonSelected();
        changed();
    });
    m_groupsHost = new QWidget(content);
    contentLayout->addWidget(m_groupsHost);
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    auto *reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    markCancelButton(cancel);
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("accent", true);
    save->setDefault(true);
    actions->addWidget(reset);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    layout->addLayout(actions);
    connect(reset, &QPushButton::clicked, this,
            [this] { detachShown(this, this->reset(), QStringLiteral("Resetting the user lock")); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this,
            [this] { detachShown(this, this->save(), QStringLiteral("Saving the user lock")); });
    redraw();
}

void UserLockModal::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void UserLockModal::changed()
{
    // Redrawn once control returns to the loop: the pressed row is replaced.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

void UserLockModal::redraw()
{
    setChosen(m_all, m_editor.isAllSelected());
    setChosen(m_common, m_editor.isCommonSelected());
    {
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_editor.lockOn());
    }
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const QString &group : m_editor.groupKeys()) {
        auto *header = new QCheckBox(parseCcToTc(group), host);
        header->setObjectName(QStringLiteral("group_") + group);
        header->setChecked(m_editor.groupAllLocked(group));
        setCheckRole(header, CheckRole::groupHead);
        connect(header, &QCheckBox::clicked, this, [this, group] {
            m_editor.toggleGroup(group);
            changed();
        });
        column->addWidget(header);
        for (const UserLockEditor::Function &function : m_editor.functions(group)) {
            auto *row = new QCheckBox(function.name, host);
            row->setObjectName(QStringLiteral("function_") + group + u'_' + function.key);
            row->setChecked(function.locked);
            setCheckRole(row, CheckRole::groupMember);
            const QString key = function.key;
            connect(row, &QCheckBox::clicked, this, [this, group, key] {
                m_editor.toggleFunction(group, key);
                changed();
            });
            column->addWidget(row);
        }
    }
    auto *outer = m_groupsHost->layout() ? static_cast<QVBoxLayout *>(m_groupsHost->layout())
                                         : new QVBoxLayout(m_groupsHost);
    outer->setContentsMargins(0, 0, 0, 0);
    while (QLayoutItem *item = outer->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    outer->addWidget(host);
}

QCoro::Task<> UserLockModal::persist()
{
    const qint64 id = m_record->id.get();
    if (id < 0)
        co_return;
    // Only the lock is written, onto the record as stored at the write, and
    // the page's record takes the answer then, before the first wait: the
    // page may close while the list reloads.
    const QString lock = m_record->data.get();
    DeviceData &store = m_store;
    // Named: a lambda made inside the awaited expression is not kept safely.
    const DeviceData::DeviceEdit takeLock = [lock](DeviceItem &stored) {
        stored.data = withUserLockOf(stored.data.get(), lock);
    };
    const bool ok = co_await store.editDevice(*m_record, takeLock);
    if (!ok) {
        qWarning().noquote() << QStringLiteral("UserLockModal: failed to persist user lock for device %1").arg(id);
        showRSnackbar(store.lastWriteProblem().isEmpty() ? QStringLiteral("The lock could not be saved.")
                                                         : store.lastWriteProblem(),
                      6);
    }
}

QCoro::Task<> UserLockModal::save()
{
    if (m_busy)
        co_return;
    QPointer<UserLockModal> self(this);
    const QString typed = m_password->text();
    if (m_editor.passwordMissing(typed)) {
        m_password->setError(kPasswordMissing);
        showRSnackbar(kPasswordMissing, 4);
        co_return;
    }
    m_password->setError(QString());
    m_busy = true;
    if (!typed.isEmpty()) {
        // The verifier takes a noticeable moment to make: off the loop, with
        // the dialog held still meanwhile.
        setEnabled(false);
        QFuture<QString> hashing = QtConcurrent::run(&crypto::hashPassword, typed, crypto::kPasswordHashIterations);
        const QString verifier = co_await hashing;
        if (!self)
            co_return;
        setEnabled(true);
        m_editor.commit(verifier);
    } else {
        m_editor.commit(QString());
    }
    m_record->data = m_editor.data();
    co_await persist();
    if (!self)
        co_return;
    m_busy = false;
    m_answer = m_editor.formLock();
    accept();
}

QCoro::Task<> UserLockModal::reset()
{
    if (m_busy)
        co_return;
    QPointer<UserLockModal> self(this);
    const int confirmed = co_await execAsync(resetConfirmation(this));
    if (!self || confirmed != QDialog::Accepted)
        co_return;
    m_busy = true;
    m_editor.reset();
    m_password->setText(QString());
    m_password->setError(QString());
    m_record->data = m_editor.data();
    redraw();
    co_await persist();
    if (!self)
        co_return;
    m_busy = false;
    m_answer = m_editor.formLock();
    accept();
}

QCoro::Task<std::optional<FormLock>> UserLockModal::edit(AppContext &context, QWidget *page, DeviceItem *record)
{
    QPointer<UserLockModal> dialog = new UserLockModal(context, record, page);
    co_await execAsync(dialog);
    if (!dialog)
        co_return std::nullopt;
    co_return dialog->answer();
}

} // namespace kelzo
