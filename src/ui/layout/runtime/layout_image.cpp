/*
 * Stacks a picture widget and a small badge in one page widget. The content child owns the
 * component, so the badge's visibility and the size hint are read back from it. Both children are
 * placed by hand, on construction and on each resize.
 */
#include "ui/layout/runtime/layout_image.h"

#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <cmath>

namespace kelzo::layout {

namespace {

class LockBadge : public QWidget
{
public:
    explicit LockBadge(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imageLockBadge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 160));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        // At the 18 px badge size the icon is 12 px, with a 3 px margin on each side.
        const int icon = width() - 6;
        painter.drawPixmap(QRect(3, 3, icon, icon),
                           materialIconPixmap(QStringLiteral("lock"), icon, Qt::white, devicePixelRatioF()));
    }
};

} // namespace

LayoutImage::LayoutImage(ImageComponent component, LayoutImageSources sources, bool isEditMode, QWidget *parent)
    : QWidget(parent), m_isEditMode(isEditMode)
{
    setObjectName(QStringLiteral("image_") + component.id);
    // Outside edit mode mouse events pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEditMode);
    m_content = new LayoutImageContent(std::move(component), std::move(sources), isEditMode, this);
    m_badge = new LockBadge(this);
    m_badge->resize(kBadgeSize, kBadgeSize);
    m_badge->setVisible(showsLockBadge());
    resize(sizeHint());
    // Qt holds back resize events until a widget is shown, so the children are placed here as
    // well.
    m_content->setGeometry(rect());
    placeBadge();
}

bool LayoutImage::showsLockBadge() const
{
    return m_isEditMode && m_content->component().locked;
}

void LayoutImage::setComponent(const ImageComponent &component)
{
    m_content->setComponent(component);
    // Must follow the content's update, as showsLockBadge() reads the component from there.
    m_badge->setVisible(showsLockBadge());
    updateGeometry();
}

QSize LayoutImage::sizeHint() const
{
    const ImageComponent &component = m_content->component();
    // A width of 0.3 rounds to 0 and is raised to 1, so the hint is never empty.
    return QSize(std::max(1, int(std::lround(component.width))), std::max(1, int(std::lround(component.height))));
}

void LayoutImage::resizeEvent(QResizeEvent *)
{
    m_content->setGeometry(rect());
    placeBadge();
}

void LayoutImage::placeBadge()
{
    m_badge->move(width() - kBadgeSize - 4, height() - kBadgeSize - 4);
    m_badge->raise();
}

} // namespace kelzo::layout
