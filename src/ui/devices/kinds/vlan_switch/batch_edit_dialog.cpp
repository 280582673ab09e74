/*
 * Builds the batch form and turns its fields into a PortEditorModel::Batch. The constructor lays
 * out the fields and connects the type and the check box to follow(), which shows or hides the
 * VLAN parts. The dialog reads the model but changes nothing in it: "Apply" only accepts, and
 * batch() gives the wishes to whoever opened it. Hidden fields keep their values, so batch()
 * checks for itself whether VLANs apply.
 */
#include "ui/devices/kinds/vlan_switch/batch_edit_dialog.h"

#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::vlanswitch {

namespace {

// Accepts digits only, so no sign or decimal point, but also an empty text and any length. The
// range is therefore checked in batch().
QLineEdit *digitsField(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

QComboBox *directionChoice(QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    // The item's data answers "descending?", which batch() reads with toBool(). "Ascending" comes
    // first and is thus the default.
    choice->addItem(QStringLiteral("Ascending"), false);
    choice->addItem(QStringLiteral("Descending"), true);
    return choice;
}

QWidget *sideBySide(QWidget *left, QWidget *right, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

} // namespace

// The model is kept as a plain pointer and asked again on each change of a field, so it must
// outlive the dialog. The number of ports in the title is taken once, at opening.
BatchEditDialog::BatchEditDialog(PortEditorModel *model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("batchEditDialog"));
    const int selected = int(model->selected().size());
    setWindowTitle(QStringLiteral("Batch edit %1 ports").arg(selected));
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    setTextRole(title, TextRole::titleMedium);
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);

    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("batchType"));
    // Added without data on purpose: chosenType() knows "Keep current" by its invalid QVariant, so
    // every real type below must carry data.
    m_type->addItem(QStringLiteral("Keep current"));
    for (const QString &type : model->types())
        m_type->addItem(type, type);
    column->addWidget(labelledField(QStringLiteral("Type"), m_type, content));

    m_vlanSection = new QWidget(content);
    auto *vlanColumn = new QVBoxLayout(m_vlanSection);
    vlanColumn->setContentsMargins(0, 0, 0, 0);
    m_assign = new QCheckBox(QStringLiteral("Assign sequential VLANs"), m_vlanSection);
    // Checked before the signals are connected; the follow() that ends the constructor brings the
    // fields into line.
    m_assign->setChecked(true);
    vlanColumn->addWidget(m_assign);
    auto *assignNote = new QLabel(QStringLiteral("Skips 1 and IDs already in use."), m_vlanSection);
    setTextRole(assignNote, TextRole::secondary);
    vlanColumn->addWidget(assignNote);
    m_vlanStart = digitsField(m_vlanSection);
    m_vlanStart->setObjectName(QStringLiteral("vlanStart"));
    m_vlanStart->setText(QString::number(model->suggestedNextInputId()));
    m_vlanDirection = directionChoice(m_vlanSection);
    m_vlanFields = sideBySide(labelledField(QStringLiteral("VLAN start"), m_vlanStart, m_vlanSection),
                              labelledField(QStringLiteral("Direction"), m_vlanDirection, m_vlanSection), m_vlanSection);
    vlanColumn->addWidget(m_vlanFields);
    column->addWidget(m_vlanSection);

    m_prefix = new QLineEdit(content);
    m_prefix->setObjectName(QStringLiteral("aliasPrefix"));
    m_prefix->setPlaceholderText(QStringLiteral("Optional"));
    column->addWidget(labelledField(QStringLiteral("Alias prefix"), m_prefix, content));
    m_aliasIndex = digitsField(content);
    m_aliasIndex->setObjectName(QStringLiteral("aliasIndex"));
    m_aliasIndex->setPlaceholderText(QStringLiteral("Optional"));
    m_aliasDirection = directionChoice(content);
    column->addWidget(sideBySide(labelledField(QStringLiteral("Alias index"), m_aliasIndex, content),
                                 labelledField(QStringLiteral("Alias direction"), m_aliasDirection, content), content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    DialogButtons buttons = addDialogButtons(this, outer, QStringLiteral("Apply"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);

    connect(m_type, &QComboBox::currentIndexChanged, this, &BatchEditDialog::follow);
    connect(m_assign, &QCheckBox::toggled, this, &BatchEditDialog::follow);
    // Leaves 48 pixels of the parent's window free, within 280 to 560. A window 400 wide gives
    // 352, one 300 wide gives 280 instead of 252, and one 1000 wide gives 560, as does having no
    // parent.
    const int available = parent && parent->window() ? parent->window()->width() - 48 : 560;
    setMinimumWidth(std::clamp(available, 280, 560));
    follow();
}

std::optional<QString> BatchEditDialog::chosenType() const
{
    const QVariant type = m_type->currentData();
    if (!type.isValid())
        return std::nullopt;
    return type.toString();
}

void BatchEditDialog::follow()
{
    // An empty chosenType() means that the ports keep their types, and the model then decides by
    // the selected ports. Hiding the section leaves the check box as it was, so the user's choice
    // is back when an input type is chosen again.
    m_vlanSection->setVisible(m_model->batchCoversVlans(chosenType()));
    m_vlanFields->setVisible(m_assign->isChecked());
}

std::optional<PortEditorModel::Batch> BatchEditDialog::batch() const
{
    PortEditorModel::Batch batch;
    batch.type = chosenType();
    batch.aliasPrefix = m_prefix->text().trimmed();
    batch.aliasDescending = m_aliasDirection->currentData().toBool();
    // The limit is tested before the cast to int, so a long row of digits cannot wrap round. An
    // index that is not read or is too large leaves aliasStart as the Batch was made, without a
    // message.
    if (const auto index = decimalOf(m_aliasIndex->text()); index && *index <= kMaxVlan * 1000)
        batch.aliasStart = int(*index);
    batch.vlanDescending = m_vlanDirection->currentData().toBool();
    // Brings the start into 2 to kMaxVlan + 1 before it is narrowed to int: 0 and 1 become 2, and
    // so does a field from which no number is read.
    batch.vlanStart = int(std::clamp<qint64>(decimalOf(m_vlanStart->text()).value_or(2), 2, kMaxVlan + 1));
    // The check box alone is not enough, as it stays checked while its section is hidden for a
    // type without VLANs.
    batch.assignVlans = m_assign->isChecked() && m_model->batchCoversVlans(batch.type);
    // An alias index counts only along with a prefix: "Keep current", no VLANs, a blank prefix and
    // the index 5 still give nothing.
    if (!batch.type && !batch.assignVlans && batch.aliasPrefix.isEmpty())
        return std::nullopt;
    return batch;
}

} // namespace kelzo::vlanswitch
