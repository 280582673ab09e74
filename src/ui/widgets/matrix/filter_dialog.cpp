#include "ui/widgets/matrix/filter_dialog.h"

#include "core/matrix/chip_model.h"
#include "core/matrix/port_filter.h"
#include "ui/app/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

constexpr int kSideBySideWidth = 450;

bool shownFlag(const Json *entry)
{
    if (!entry || !entry->contains("show") || !(*entry)["show"].is_boolean())
        return true;
    return (*entry)["show"].get<bool>();
}

QFrame *divider(QFrame::Shape shape)
{
    auto *line = new QFrame;
    line->setFrameShape(shape);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colorScheme().outline.name()));
    return line;
}

} // namespace

FilterDialog::FilterDialog(DeviceObjectPtr device, const QString &inputNameField, const QString &outputNameField,
                           QWidget *parent)
    : QDialog(parent), m_device(std::move(device)), m_inputNameField(inputNameField), m_outputNameField(outputNameField)
{
    setObjectName(QStringLiteral("filterDialog"));
    setModal(true);
    for (const QString &kind : {QStringLiteral("inputs"), QStringLiteral("outputs")}) {
        const int length = portLength(m_device->ports, kind);
        for (int i = 0; i < length; ++i)
            flagList(kind).append(shownFlag(portData(m_device->ports, kind, i)));
    }

    QWidget *host = parent ? parent->window() : this;
    const int contentHeight = host->height() * 60 / 100;
    const bool sideBySide = host->width() >= kSideBySideWidth;
    auto *layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setFixedHeight(std::max(contentHeight, 120));
    QBoxLayout *columns = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(content))
                                     : static_cast<QBoxLayout *>(new QVBoxLayout(content));
    columns->setContentsMargins(0, 0, 0, 0);
    QWidget *inputs = buildPortColumn(QStringLiteral("inputs"));
    QWidget *outputs = buildPortColumn(QStringLiteral("outputs"));
    columns->addWidget(inputs, 1);
    columns->addWidget(divider(sideBySide ? QFrame::VLine : QFrame::HLine));
    columns->addWidget(outputs, 1);
    if (!sideBySide) {
        const int columnHeight = (contentHeight - 16) / 2;
        inputs->setFixedHeight(std::max(columnHeight, 40));
        outputs->setFixedHeight(std::max(columnHeight, 40));
    }
    content->setProperty("sideBySide", sideBySide);
    content->setObjectName(QStringLiteral("filterContent"));
    layout->addWidget(content);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter closes the dialog; "All" and "None" act only when focused.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    if (parent)
        resize(std::min(host->width() - 32, 640), sizeHint().height());
}

QList<bool> &FilterDialog::flagList(const QString &kind)
{
    return kind == QLatin1String("inputs") ? m_inputFlags : m_outputFlags;
}

const QList<bool> &FilterDialog::flags(const QString &kind) const
{
    return kind == QLatin1String("inputs") ? m_inputFlags : m_outputFlags;
}

QWidget *FilterDialog::buildSelectButton(const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setObjectName(text.toLower() + QStringLiteral("Button"));
    button->setStyleSheet(QStringLiteral("padding: 2px 6px;"));
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QWidget *FilterDialog::buildPortColumn(const QString &kind)
{
    const bool inputs = kind == QLatin1String("inputs");
    auto *column = new QWidget;
    column->setObjectName(kind + QStringLiteral("Column"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(inputs ? QStringLiteral("Inputs") : QStringLiteral("Outputs"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title);
    heading->addStretch(1);
    heading->addWidget(buildSelectButton(QStringLiteral("All"), [this, kind] { setAll(kind, true); }));
    heading->addWidget(buildSelectButton(QStringLiteral("None"), [this, kind] { setAll(kind, false); }));
    layout->addLayout(heading);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget;
    auto *rowLayout = new QVBoxLayout(rows);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    const std::string nameField = (inputs ? m_inputNameField : m_outputNameField).toStdString();
    QList<QCheckBox *> &boxes = m_boxes[kind];
    const int length = portLength(m_device->ports, kind);
    for (int i = 0; i < length; ++i) {
        const Json *entry = portData(m_device->ports, kind, i);
        if (!entry) {
            boxes.append(nullptr);
            continue;
        }
        QList<bool> &flags = flagList(kind);
        if (i >= flags.size())
            flags.append(shownFlag(entry));
        QString label = entry->contains(nameField) ? portText((*entry)[nameField]) : QString();
        if (label.isEmpty())
            label = (inputs ? QStringLiteral("Input ") : QStringLiteral("Output ")) + QString::number(i + 1);
        auto *box = new QCheckBox(label);
        box->setChecked(flags.value(i, true));
        connect(box, &QCheckBox::toggled, this, [this, kind, i](bool value) { setFlag(kind, i, value); });
        rowLayout->addWidget(box);
        boxes.append(box);
    }
    rowLayout->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return column;
}

void FilterDialog::setFlag(const QString &kind, int index, bool value)
{
    QList<bool> &flags = flagList(kind);
    if (index < flags.size())
        flags[index] = value;
    // Looked up anew: a poll may have replaced the port map while the dialog is open.
    if (Json *entry = portData(m_device->ports, kind, index))
        (*entry)["show"] = value;
}

void FilterDialog::setAll(const QString &kind, bool value)
{
    const int length = portLength(m_device->ports, kind);
    for (int i = 0; i < length; ++i) {
        setFlag(kind, i, value);
        if (QCheckBox *box = m_boxes.value(kind).value(i)) {
            const QSignalBlocker blocker(box);
            box->setChecked(value);
        }
    }
}

void FilterDialog::done(int result)
{
    // Every way out makes the routing pages redraw with the new flags.
    if (!m_closed) {
        m_closed = true;
        m_device->bumpRefresh();
    }
    QDialog::done(result);
}

} // namespace kelzo
