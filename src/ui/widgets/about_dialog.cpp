#include "ui/widgets/about_dialog.h"

#include "core/app/app_context.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace kelzo {

QString getPackageInfo(AppContext &context)
{
    auto *info = context.platform().get<PackageInfo>();
    return info ? info->version() : QString();
}

bool About::launch(const QString &target)
{
    auto *opener = m_context.platform().get<UrlOpener>();
    if (opener && opener->openUrl(target))
        return true;
    qWarning().noquote() << "Could not launch " + target;
    return false;
}

About::About(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_version(getPackageInfo(context))
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    if (m_version.isEmpty())
        return; // nothing to show without a version

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    setTransparent(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("aboutContent"));
    setTransparent(content);
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    const QPixmap picture(m_context.paths().dataFile(QStringLiteral("source/images/kelzo_logo_white.png")));
    if (!picture.isNull()) {
        logo->setPixmap(picture.scaledToWidth(80, Qt::SmoothTransformation));
    } else {
        logo->setText(QStringLiteral("KELZO"));
        setTextRole(logo, TextRole::titleLarge);
    }
    logo->setFixedWidth(80);
    logo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *version = new QLabel(QStringLiteral("V") + m_version, content);
    version->setObjectName(QStringLiteral("aboutVersion"));
    setTextRole(version, TextRole::titleLarge);
    titleRow->addWidget(logo);
    titleRow->addWidget(version, 1);
    layout->addLayout(titleRow);

    const QString subject = QStringLiteral("Contact from Kelzo ") + m_version;
    const struct {
        QString label, value, target;
    } lines[] = {
        {QStringLiteral("Website   "), MakerContacts::website, MakerContacts::website},
        {QStringLiteral("Phone   "), MakerContacts::phone, QStringLiteral("tel:") + QString(MakerContacts::phone).remove(u' ')},
        {QStringLiteral("Email   "), MakerContacts::email,
         QStringLiteral("mailto:") + MakerContacts::email + QStringLiteral("?subject=") +
             QString::fromUtf8(QUrl::toPercentEncoding(subject))},
    };
    for (const auto &line : lines) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(line.label, content);
        label->setFixedWidth(70);
        auto *value = new QPushButton(line.value, content);
        value->setObjectName(QStringLiteral("contact") + line.label.trimmed());
        value->setFlat(true);
        value->setCursor(Qt::PointingHandCursor);
        setButtonKind(value, ButtonKind::link);
        const QString target = line.target;
        connect(value, &QPushButton::clicked, this, [this, target] { launch(target); });
        row->addWidget(label);
        row->addWidget(value, 1);
        layout->addLayout(row);
    }
    auto *notice = new QLabel(QStringLiteral("© %1 Kelzo. All rights reserved.").arg(QDate::currentDate().year()), content);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    setTextRole(notice, TextRole::caption);
    layout->addWidget(notice);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    resize(360, 260);
}

} // namespace kelzo
