#include "ui/layout/runtime/layout_dropdown.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/variable_values.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/control_menu.h"
#include "ui/layout/runtime/label_text_style.h"
#include "ui/layout/runtime/outlined_label_text.h"
#include "ui/base/popup_menu.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

constexpr int kLabelledMenuMaxHeight = 200;

bool groupIsOfKind(const std::optional<ButtonGroup> &group, GroupChildType kind)
{
    return group && group->childType == kind;
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The variable's value as option text: none for a null value or no variable.
std::optional<QString> boundValueText(const std::shared_ptr<LayoutVariable> &variable)
{
    if (!variable || variable->value().is_null())
        return std::nullopt;
    return layout::valueText(variable->value());
}

// How the two dropdowns differ in what they log and name.
struct ChoiceControlNames
{
    GroupChildType kind;
    QString logName;
    QString defaultCommandName;
};

struct ChoiceCommand
{
    ChoiceControlNames names;
    QString componentId;
    Json customValueMappings;
    std::optional<QString> commandId;
    LayoutDropdownBinding binding;
};

// Sends the command for the picked option V: the group's template for this
// member, else the dropdown's own command; the outcome shows as a frame
// while the control is still there.
QCoro::Task<> runChoiceCommand(QPointer<QWidget> control, ControlRuntime runtime, ChoiceCommand choice, QString value)
{
    const bool feedback = runtime.showFeedbackBubbles;
    const auto showOutcome = [control, feedback](bool success) {
        if (control)
            ButtonFeedback::showOutcome(control, feedback, success);
    };
    const ResultCallback onResult = [showOutcome](const QString &) { showOutcome(true); };
    const ResultCallback onError = [showOutcome](const QString &error) {
        qInfo().noquote() << QStringLiteral("Error executing command: ") + error;
        showOutcome(false);
    };
    const LayoutDropdownBinding &binding = choice.binding;
    const bool ofKind = groupIsOfKind(binding.group, choice.names.kind);
    const QString templateText = ofKind && binding.groupIndexValues
                                     ? groupChildTemplateString(binding.command, binding.group->commandTemplate)
                                     : QString();
    if (!runtime.executor) {
        onError(QStringLiteral("The command queue is not available"));
        co_return;
    }
    if (ofKind && !templateText.isEmpty() && binding.groupIndexValues) {
        GroupDropdownRequest request;
        request.componentCustomValues = choice.customValueMappings;
        request.componentId = choice.componentId;
        request.componentIndexValues = *binding.groupIndexValues;
        request.defaultName = binding.command ? binding.command->name : choice.names.defaultCommandName;
        request.deviceAddress = runtime.deviceIp;
        request.group = *binding.group;
        request.componentCommand = binding.command;
        request.selectedValue = Json(value.toStdString());
        request.templateText = templateText;
        const QString groupName = binding.group->name;
        const bool sent = co_await queueGroupDropdownTemplateCommand(*runtime.executor, std::move(request),
                                                                     runtime.variables, onError, onResult,
                                                                     runtime.commandContext);
        if (!sent && control) {
            qInfo().noquote() << QStringLiteral("%1: Cannot execute - no target (group: %2)")
                                     .arg(choice.names.logName, groupName);
            showOutcome(false);
        }
        co_return;
    }
    if (choice.commandId && binding.command) {
        const QString name = binding.command->name;
        const LayoutCommand command = *binding.command;
        const Json selected(value.toStdString());
        const bool sent = co_await queueStandaloneDropdownCommand(*runtime.executor, command,
                                                                  choice.customValueMappings, runtime.deviceIp,
                                                                  selected, runtime.variables, onError, onResult,
                                                                  runtime.commandContext);
        if (!sent && control) {
            qInfo().noquote() << QStringLiteral("%1: Cannot execute command \"%2\" - no target")
                                     .arg(choice.names.logName, name);
            showOutcome(false);
        }
        co_return;
    }
    // Nothing to send: a choice without a command reports itself as failed.
    showOutcome(false);
}

// A selector whose list opens below it, inside its window.
class BelowSelector : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // A short list shows every entry, without scroll arrows, as far as the
        // window has room: the list asks for the height of its rows, so the
        // popup opens that tall instead of being stretched after it is shown
        // (its scroll arrows would then stay and take the room again).
        int rows = 0;
        if (count() <= maxVisibleItems())
            for (int row = 0; row < count(); ++row)
                rows += view()->sizeHintForRow(row);
        view()->setMinimumHeight(std::min(rows, window()->height()));
        QComboBox::showPopup();
        QWidget *list = view() ? view()->window() : nullptr;
        if (!list || list == window())
            return;
        const QRect frame(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        list->move(placeInside(frame, list->size(), mapToGlobal(QPoint(0, height()))));
    }
};

QPainterPath tileShape(const QRectF &box, ButtonShape shape, double borderRadius)
{
    QPainterPath path;
    switch (shape) {
    case ButtonShape::circle: {
        const qreal diameter = std::min(box.width(), box.height());
        path.addEllipse(QRectF(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter));
        break;
    }
    case ButtonShape::roundedRectangle: {
        const qreal radius = std::clamp<qreal>(borderRadius, 0, std::min(box.width(), box.height()) / 2);
        path.addRoundedRect(box, radius, radius);
        break;
    }
    case ButtonShape::square:
    case ButtonShape::rectangle:
        path.addRect(box);
        break;
    }
    return path;
}

} // namespace

QStringList effectiveDropdownOptions(const QStringList &own, const std::optional<ButtonGroup> &group,
                                     GroupChildType kind)
{
    if (groupIsOfKind(group, kind) && group->optionsList && !group->optionsList->isEmpty())
        return *group->optionsList;
    return own;
}

QStringList effectiveDropdownLabels(const std::optional<QStringList> &own, const std::optional<ButtonGroup> &group,
                                    GroupChildType kind)
{
    if (own && !own->isEmpty())
        return *own;
    if (groupIsOfKind(group, kind) && group->optionsDisplayLabels && !group->optionsDisplayLabels->isEmpty())
        return *group->optionsDisplayLabels;
    return own.value_or(QStringList());
}

QString dropdownOptionText(const QStringList &options, const QStringList &labels, int index)
{
    if (index >= 0 && index < labels.size() && !labels.at(index).isEmpty())
        return labels.at(index);
    return index >= 0 && index < options.size() ? options.at(index) : QString();
}

DropdownEntries dropdownEntries(const QStringList &options, const QStringList &labels,
                                const std::shared_ptr<LayoutVariable> &variable)
{
    DropdownEntries result;
    const std::optional<QString> valueText = boundValueText(variable);
    const std::optional<QString> match =
        variable ? matchVariableValueToOptionString(valueText, options, variable->type) : std::nullopt;
    if (variable && !match && !options.isEmpty()) {
        result.entries << DropdownEntry{kDropdownPlaceholder, kDropdownPlaceholder, true};
        result.current = 0;
    }
    const int offset = int(result.entries.size());
    for (int i = 0; i < options.size(); ++i)
        result.entries << DropdownEntry{options.at(i), dropdownOptionText(options, labels, i), false};
    if (variable && match)
        result.current = offset + int(options.indexOf(*match));
    else if (!variable && !options.isEmpty())
        result.current = 0;
    return result;
}

LayoutDropdown::LayoutDropdown(DropdownComponent component, LayoutDropdownBinding binding, ControlRuntime runtime,
                               QWidget *parent)
    : QWidget(parent), m_component(std::move(component)), m_binding(std::move(binding)),
      m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("dropdown_") + m_component.id);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_selector = new BelowSelector(this);
    m_selector->setObjectName(QStringLiteral("dropdownSelector"));
    m_selector->setFrame(false);
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_selector->setMinimumContentsLength(1);
    m_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    box->addWidget(m_selector);
    m_selector->setEnabled(!m_runtime.isEditMode);
    m_selector->setFocusPolicy(m_runtime.isEditMode ? Qt::NoFocus : Qt::StrongFocus);
    if (!m_runtime.isEditMode)
        m_selector->setCursor(Qt::PointingHandCursor);
    connect(m_selector, &QComboBox::activated, this, &LayoutDropdown::choose);
    m_listener.bind(m_binding.variable, this, [this] { refresh(); });
    refresh();
}

void LayoutDropdown::refresh()
{
    const QStringList options = effectiveDropdownOptions(m_component.options, m_binding.group, GroupChildType::dropdown);
    const QStringList labels =
        effectiveDropdownLabels(m_component.displayLabels, m_binding.group, GroupChildType::dropdown);
    m_entries = dropdownEntries(options, labels, m_binding.variable);
    const QSignalBlocker quiet(m_selector);
    m_selector->clear();
    for (const DropdownEntry &entry : m_entries.entries) {
        m_selector->addItem(entry.text, entry.value);
        m_selector->setItemData(m_selector->count() - 1, entry.text, Qt::ToolTipRole);
    }
    m_selector->setCurrentIndex(m_entries.current);
}

void LayoutDropdown::choose(int index)
{
    if (m_runtime.isEditMode || index < 0 || index >= m_entries.entries.size())
        return;
    const DropdownEntry entry = m_entries.entries.at(index);
    if (entry.placeholder) {
        if (m_binding.variable)
            m_binding.variable->setValue(Json());
        refresh();
        return;
    }
    if (m_binding.variable)
        m_binding.variable->setValue(Json(entry.value.toStdString()));
    // Without a variable the selector shows its first option again.
    refresh();
    ChoiceCommand choice{{GroupChildType::dropdown, QStringLiteral("LayoutDropdown"),
                          QStringLiteral("Dropdown command")},
                         m_component.id,
                         m_component.customValueMappings,
                         m_component.commandId,
                         m_binding};
    detach(runChoiceCommand(QPointer<QWidget>(this), m_runtime, std::move(choice), entry.value),
           QStringLiteral("Dropdown command"));
}

LayoutDropdownWithLabel::LayoutDropdownWithLabel(DropdownWithLabelComponent component, LayoutDropdownBinding binding,
                                                 ControlRuntime runtime, QWidget *parent)
    : PressableControl(parent), m_component(std::move(component)), m_binding(std::move(binding)),
      m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("dropdownWithLabel_") + m_component.id);
    setInteractive(!m_runtime.isEditMode);
    connect(this, &PressableControl::tapped, this, &LayoutDropdownWithLabel::openMenu);
    m_listener.bind(m_binding.variable, this, [this] { update(); });
}

QStringList LayoutDropdownWithLabel::options() const
{
    return effectiveDropdownOptions(m_component.options, m_binding.group, GroupChildType::dropdownWithLabel);
}

QStringList LayoutDropdownWithLabel::optionTexts() const
{
    const QStringList all = options();
    const QStringList labels =
        effectiveDropdownLabels(m_component.displayLabels, m_binding.group, GroupChildType::dropdownWithLabel);
    QStringList texts;
    for (int i = 0; i < all.size(); ++i)
        texts << dropdownOptionText(all, labels, i);
    return texts;
}

QString LayoutDropdownWithLabel::valueText() const
{
    const QStringList all = options();
    const QStringList texts = optionTexts();
    if (!m_binding.variable)
        return texts.isEmpty() ? QString() : texts.first();
    const std::optional<QString> value = boundValueText(m_binding.variable);
    if (!value)
        return kDropdownPlaceholder;
    const std::optional<QString> match = matchVariableValueToOptionString(value, all, m_binding.variable->type);
    const int index = int(all.indexOf(match.value_or(*value)));
    return index >= 0 ? texts.at(index) : *value;
}

void LayoutDropdownWithLabel::openMenu()
{
    if (m_runtime.isEditMode || !isVisible() || ControlMenu::openFor(this))
        return;
    const QStringList texts = optionTexts();
    if (texts.isEmpty())
        return;
    ControlMenuLook look;
    const ColorScheme scheme = colorScheme();
    look.background = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    look.text = m_component.valueColor.value_or(QColor(Qt::white));
    look.fontSize = 12;
    const QStringList all = options();
    int current = 0;
    if (const auto value = boundValueText(m_binding.variable)) {
        const auto match = matchVariableValueToOptionString(value, all, m_binding.variable->type);
        current = std::max(0, int(all.indexOf(match.value_or(*value))));
    }
    auto *menu = new ControlMenu(this, texts, kLabelledMenuMaxHeight, look, current);
    detach(awaitMenu(menu->outcome()), QStringLiteral("Dropdown menu"));
}

QCoro::Task<> LayoutDropdownWithLabel::awaitMenu(QFuture<int> outcome)
{
    QPointer<LayoutDropdownWithLabel> self(this);
    const int picked = co_await outcome;
    if (!self || picked < 0)
        co_return;
    const QStringList all = self->options();
    if (picked < all.size())
        self->choose(all.at(picked));
}

void LayoutDropdownWithLabel::choose(const QString &option)
{
    if (m_runtime.isEditMode)
        return;
    if (m_binding.variable)
        m_binding.variable->setValue(Json(option.toStdString()));
    update();
    if (hasText(m_component.macroId) && m_runtime.macroEngine) {
        detach(runMacro(*m_component.macroId), QStringLiteral("Dropdown macro"));
        return;
    }
    ChoiceCommand choice{{GroupChildType::dropdownWithLabel, QStringLiteral("LayoutDropdownWithLabel"),
                          QStringLiteral("Dropdown Button command")},
                         m_component.id,
                         m_component.customValueMappings,
                         m_component.commandId,
                         m_binding};
    detach(runChoiceCommand(QPointer<QWidget>(this), m_runtime, std::move(choice), option),
           QStringLiteral("Dropdown command"));
}

QCoro::Task<> LayoutDropdownWithLabel::runMacro(QString macroId)
{
    QPointer<LayoutDropdownWithLabel> self(this);
    const bool feedback = m_runtime.showFeedbackBubbles;
    const QString logPrefix = QStringLiteral("LayoutDropdownWithLabel macro error: ");
    const bool success = co_await runControlMacro(m_runtime, macroId, logPrefix);
    // A macro that reports failure shows as one.
    if (self)
        ButtonFeedback::showOutcome(self, feedback, success);
}

void LayoutDropdownWithLabel::keyPressEvent(QKeyEvent *event)
{
    const bool opens = event->key() == Qt::Key_Down
                       && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::AltModifier);
    if (opens && isInteractive()) {
        openMenu();
        return;
    }
    PressableControl::keyPressEvent(event);
}

void LayoutDropdownWithLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF box(rect());
    const QPainterPath shape = tileShape(box, m_component.shape, m_component.borderRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, m_component.backgroundColor.value_or(QColor(0xFF2196F3u)));
    const LabelTextStyle captionStyle =
        buildLabelTextStyle(m_component.bold, m_component.labelColor.value_or(QColor(Qt::white)),
                            m_component.fontSize.value_or(11), m_component.italic, m_component.underline, 1.0);
    const LabelTextStyle valueStyle =
        buildLabelTextStyle(m_component.bold, m_component.valueColor.value_or(QColor(Qt::white)),
                            m_component.fontSize.value_or(12), m_component.italic, m_component.underline, 1.0);
    if (isDown()) {
        QColor ink = valueStyle.color;
        ink.setAlphaF(0.12f);
        painter.fillPath(shape, ink);
    }
    const qreal pad = 4;
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
    const QRectF bottom(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
    OutlinedLabelText::paint(painter, top, m_component.label, captionStyle, font(), Qt::AlignCenter,
                             m_component.labelOutline, m_component.labelOutlineColor);
    OutlinedLabelText::paint(painter, bottom, valueText(), valueStyle, font(), Qt::AlignCenter,
                             m_component.labelOutline, m_component.labelOutlineColor);
}

} // namespace kelzo::layout
