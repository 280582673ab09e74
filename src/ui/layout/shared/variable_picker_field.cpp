/*
 * Shows a variable binding as a caption, a clickable box and a help line, and opens a picker sheet
 * on demand. Parameters come in through the constructor or setParams(), and refresh() carries them
 * into the child widgets. A click runs openSheet(), which gives the sheet a copy of them and
 * relays its choice as chosen(); the selection shown here changes only when new parameters arrive.
 */
#include "ui/layout/shared/variable_picker_field.h"

#include "ui/base/theme.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// The box: the summary on one line, a down arrow after it, a magnifier at
// the end, in a thin outline.
class PickerBox : public QAbstractButton
{
public:
    explicit PickerBox(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("variablePickerBox"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setProperty("kelzoElides", true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The 18 pixels are room around the text: a font 16 high gives a box 34 high.
    QSize sizeHint() const override { return {200, fontMetrics().height() + 18}; }
    QSize minimumSizeHint() const override { return {80, fontMetrics().height() + 18}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme();
        const QColor ink = isEnabled() ? QColor(Qt::white) : QColor(0xFF9E9E9Eu);
        painter.setPen(QPen(hasFocus() ? scheme.primary : scheme.outline, hasFocus() ? 2 : 1));
        // The half-pixel inset puts the middle of a 1 pixel line on pixel centres, which keeps it
        // sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const int iconSize = 20;
        const QRect search(width() - iconSize - 8, (height() - iconSize) / 2, iconSize, iconSize);
        painter.drawPixmap(search, materialIconPixmap(QStringLiteral("search"), iconSize, ink, devicePixelRatioF()));
        const QRect arrow(search.left() - iconSize - 2, search.top(), iconSize, iconSize);
        painter.drawPixmap(arrow,
                           materialIconPixmap(QStringLiteral("arrow_drop_down"), iconSize, ink, devicePixelRatioF()));
        // Laid out from the right: at width 200 the magnifier starts at 172, the arrow at 150, and
        // the text gets 136 pixels from 10 on, which leaves 4 before the arrow.
        const QRect textArea(10, 0, arrow.left() - 14, height());
        painter.setPen(ink);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
    }
};

} // namespace

// m_scope is read from m_params because params has been moved from by then; this relies on
// m_params being declared first.
VariablePickerField::VariablePickerField(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)), m_scope(m_params.initialScope)
{
    setObjectName(QStringLiteral("variablePickerField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = new QLabel(this);
    m_caption->setWordWrap(true);
    setTextRole(m_caption, TextRole::fieldCaption);
    column->addWidget(m_caption);
    auto *box = new PickerBox(this);
    m_box = box;
    column->addWidget(box);
    m_help = new QLabel(this);
    m_help->setWordWrap(true);
    setTextRole(m_help, TextRole::secondary);
    column->addWidget(m_help);
    setFocusProxy(box);
    connect(box, &QAbstractButton::clicked, this, [this] { openSheet(); });
    refresh();
}

void VariablePickerField::setParams(Params params)
{
    // A sheet that is already open keeps the copy it was given.
    m_params = std::move(params);
    refresh();
}

// With allowNone an empty variable list still leaves one thing to pick, None.
bool VariablePickerField::isUsable() const { return m_params.allowNone || !m_params.variables.isEmpty(); }

QString VariablePickerField::summaryText() const
{
    if (!isUsable())
        return QStringLiteral("—");
    return variablePickerSummary(m_params.variables, m_params.selectedVariableId, m_params.allowNone,
                                 m_params.showType);
}

void VariablePickerField::refresh()
{
    m_caption->setText(m_params.labelText);
    m_caption->setVisible(!m_params.labelText.isEmpty());
    const bool usable = isUsable();
    // m_box is declared as a QWidget but is always the PickerBox made in the constructor, so the
    // cast holds.
    auto *box = static_cast<QAbstractButton *>(m_box);
    box->setText(summaryText());
    box->setToolTip(summaryText());
    box->setAccessibleName(m_params.labelText.isEmpty() ? QStringLiteral("Variable") : m_params.labelText);
    box->setEnabled(usable);
    const QString help = usable ? m_params.helpText
                                : QStringLiteral("No variables defined — add variables on the Variables page.");
    m_help->setText(help);
    m_help->setVisible(!help.isEmpty());
    box->update();
}

VariablePickerSheet *VariablePickerField::openSheet()
{
    // One sheet at a time: an existing one is returned as it is. The QPointer turns null once the
    // sheet has deleted itself, and a later click then builds a new one.
    if (!isUsable() || m_sheet)
        return m_sheet;
    VariablePickerSheet::Params params;
    params.variables = m_params.variables;
    params.allowedTypes = m_params.allowedTypes;
    params.pageId = m_params.pageId;
    params.group = m_params.group;
    params.selectedVariableId = m_params.selectedVariableId;
    params.allowNone = m_params.allowNone;
    params.showType = m_params.showType;
    params.scope = m_scope;
    m_sheet = new VariablePickerSheet(std::move(params), this);
    // The sheet belongs to the window, not to this field; with this field as the context, Qt drops
    // both connections if the field is destroyed first.
    connect(m_sheet, &VariablePickerSheet::scopeChanged, this,
            [this](VariablePickerScope scope) { m_scope = scope; });
    connect(m_sheet, &VariablePickerSheet::selected, this,
            [this](const std::optional<QString> &id) { Q_EMIT chosen(id); });
    return m_sheet;
}

} // namespace kelzo::layout
