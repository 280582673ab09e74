/*
 * Tells the user that the local network is out of reach and leads to the system's settings.
 * showPermissionSnackBar puts a bar into the shell window; a tap on it finds a navigator for the
 * application context and opens the modal dialog. The dialog's links and its button go through one
 * static method, which asks the platform for a settings opener.
 */
#include "ui/widgets/permissions.h"

#include "core/app/app_context.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

constexpr int kPermissionBarSeconds = 5;

// A child of the shell window, not of the page that asked for it, so it can outlive that page.
class PermissionBar : public QFrame
{
public:
    PermissionBar(QWidget *host, const QString &message, QWidget *context) : QFrame(host), m_context(context)
    {
        setObjectName(QStringLiteral("permissionBar"));
        setProperty("messageBar", true);
        setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        auto *icon = new QLabel(this);
        icon->setPixmap(materialIconPixmap(QStringLiteral("wifi"), 24, Qt::white));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(QStringLiteral("No Network Access"), this);
        setTextRole(title, TextRole::strong);
        auto *text = new QLabel(message, this);
        text->setObjectName(QStringLiteral("permissionMessage"));
        text->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(text);
        row->addLayout(texts, 1);
        auto *more = new QPushButton(QStringLiteral("Learn More"), this);
        more->setObjectName(QStringLiteral("learnMoreButton"));
        setButtonKind(more, ButtonKind::link);
        connect(more, &QPushButton::clicked, this, [this] { openModal(); });
        row->addWidget(more);
    }

protected:
    // A press anywhere on the bar that its button does not take opens the same dialog as the
    // button.
    void mousePressEvent(QMouseEvent *) override { openModal(); }

private:
    void openModal()
    {
        // The bar lives in the shell window; the page that asked may be gone.
        Navigator *nav = Navigator::of(m_context);
        // When no navigator is found from the page, the one inside the bar's own window supplies
        // the application context. With neither, the tap does nothing.
        if (!nav)
            nav = Navigator::within(window());
        if (nav)
            showPermissionModal(nav->context(), m_context ? m_context.data() : window());
    }
    // Becomes null when the page is destroyed; openModal then uses the bar's window as the
    // dialog's parent.
    QPointer<QWidget> m_context;
};

// The click handler keeps a reference to the context, so the context has to outlive the button.
QPushButton *linkButton(AppContext &context, const QString &text, QWidget *parent)
{
    auto *link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    setButtonKind(link, ButtonKind::link);
    QObject::connect(link, &QPushButton::clicked, link, [&context] { PermissionModal::openSystemSettings(context); });
    return link;
}

} // namespace

// There is no co_await inside, so the task is finished by the time the caller gets it, and
// awaiting it does not suspend.
QCoro::Task<QString> triggerLocalNetworkPermission()
{
    // Linux asks no permission for the local network; the network-information
    // service is registered by the program at start, so there is nothing to make.
    co_return QStringLiteral("success");
}

// Earlier bars are closed even when there is no shell window and no new bar can be shown.
void showPermissionSnackBar(const QString &message, QWidget *context)
{
    closeAllSnackbars();
    QWidget *host = shellWindow();
    if (!host)
        return;
    showOverlayBar(new PermissionBar(host, message, context), kPermissionBarSeconds);
}

// Without an opener, or when it reports failure, a log line is the sole result. No dialog is
// touched here, so the caller's stays open.
void PermissionModal::openSystemSettings(AppContext &context)
{
    auto *opener = context.platform().get<SystemSettingsOpener>();
    if (!opener || !opener->openAppSettings())
        qInfo().noquote() << "Permission help: this system has no settings page for the application";
}

// The context is used while building and is also kept by reference in the click handlers, so it
// must live longer than the dialog.
PermissionModal::PermissionModal(AppContext &context, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("permissionModal"));
    setWindowTitle(QStringLiteral("Local Network Access"));
    setModal(true);
    setMaximumWidth(400);
    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(materialIcon(QStringLiteral("arrow_back")));
    // The back arrow closes the dialog with accept; no answer is read from it by
    // showPermissionModal.
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
    auto *title = new QLabel(QStringLiteral("Local Network Access"), this);
    setTextRole(title, TextRole::titleLarge);
    titleRow->addWidget(back);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *text = new QLabel(QStringLiteral("Kelzo Control needs to access the local network to control VLM devices.\n\n"
                                           "Ensure that you have connected to the correct WiFi network, and check to make "
                                           "sure that the app has been granted permission.\n\n"
                                           "On Linux, a firewall may block the local network; its rules are found here:"),
                            content);
    text->setObjectName(QStringLiteral("permissionText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *steps = new QHBoxLayout;
    auto *links = new QVBoxLayout;
    // The three labels read as one path through the settings, but each button performs the same
    // action.
    for (const QString &step : {QStringLiteral("Settings >"), QStringLiteral("Network >"), QStringLiteral("Firewall >")})
        links->addWidget(linkButton(context, step, content));
    steps->addLayout(links);
    const QPixmap picture(context.paths().dataFile(QStringLiteral("source/images/local_network_steps.png")));
    // When the picture cannot be loaded the links stand alone in the row.
    if (!picture.isNull()) {
        auto *image = new QLabel(content);
        // Shrinks but never enlarges: a picture 300 pixels high becomes 100, one of 60 stays at
        // 60.
        image->setPixmap(picture.scaledToHeight(qMin(100, picture.height()), Qt::SmoothTransformation));
        steps->addWidget(image);
    }
    column->addLayout(steps);
    scroll->setWidget(content);
    layout->addWidget(scroll);

    auto *open = new QPushButton(QStringLiteral("Open Settings"), this);
    open->setObjectName(QStringLiteral("openSettingsButton"));
    connect(open, &QPushButton::clicked, this, [&context] { openSystemSettings(context); });
    layout->addWidget(open, 0, Qt::AlignRight);
}

// The parent is the top-level window of the given widget, or none when that is null. open() does
// not block and the dialog deletes itself on closing, so the returned pointer must not be used
// after that.
QDialog *showPermissionModal(AppContext &appContext, QWidget *context)
{
    auto *dialog = new PermissionModal(appContext, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kelzo
