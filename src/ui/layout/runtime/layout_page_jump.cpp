/*
 * Turns a press on the button or a pick in the dropdown into a page change and an optional macro.
 * The target is checked first, then the page's jump callback runs synchronously; a false result
 * shows a failure at once. On success a detached coroutine waits one turn of the event loop, lets
 * afterJump() run the macro and shows its outcome. The callback can delete the control that called
 * it, so both classes hold themselves through a QPointer and copy what they still need beforehand.
 * The dropdown also keeps the last page it jumped to, which rebuild() selects again.
 */
#include "ui/layout/runtime/layout_page_jump.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"

#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr qreal kDropdownRadius = 4;

bool hasPageJumpText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// After the page changed and one turn of the event loop: the macro when
// there is one, run where the page change cannot end it. True when the jump
// counts as a success; none when the control went away meanwhile, which
// then shows no bubble.
QCoro::Task<std::optional<bool>> afterJump(QPointer<QWidget> control, ControlRuntime runtime,
                                           std::optional<QString> macroId)
{
    // Stays true when there is no macro id, and also when the runtime has neither a macro hook nor
    // an engine to run it: the page change alone then counts as the success.
    bool result = true;
    if (hasPageJumpText(macroId) && (runtime.macroAfterPageChange || runtime.macroEngine))
        result = co_await runMacroAfterPageChange(std::move(runtime), *macroId, QStringLiteral("Error executing macro: "));
    // Checked only after the macro has ended, so a control deleted beforehand does not stop the
    // macro, only the bubble.
    if (!control)
        co_return std::nullopt;
    co_return result;
}

} // namespace

bool layoutHasPage(const LayoutModel &layout, const QString &pageId)
{
    return !pageId.isEmpty() && layout.getPageById(pageId) != nullptr;
}

// The base class is built before the members, so the look is read from component before
// m_component moves it away.
LayoutPageJumpButton::LayoutPageJumpButton(PageJumpButtonComponent component, std::shared_ptr<const LayoutModel> layout,
                                           ControlRuntime runtime, QWidget *parent)
    : ButtonSurface(ButtonSurfaceLook::of(component), parent), m_component(std::move(component)),
      m_layout(std::move(layout)), m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("pjb_") + m_component.id);
    setInteractive(!m_runtime.isEditMode);
    connect(this, &PressableControl::tapped, this, &LayoutPageJumpButton::handlePress);
}

void LayoutPageJumpButton::handlePress()
{
    if (m_runtime.isEditMode)
        return;
    // Trimmed before the lookup, so " p2 " finds page "p2". A missing target becomes an empty id,
    // which layoutHasPage() rejects, and the press ends as a failure.
    const QString target = m_component.targetPageId.value_or(QString()).trimmed();
    // The page change may rebuild the page and end this control.
    QPointer<LayoutPageJumpButton> self(this);
    // Copied to locals because the call may destroy this control, and m_runtime with it, while the
    // callback is still running.
    const PageJumpCallback jumpTo = m_runtime.pageJump;
    const bool feedback = m_runtime.showFeedbackBubbles;
    // Evaluated left to right: without a layout, a known page or a callback the result is false
    // and nothing is called.
    const bool changed = m_layout && layoutHasPage(*m_layout, target) && jumpTo && jumpTo(target);
    if (!self)
        return;
    if (!changed) {
        ButtonFeedback::showFailure(this, feedback);
        return;
    }
    detach(jump(target), QStringLiteral("Page jump"));
}

// Copies the runtime and the macro id before the first suspension. After it this object may be
// gone, so only the locals may be used until self has been tested.
QCoro::Task<> LayoutPageJumpButton::jump(QString)
{
    QPointer<LayoutPageJumpButton> self(this);
    const bool feedback = m_runtime.showFeedbackBubbles;
    const QPointer<QWidget> control(self.data());
    const ControlRuntime runtime = m_runtime;
    const std::optional<QString> macroId = m_component.macroId;
    // The page shown before is taken away meanwhile, this control with it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const std::optional<bool> outcome = co_await afterJump(control, runtime, macroId);
    if (self && outcome)
        ButtonFeedback::showOutcome(self, feedback, *outcome);
}

LayoutPageJumpDropdown::LayoutPageJumpDropdown(PageJumpDropdownComponent component,
                                               std::shared_ptr<const LayoutModel> layout, ControlRuntime runtime,
                                               QWidget *parent)
    : QWidget(parent), m_component(std::move(component)), m_layout(std::move(layout)), m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("pjd_") + m_component.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(0);
    if (hasPageJumpText(m_component.label)) {
        m_label = new QLabel(*m_component.label, this);
        m_label->setObjectName(QStringLiteral("pageJumpLabel"));
        setTextRole(m_label, TextRole::small);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_label->setProperty("kelzoElides", true);
        m_label->setMinimumWidth(0);
        column->addWidget(m_label);
    }
    m_selector = new QComboBox(this);
    m_selector->setObjectName(QStringLiteral("pageJumpSelector"));
    m_selector->setFrame(false);
    // With a minimum of one character the size hint does not follow the longest page name, so the
    // selector can shrink with a narrow control.
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_selector->setMinimumContentsLength(1);
    column->addWidget(m_selector, 1);
    // activated comes from a user's choice only, not from setCurrentIndex() in rebuild(). It also
    // comes when the current entry is picked again, which jumps again.
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        onPageSelected(m_selector->itemData(index).toString());
    });
    rebuild();
}

QList<PagePtr> LayoutPageJumpDropdown::offeredPages() const
{
    QList<PagePtr> pages;
    if (!m_layout)
        return pages;
    for (const PagePtr &page : m_layout->pages)
        if (m_component.pageIds.isEmpty() || m_component.pageIds.contains(page->id))
            pages << page;
    return pages;
}

void LayoutPageJumpDropdown::rebuild()
{
    const QList<PagePtr> pages = offeredPages();
    const QSignalBlocker quiet(m_selector);
    m_selector->clear();
    // Stays -1, which shows the placeholder text, while nothing is remembered or the remembered
    // page is no longer offered.
    int current = -1;
    for (const PagePtr &page : pages) {
        // The count before the insertion is the index the new entry gets: 2 for the third page.
        if (m_remembered && page->id == *m_remembered)
            current = int(m_selector->count());
        m_selector->addItem(page->name, page->id);
    }
    m_selector->setPlaceholderText(pages.isEmpty() ? QStringLiteral("No pages") : QStringLiteral("Go to page\u2026"));
    // Set after filling, -1 included, because adding to an empty combo box may select the first
    // entry by itself.
    m_selector->setCurrentIndex(current);
    const bool acts = !m_runtime.isEditMode && !pages.isEmpty();
    m_selector->setEnabled(acts);
    m_selector->setFocusPolicy(m_runtime.isEditMode ? Qt::NoFocus : Qt::StrongFocus);
    if (acts)
        m_selector->setCursor(Qt::PointingHandCursor);
    else
        m_selector->unsetCursor();
}

void LayoutPageJumpDropdown::onPageSelected(const QString &pageId)
{
    if (m_runtime.isEditMode || pageId.isEmpty())
        return;
    // Tested against the pages offered now, not the whole layout: an id outside a non-empty
    // pageIds fails even if the layout has that page.
    bool offered = false;
    for (const PagePtr &page : offeredPages())
        offered = offered || page->id == pageId;
    QPointer<LayoutPageJumpDropdown> self(this);
    const PageJumpCallback jumpTo = m_runtime.pageJump;
    const bool changed = offered && jumpTo && jumpTo(pageId);
    if (!self)
        return;
    if (!changed) {
        // The selector shows the remembered page again.
        rebuild();
        ButtonFeedback::showFailure(this, m_runtime.showFeedbackBubbles);
        return;
    }
    detach(jump(pageId), QStringLiteral("Page jump"));
}

// Takes the id by value, since a reference would not outlive the caller across the suspension.
// m_remembered is written only here, after a successful change, so a failed jump leaves the former
// selection to return to.
QCoro::Task<> LayoutPageJumpDropdown::jump(QString pageId)
{
    QPointer<LayoutPageJumpDropdown> self(this);
    const bool feedback = m_runtime.showFeedbackBubbles;
    const ControlRuntime runtime = m_runtime;
    const std::optional<QString> macroId = m_component.macroId;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (self) {
        m_remembered = pageId;
        rebuild();
    }
    // Null if the control went away during the wait; afterJump() still runs the macro and then
    // returns no outcome.
    const QPointer<QWidget> control(self.data());
    const std::optional<bool> outcome = co_await afterJump(control, runtime, macroId);
    if (self && outcome)
        ButtonFeedback::showOutcome(self, feedback, *outcome);
}

void LayoutPageJumpDropdown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFF9E9E9Eu), 1));
    painter.setBrush(QColor(0xFF424242u));
    // The half-pixel inset keeps the one-pixel outline wholly inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDropdownRadius, kDropdownRadius);
}

} // namespace kelzo::layout
