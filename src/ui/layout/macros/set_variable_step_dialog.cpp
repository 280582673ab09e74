/*
 * Builds a set-variable step from a destination, an operation and either a source variable or a
 * typed value. Macro and layout variables share the lists, so the dialog works with keys, "m:" or
 * "l:" before the id, and turns them back into plain ids for the Save check and the answer. The
 * choose methods update m_destKey, m_op and m_sourceKey, then call refresh(), which sets the
 * widgets and the Save state from them. answer() reads the same members, plus the value field's
 * text unless the operation is copy.
 */
#include "ui/layout/macros/set_variable_step_dialog.h"

#include "core/layout/macros/macro_step_values.h"
#include "core/layout/model/layout_json.h"
#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace kelzo::layout {

namespace {

const QString kMacroHeader = QStringLiteral("__hdr_macro__");
const QString kLayoutHeader = QStringLiteral("__hdr_layout__");

bool isHeaderKey(const QString &key)
{
    return key.startsWith(QStringLiteral("__hdr_"));
}

} // namespace

SetVariableStepDialog::SetVariableStepDialog(Inputs inputs, QWidget *parent)
    : StepDialogFrame(tr("Set Variable Step"), 360, parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("setVariableStepDialog"));
    m_op = m_inputs.initialOp;
    // An initial destination that matches no variable leaves m_destKey empty rather than taking
    // the default, so Save stays off until one is chosen.
    m_destKey = m_inputs.initialDestId ? encodeId(m_inputs.initialDestId) : defaultDestKey();
    m_sourceKey = m_inputs.initialSourceId ? encodeId(m_inputs.initialSourceId) : defaultSourceKey(m_destKey);
    // Must come before the variableCombo() calls, which fill their lists from m_items.
    m_items = buildItems();

    auto *note = new QLabel(
        tr("Layout destinations update live UI. Macro destinations are per-run scratch for placeholders and loops."));
    note->setObjectName(QStringLiteral("scopeNote"));
    note->setWordWrap(true);
    setTextRole(note, TextRole::secondary);
    addToColumn(note);

    m_destCombo = variableCombo(QStringLiteral("destinationCombo"));
    addToColumn(labelledField(tr("Destination variable"), m_destCombo));
    connect(m_destCombo, &QComboBox::activated, this,
            [this](int index) { chooseDestination(m_destCombo->itemData(index).toString()); });

    m_opCombo = new QComboBox;
    m_opCombo->setObjectName(QStringLiteral("operationCombo"));
    m_opCombo->addItem(tr("Set"), QStringLiteral("set"));
    m_opCombo->addItem(tr("Increment"), QStringLiteral("increment"));
    m_opCombo->addItem(tr("Decrement"), QStringLiteral("decrement"));
    m_opCombo->addItem(tr("Copy from…"), QStringLiteral("copy"));
    addToColumn(labelledField(tr("Operation"), m_opCombo));
    connect(m_opCombo, &QComboBox::activated, this,
            [this](int index) { chooseOperation(m_opCombo->itemData(index).toString()); });

    m_sourceCombo = variableCombo(QStringLiteral("sourceCombo"));
    m_sourceBox = labelledField(tr("Source variable"), m_sourceCombo);
    addToColumn(m_sourceBox);
    connect(m_sourceCombo, &QComboBox::activated, this,
            [this](int index) { chooseSource(m_sourceCombo->itemData(index).toString()); });

    // Without a stored value, set starts blank and the other operations start at 1. This is
    // decided once; switching the operation later leaves the text as it is.
    const QString startText = m_inputs.initialValue.is_null() ? (m_op == QStringLiteral("set") ? QString() : QStringLiteral("1"))
                                                         : layout::valueText(m_inputs.initialValue);
    m_valueController = addTextField(QStringLiteral("valueField"), QString(), startText);
    m_valueBox = m_valueController->parentWidget();
    // The label is kept because refresh() rewrites it to suit the operation.
    m_valueLabel = m_valueBox->findChild<QLabel *>(QStringLiteral("fieldLabel"));

    if (m_inputs.macroVariables.isEmpty() && m_inputs.layoutVariables.isEmpty()) {
        auto *empty = new QLabel(
            tr("No variables yet. Create a layout variable (Variables page) or a macro variable above."));
        empty->setObjectName(QStringLiteral("noVariablesNote"));
        empty->setWordWrap(true);
        setTextRole(empty, TextRole::banner);
        addToColumn(empty);
        m_destCombo->setEnabled(false);
        m_sourceCombo->setEnabled(false);
    }
    // Hidden fields take no room in the size the dialog asks for.
    refresh();
    finishButtons();
    // Applies the Save state once more now that finishButtons() has run.
    refresh();
}

QComboBox *SetVariableStepDialog::variableCombo(const QString &objectName)
{
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    for (const Item &item : m_items) {
        combo->addItem(item.label, item.key);
        if (item.header) {
            // The entry just added is the last row. Clearing both flags keeps a heading from being
            // picked with mouse or keyboard.
            QStandardItem *entry = model->item(combo->count() - 1);
            entry->setFlags(entry->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            QFont font = combo->font();
            font.setBold(true);
            font.setPixelSize(TextSizes::labelSmall);
            entry->setFont(font);
        }
    }
    return combo;
}

// Layout variables are searched first, so an id found in both lists becomes an "l:" key. An id x
// held just by a macro variable gives "m:x", and an unknown id gives nothing.
std::optional<QString> SetVariableStepDialog::encodeId(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const auto &variable : m_inputs.layoutVariables)
        if (variable->id == *id)
            return QStringLiteral("l:") + *id;
    for (const MacroVariable &variable : m_inputs.macroVariables)
        if (variable.id == *id)
            return QStringLiteral("m:") + *id;
    return std::nullopt;
}

// Drops the two-character prefix, so "l:speed" gives "speed". A key without a known prefix, such
// as a heading's, gives nothing.
std::optional<QString> SetVariableStepDialog::decodeId(const std::optional<QString> &key)
{
    if (key && (key->startsWith(QStringLiteral("m:")) || key->startsWith(QStringLiteral("l:"))))
        return key->mid(2);
    return std::nullopt;
}

std::optional<QString> SetVariableStepDialog::defaultDestKey() const
{
    if (!m_inputs.layoutVariables.isEmpty())
        return QStringLiteral("l:") + m_inputs.layoutVariables.first()->id;
    if (!m_inputs.macroVariables.isEmpty())
        return QStringLiteral("m:") + m_inputs.macroVariables.first().id;
    return std::nullopt;
}

// Takes the first variable that is not the destination, layout variables before macro variables.
// With layout variables a and b, destination "l:a" gives "l:b" and an empty destination gives
// "l:a". If the destination is the only variable, its own key comes back.
std::optional<QString> SetVariableStepDialog::defaultSourceKey(const std::optional<QString> &destKey) const
{
    for (const auto &variable : m_inputs.layoutVariables)
        if (QString key = QStringLiteral("l:") + variable->id; key != destKey)
            return key;
    for (const MacroVariable &variable : m_inputs.macroVariables)
        if (QString key = QStringLiteral("m:") + variable.id; key != destKey)
            return key;
    return destKey;
}

QList<SetVariableStepDialog::Item> SetVariableStepDialog::buildItems() const
{
    QList<Item> items;
    if (!m_inputs.macroVariables.isEmpty()) {
        items.append({tr("Macro variables"), kMacroHeader, true});
        for (const MacroVariable &variable : m_inputs.macroVariables)
            items.append({variable.name, QStringLiteral("m:") + variable.id});
    }
    if (!m_inputs.layoutVariables.isEmpty()) {
        items.append({tr("Layout variables"), kLayoutHeader, true});
        for (const auto &variable : m_inputs.layoutVariables)
            items.append({variable->name, QStringLiteral("l:") + variable->id});
    }
    return items;
}

// Headings sit in the same list as variables, so a matching key alone is not enough.
bool SetVariableStepDialog::isSelectable(const std::optional<QString> &key, const QList<Item> &items)
{
    if (!key)
        return false;
    return std::any_of(items.begin(), items.end(), [&](const Item &item) { return !item.header && item.key == *key; });
}

void SetVariableStepDialog::chooseDestination(const QString &key)
{
    if (key.isEmpty() || isHeaderKey(key)) {
        // Puts the list back on the destination held before, as m_destKey has not changed.
        refresh();
        return;
    }
    m_destKey = key;
    // Moving the destination onto the current copy source would copy a variable to itself, so
    // another source is looked for. With other operations the source is left alone, and
    // chooseOperation() makes the same check when copy is picked.
    if (m_op == QStringLiteral("copy") && m_sourceKey == m_destKey)
        m_sourceKey = defaultSourceKey(m_destKey);
    refresh();
}

void SetVariableStepDialog::chooseOperation(const QString &operation)
{
    m_op = operation.isEmpty() ? QStringLiteral("set") : operation;
    if (m_op == QStringLiteral("copy") && (!m_sourceKey || m_sourceKey == m_destKey))
        m_sourceKey = defaultSourceKey(m_destKey);
    refresh();
}

void SetVariableStepDialog::chooseSource(const QString &key)
{
    if (!key.isEmpty() && !isHeaderKey(key))
        m_sourceKey = key;
    refresh();
}

void SetVariableStepDialog::refresh()
{
    showId(m_destCombo, isSelectable(m_destKey, m_items) ? m_destKey : std::nullopt);
    showId(m_sourceCombo, isSelectable(m_sourceKey, m_items) ? m_sourceKey : std::nullopt);
    showId(m_opCombo, m_op);
    const bool copy = m_op == QStringLiteral("copy");
    m_sourceBox->setVisible(copy);
    m_valueBox->setVisible(!copy);
    const bool set = m_op == QStringLiteral("set");
    m_valueLabel->setText(set ? tr("Value (number or text)") : tr("Amount (default 1)"));
    // The hint suits on-screen keyboards and does not restrict what can be typed.
    m_valueController->setInputMethodHints(set ? Qt::ImhNone : Qt::ImhFormattedNumbersOnly);
    const std::optional<QString> destination = decodeId(m_destKey);
    const std::optional<QString> source = decodeId(m_sourceKey);
    // Copy needs a destination and a source; the other operations need just a destination, because
    // the value text is not checked here. The empty test covers a bare "l:" or "m:", whose id part
    // has no characters.
    setSaveEnabled(destination && !destination->isEmpty() && (!copy || (source && !source->isEmpty())));
}

// Dereferences the decoded destination, so m_destKey must hold a variable's key, the condition
// refresh() sets for Save. Copy fills in sourceId; the other operations fill in value, parsed with
// the operation in view.
void SetVariableStepDialog::answer()
{
    if (!m_inputs.onSave)
        return;
    SetVariableAnswer result;
    result.destinationId = *decodeId(m_destKey);
    result.operation = m_op;
    if (m_op == QStringLiteral("copy"))
        result.sourceId = decodeId(m_sourceKey);
    else
        result.value = MacroStepValues::parseLiteral(m_valueController->text(), m_op);
    m_inputs.onSave(result);
}

} // namespace kelzo::layout
