/*
 * Builds the page for creating or editing a macro: four cards of widgets laid over one form
 * object, m_form, which holds the whole draft. Field and switch handlers write straight into the
 * form, while changes to the steps or macro variables alter the form and then ask for a redraw,
 * which rebuilds the tiles and variable rows from it. Those redraws are put off to the next event
 * loop turn, because the widget that raised the change is about to be replaced. Handlers carry
 * list indexes fixed when their widgets were built, so a change of order or length must be
 * followed by a redraw. Saving turns the form into a macro, passes it to the callback and closes
 * the page, and closing takes effect once only.
 */
#include "ui/layout/macros/macro_editor_page.h"

#include "core/layout/macros/macro_step_titles.h"
#include "core/layout/model/layout_model.h"
#include "ui/base/empty_layout.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/macro_editor_step_tiles.h"
#include "ui/layout/macros/macro_loop_block.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/base/popup_menu.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Upper width of the card column in pixels. In a 1400 pixel wide viewport, 1368 remain inside the
// 16 pixel side margins, so the column stops at 960 and the other 408 go to the stretches beside
// it.
constexpr int kMaxContentWidth = 960;

// Returns the frame and hands its layout back through column, which is written without a check and
// so must not be null. The frame owns the layout and the parent owns the frame, so callers delete
// neither.
QFrame *newCard(const QString &objectName, QWidget *parent, QVBoxLayout **column)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    setCard(card);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 14, 16, 14);
    (*column)->setSpacing(10);
    return card;
}

// The text may be empty at first, as with the steps hint, whose words are set on redraw. An object
// name is set only when one is given.
QLabel *newText(const QString &text, TextRole role, QWidget *parent, const QString &objectName = QString())
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    setTextRole(label, role);
    return label;
}

QLineEdit *newField(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

// The base class is initialised before m_inputs, so the title is chosen from inputs.macro before
// the move takes the contents of inputs. A null macro means a new one.
MacroEditorPage::MacroEditorPage(Inputs inputs, QWidget *parent)
    : PageScaffold(inputs.macro ? tr("Edit Macro") : tr("New Macro"), parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("macroEditorPage"));
    // Without a layout from the caller the page owns an empty one, so m_layout is never null and
    // the code below can dereference it freely. A layout passed in is only pointed to and has to
    // outlive the page.
    if (!m_inputs.layout)
        m_emptyLayout = std::make_unique<LayoutModel>();
    m_layout = m_inputs.layout ? m_inputs.layout : m_emptyLayout.get();
    // Must come before the cards are built, since the builders read their starting values from the
    // form.
    m_form = MacroEditorForm::fromMacro(m_inputs.macro, m_layout->ids());

    auto *saveButton = new QPushButton(tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // Keeps Enter in a text field from pressing the button when the page sits inside a dialog.
    saveButton->setAutoDefault(false);
    setAccent(saveButton);
    addAction(saveButton);
    connect(saveButton, &QPushButton::clicked, this, &MacroEditorPage::save);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("macroEditorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 12, 16, 16);
    auto *column = new QWidget(content);
    column->setObjectName(QStringLiteral("macroEditorColumn"));
    column->setMaximumWidth(kMaxContentWidth);
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    // The side stretches have factor 0 and the column factor 1, so the column takes all the width
    // until it reaches its maximum; only then do the stretches grow and centre it.
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    cards->addWidget(buildSettingsCard());
    cards->addWidget(buildStepsCard());
    cards->addWidget(buildVariablesCard());
    cards->addWidget(buildOverlayCard());
    cards->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);

    // The shortcut answers only while focus is on this page or one of its children, so the same
    // keys stay free elsewhere in the window.
    const auto moveShortcut = [this](const QKeySequence &keys, int by) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by] { moveSelected(by); });
    };
    moveShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), -1);
    moveShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), 1);
    // Called directly, not scheduled, because no child widget is in the middle of a click yet. It
    // supplies what the builders left blank: the add button's text, the hint, the step tiles and
    // the variable rows.
    redraw();
}

// Defined where LayoutModel is a complete type, which destroying m_emptyLayout requires.
MacroEditorPage::~MacroEditorPage() = default;

// Fields get their starting text before their signals are connected, so filling them does not
// write back to the form. After that each edit is stored at once, and saving needs no pass over
// the widgets.
QWidget *MacroEditorPage::buildSettingsCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(QStringLiteral("basicSettingsCard"), this, &column);
    column->addWidget(newText(tr("Basic Settings"), TextRole::section, card));
    QLineEdit *name = newField(QStringLiteral("nameField"), m_form.nameText, card);
    connect(name, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.nameText = text; });
    column->addWidget(labelledField(tr("Macro Name"), name, card));

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_trigger = new QComboBox(card);
    m_trigger->setObjectName(QStringLiteral("triggerCombo"));
    m_trigger->addItem(QStringLiteral("manual"), int(MacroTrigger::manual));
    m_trigger->addItem(QStringLiteral("timer"), int(MacroTrigger::timer));
    // The enum value is kept as item data, so the row is looked up instead of assumed: a timer
    // macro finds row 1, a manual one row 0.
    m_trigger->setCurrentIndex(m_trigger->findData(int(m_form.trigger)));
    row->addWidget(labelledField(tr("Trigger"), m_trigger, card), 1);
    QLineEdit *interval = newField(QStringLiteral("intervalField"), m_form.intervalText, card);
    // This only suggests a keypad to on-screen keyboards. It does not validate, and the form keeps
    // whatever was typed as text.
    interval->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(interval, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.intervalText = text; });
    m_intervalBox = labelledField(tr("Interval (s)"), interval, card);
    row->addWidget(m_intervalBox, 1);
    column->addLayout(row);
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so loading a
    // macro does not run chooseTrigger over its stored settings.
    connect(m_trigger, &QComboBox::activated, this, [this](int index) {
        m_form.chooseTrigger(MacroTrigger(m_trigger->itemData(index).toInt()));
        // Choosing a trigger can also change this flag in the form, so the switch is brought back
        // in line. The switch belongs to the overlay card, which is built later, hence the null
        // check.
        if (m_disableIfInProgress)
            m_disableIfInProgress->setChecked(m_form.disableIfInProgress);
        m_intervalBox->setVisible(m_form.trigger == MacroTrigger::timer);
    });
    // The handler above runs only on a choice, so the first state has to be set here by the same
    // rule.
    m_intervalBox->setVisible(m_form.trigger == MacroTrigger::timer);

    auto *enabled = new ToggleSwitch(tr("Enabled"), card);
    enabled->setObjectName(QStringLiteral("enabledSwitch"));
    enabled->setChecked(m_form.enabled);
    connect(enabled, &QCheckBox::toggled, this, [this](bool on) { m_form.enabled = on; });
    column->addWidget(enabled);
    return card;
}

// Builds the frame of the step list and wires the tile signals to the page's methods. The tiles
// emit requests with step indexes; the page changes the form and redraws, so the form stays the
// source of the order shown.
QWidget *MacroEditorPage::buildStepsCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(QStringLiteral("stepsCard"), this, &column);
    auto *heading = new QHBoxLayout;
    heading->addWidget(newText(tr("Steps"), TextRole::section, card), 1);
    m_addButton = new QPushButton(card);
    m_addButton->setObjectName(QStringLiteral("addStepButton"));
    m_addButton->setIcon(materialIcon(QStringLiteral("add"), colorScheme().onSurface, 18));
    m_addButton->setAutoDefault(false);
    connect(m_addButton, &QPushButton::clicked, this, &MacroEditorPage::showAddMenu);
    heading->addWidget(m_addButton);
    column->addLayout(heading);
    m_stepsHint = newText(QString(), TextRole::secondary, card, QStringLiteral("stepsHint"));
    column->addWidget(m_stepsHint);
    m_noSteps = newText(tr("No steps yet. Add a step to define what this macro does."), TextRole::muted, card,
                        QStringLiteral("noStepsText"));
    column->addWidget(m_noSteps);
    m_tiles = new MacroEditorStepTiles(card);
    column->addWidget(m_tiles);
    // A drop is taken once the list has finished its own move.
    connect(m_tiles, &MacroEditorStepTiles::stepMoved, this, [this](int from, int to) {
        QTimer::singleShot(0, this, [this, from, to] { moveStep(from, to); });
    });
    connect(m_tiles, &MacroEditorStepTiles::selectRequested, this, &MacroEditorPage::selectStep);
    connect(m_tiles, &MacroEditorStepTiles::duplicateRequested, this, &MacroEditorPage::duplicateStep);
    connect(m_tiles, &MacroEditorStepTiles::editRequested, this, &MacroEditorPage::editStep);
    connect(m_tiles, &MacroEditorStepTiles::removeRequested, this, &MacroEditorPage::removeStep);
    // The tile list calls back here for the block of a for loop step, because that block's signals
    // must reach the page's handlers for the loop and its body.
    m_tiles->setLoopBlockBuilder([this](int index) { return buildForLoopBlock(index); });
    return card;
}

// The rows live in a container of their own, so a redraw can empty that layout without touching
// the headings or the create button.
QWidget *MacroEditorPage::buildVariablesCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(QStringLiteral("macroVariablesCard"), this, &column);
    column->addWidget(newText(tr("Macro Variables"), TextRole::section, card));
    column->addWidget(newText(tr("Scratch variables for this macro only (loops / placeholders). Layout destinations for "
                                 "Set Variable live on the Variables page and update live UI."),
                              TextRole::secondary, card));
    m_variableRows = new QWidget(card);
    m_variableRowsLayout = new QVBoxLayout(m_variableRows);
    m_variableRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_variableRowsLayout->setSpacing(4);
    column->addWidget(m_variableRows);
    auto *create = new QPushButton(tr("Create macro variable"), card);
    create->setObjectName(QStringLiteral("createMacroVariableButton"));
    create->setIcon(materialIcon(QStringLiteral("add"), colorScheme().onSurface, 18));
    create->setAutoDefault(false);
    connect(create, &QPushButton::clicked, this, &MacroEditorPage::addMacroVariable);
    auto *createRow = new QHBoxLayout;
    createRow->addWidget(create);
    createRow->addStretch(1);
    column->addLayout(createRow);
    return card;
}

// The card starts folded. The header's checked state is the open state, and its toggled signal
// drives the arrow and the body together.
QWidget *MacroEditorPage::buildOverlayCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(QStringLiteral("overlayCard"), this, &column);
    m_overlayHeader = new QToolButton(card);
    m_overlayHeader->setObjectName(QStringLiteral("overlayCardHeader"));
    // The doubled ampersand shows as a single one; alone it would mark a keyboard mnemonic.
    m_overlayHeader->setText(tr("Overlay && advanced"));
    m_overlayHeader->setCheckable(true);
    m_overlayHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_overlayHeader->setArrowType(Qt::RightArrow);
    setButtonKind(m_overlayHeader, ButtonKind::bare);
    column->addWidget(m_overlayHeader);
    column->addWidget(newText(tr("Blocking overlay, disable-if-in-progress"), TextRole::small, card));
    connect(m_overlayHeader, &QToolButton::toggled, this, &MacroEditorPage::setOverlayCardOpen);

    m_overlayBody = new QWidget(card);
    m_overlayBody->setObjectName(QStringLiteral("overlayCardBody"));
    auto *body = new QVBoxLayout(m_overlayBody);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(10);
    body->addWidget(newText(tr("Show a blocking overlay while macro runs to prevent interruption."), TextRole::secondary,
                            m_overlayBody));
    m_disableIfInProgress = new ToggleSwitch(tr("Disable if in progress"), m_overlayBody);
    m_disableIfInProgress->setObjectName(QStringLiteral("disableIfInProgressSwitch"));
    m_disableIfInProgress->setChecked(m_form.disableIfInProgress);
    connect(m_disableIfInProgress, &QCheckBox::toggled, this, [this](bool on) { m_form.disableIfInProgress = on; });
    body->addWidget(m_disableIfInProgress);
    body->addWidget(newText(tr("Do not start this macro again while an instance is already running."), TextRole::small,
                            m_overlayBody));
    auto *showOverlay = new ToggleSwitch(tr("Show Overlay"), m_overlayBody);
    showOverlay->setObjectName(QStringLiteral("showOverlaySwitch"));
    showOverlay->setChecked(m_form.showOverlay);
    body->addWidget(showOverlay);

    m_overlayFields = new QWidget(m_overlayBody);
    auto *fields = new QVBoxLayout(m_overlayFields);
    fields->setContentsMargins(0, 0, 0, 0);
    QLineEdit *message = newField(QStringLiteral("overlayMessageField"), m_form.overlayMessageText, m_overlayFields);
    // The placeholder is display only: with the field left empty, the form's message text is empty
    // too.
    message->setPlaceholderText(tr("Running macro..."));
    connect(message, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.overlayMessageText = text; });
    fields->addWidget(labelledField(tr("Overlay Message"), message, m_overlayFields));
    QLineEdit *timeout = newField(QStringLiteral("overlayTimeoutField"), m_form.overlayTimeoutText, m_overlayFields);
    timeout->setPlaceholderText(tr("Leave empty to wait until completion"));
    timeout->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(timeout, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.overlayTimeoutText = text; });
    fields->addWidget(labelledField(tr("Timeout (ms, optional)"), timeout, m_overlayFields));
    body->addWidget(m_overlayFields);
    // This flag is separate from the body's own visibility. While the card is folded the fields
    // stay hidden whatever is set here, and on opening they appear only if the overlay is switched
    // on.
    m_overlayFields->setVisible(m_form.showOverlay);
    connect(showOverlay, &QCheckBox::toggled, this, [this](bool on) {
        m_form.showOverlay = on;
        m_overlayFields->setVisible(on);
    });
    column->addWidget(m_overlayBody);
    // Matches the unchecked header and its right arrow, as no toggled signal has been sent yet.
    m_overlayBody->setVisible(false);
    return card;
}

// Works both as the header's toggled slot and as a direct call. In a direct call setChecked emits
// toggled and enters this method again with the same value; the comparison is then equal, so the
// nesting ends after one level.
void MacroEditorPage::setOverlayCardOpen(bool open)
{
    if (m_overlayHeader->isChecked() != open)
        m_overlayHeader->setChecked(open);
    m_overlayHeader->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_overlayBody->setVisible(open);
}

void MacroEditorPage::showAddMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("addStepMenu"));
    // A new menu is made on each click, so it must delete itself on closing or menus would pile up
    // as children of the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<QString, StepType> entries[] = {
        {tr("Add Command"), StepType::command},       {tr("Add Wait"), StepType::wait},
        {tr("Add Nested Macro"), StepType::nestedMacro}, {tr("Add For Loop"), StepType::forLoop},
        {tr("Add Set Variable"), StepType::setVariable}, {tr("Add Go to Page"), StepType::pageJump},
    };
    for (const auto &[text, type] : entries) {
        QAction *action = menu->addAction(text);
        // The init capture copies the structured binding into an ordinary variable, as C++17 does
        // not let a lambda capture a binding directly.
        connect(action, &QAction::triggered, this, [this, kind = type] { addStep(kind); });
    }
    popupInWindow(menu, m_addButton);
}

// Merges requests: if three changes arrive before the event loop turns, the first starts the
// timer, the other two return, and one redraw shows the result of all three. The timer has the
// page as its context, so it does not fire once the page is destroyed.
void MacroEditorPage::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    // Deferred: the tile whose button asked for the change is still in its click.
    QTimer::singleShot(0, this, &MacroEditorPage::redraw);
}

// Rebuilds from the form everything that depends on the steps, the selection or the macro
// variables. Text fields and switches outside the tiles are left alone, so their focus and cursor
// survive.
void MacroEditorPage::redraw()
{
    // Cleared first, so that a request made during the redraw starts a new timer and is not lost.
    m_redrawPending = false;
    const MacroStepList &list = m_form.stepList;
    const bool selected = list.selectedStepIndex.has_value();
    m_addButton->setText(selected ? tr("Insert After") : tr("Add Step"));
    m_addButton->setToolTip(selected ? tr("Insert after selected step") : tr("Add step at end"));
    // The stored index counts from zero and the text from one: index 2 reads as step 3. The
    // optional is dereferenced only in the selected branch.
    m_stepsHint->setText(selected ? tr("Selected step %1: new steps insert after it. Click again to clear.")
                                        .arg(*list.selectedStepIndex + 1)
                                  : tr("Tip: Set Variable can target layout variables (live UI) or macro variables. Click "
                                       "a step then Insert After, or Duplicate to fan out copies."));
    m_noSteps->setVisible(list.steps.isEmpty());
    m_tiles->setVisible(!list.steps.isEmpty());
    // The titles object is made anew each time, so step titles follow renamed, added or removed
    // macro variables.
    m_tiles->showSteps(list, MacroStepTitles(*m_layout, m_form.macroVariables));

    // Old rows are dropped as a whole because their handlers hold fixed indexes. After row 0 is
    // removed, the variable from row 1 gets a new row whose buttons carry index 0.
    emptyLayout(m_variableRowsLayout, TakenWidgets::deletedLater);
    for (int index = 0; index < m_form.macroVariables.size(); ++index) {
        const MacroVariable &variable = m_form.macroVariables.at(index);
        auto *row = new QWidget(m_variableRows);
        row->setObjectName(QStringLiteral("macroVariableRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *open = new QPushButton(row);
        open->setObjectName(QStringLiteral("macroVariableOpen"));
        setButtonKind(open, ButtonKind::bare);
        auto *texts = new QVBoxLayout(open);
        texts->setContentsMargins(8, 4, 8, 4);
        texts->setSpacing(0);
        for (auto [text, role] : {std::pair{variable.name, TextRole::body},
                                  std::pair{MacroEditorForm::macroVariableSubtitle(variable), TextRole::small}}) {
            QLabel *label = newText(text, role, open);
            // Without this the labels lying over the button would take the mouse events, and a
            // click on the text would not press it.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
        }
        connect(open, &QPushButton::clicked, this, [this, index] { showEditMacroVariableDialog(index); });
        line->addWidget(open, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeMacroVariableButton"));
        remove->setToolTip(tr("Remove"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 20));
        setButtonKind(remove, ButtonKind::bare);
        connect(remove, &QToolButton::clicked, this, [this, index] { removeMacroVariable(index); });
        line->addWidget(remove);
        m_variableRowsLayout->addWidget(row);
    }
}

// Uses the index returned by the list, since the new step goes after the selected one if there is
// one, and not always at the end. Only a set variable step opens its dialog straight away.
void MacroEditorPage::addStep(StepType type)
{
    const int index = m_form.stepList.addStep(newStepOfType(type, *m_layout, m_form.macroVariables));
    // Has to stay ahead of the dialog's timer below, because zero timers run in the order they
    // were started and the new tile must exist first.
    scheduleRedraw();
    if (type != StepType::setVariable)
        return;
    // After the new tile is drawn, and only while the page still shows.
    QTimer::singleShot(0, this, [this, index] {
        if (isVisible() && !m_closed)
            showSetVariableStepDialog(index, true);
    });
}

// Needs a redraw although no step changes, since the add button's text, the hint and the highlight
// all depend on the selection.
void MacroEditorPage::selectStep(int index)
{
    m_form.stepList.selectStep(index);
    scheduleRedraw();
}

// dropIndex names a gap in the list as it stood before the move, the way a drag and drop reports
// it. Callers that think in final positions must convert first, as moveSelected does.
void MacroEditorPage::moveStep(int oldIndex, int dropIndex)
{
    m_form.stepList.moveStep(oldIndex, dropIndex);
    scheduleRedraw();
}

// Moves the selected step by one place for the keyboard shortcuts. With step 1 selected, moving
// down gives target 2 and drop index 3, the gap behind step 2; moving up gives target 0 and drop
// index 0.
void MacroEditorPage::moveSelected(int by)
{
    const std::optional<int> selected = m_form.stepList.selectedStepIndex;
    if (!selected)
        return;
    // At either end the move is dropped without wrapping: going up from step 0 gives -1, and going
    // down from the last of four gives 4.
    const int target = *selected + by;
    if (target < 0 || target >= m_form.stepList.steps.size())
        return;
    // The drop index counts the list before the move.
    moveStep(*selected, by > 0 ? target + 1 : target);
}

void MacroEditorPage::removeStep(int index)
{
    m_form.stepList.removeStep(index);
    scheduleRedraw();
}

void MacroEditorPage::duplicateStep(int index)
{
    m_form.stepList.duplicateStep(index);
    scheduleRedraw();
}

// Builds the tile for the loop step at index, which must be in range. The block gets no parent
// here, so the caller has to take ownership. Every handler captures index by value, which holds
// until the list changes and the following redraw builds new blocks.
QWidget *MacroEditorPage::buildForLoopBlock(int index)
{
    const MacroStepList &list = m_form.stepList;
    // Comparing an empty optional with index yields false, so with nothing selected or expanded
    // both flags are off.
    auto *block = new MacroLoopBlock(list.steps.at(index), MacroStepTitles(*m_layout, m_form.macroVariables),
                                     m_form.macroVariables, list.selectedStepIndex == index,
                                     list.expandedForLoopIndex == index);
    connect(block, &MacroLoopBlock::tapped, this, [this, index] { selectStep(index); });
    connect(block, &MacroLoopBlock::toggleRequested, this, [this, index] { toggleForLoopExpanded(index); });
    connect(block, &MacroLoopBlock::duplicateRequested, this, [this, index] { duplicateStep(index); });
    connect(block, &MacroLoopBlock::removeRequested, this, [this, index] { removeStep(index); });
    // Each of the four parameter signals passes its own value and leaves the others as nullopt. A
    // count edited to 5 arrives as (index, 5, nullopt, nullopt, nullopt).
    connect(block, &MacroLoopBlock::countEdited, this,
            [this, index](qint64 value) { updateForLoopParams(index, value, std::nullopt, std::nullopt, std::nullopt); });
    connect(block, &MacroLoopBlock::startEdited, this,
            [this, index](qint64 value) { updateForLoopParams(index, std::nullopt, value, std::nullopt, std::nullopt); });
    connect(block, &MacroLoopBlock::stepEdited, this,
            [this, index](qint64 value) { updateForLoopParams(index, std::nullopt, std::nullopt, value, std::nullopt); });
    connect(block, &MacroLoopBlock::variableChosen, this,
            [this, index](const QString &id) { updateForLoopParams(index, std::nullopt, std::nullopt, std::nullopt, id); });
    connect(block, &MacroLoopBlock::addBodyStepRequested, this, [this, index] { addBodyStep(index); });
    connect(block, &MacroLoopBlock::bodyStepMoved, this,
            [this, index](int from, int to) { moveBodyStep(index, from, to); });
    connect(block, &MacroLoopBlock::bodyDuplicateRequested, this,
            [this, index](int position) { duplicateBodyStep(index, position); });
    connect(block, &MacroLoopBlock::bodyEditRequested, this,
            [this, index](int position) { editBodyStep(index, position); });
    connect(block, &MacroLoopBlock::bodyRemoveRequested, this,
            [this, index](int position) { removeBodyStep(index, position); });
    return block;
}

void MacroEditorPage::toggleForLoopExpanded(int index)
{
    m_form.stepList.toggleForLoopExpanded(index);
    scheduleRedraw();
}

// Stores the edited value without the usual redraw, which would replace the block and take the
// focus from the field in use.
void MacroEditorPage::updateForLoopParams(int index, std::optional<qint64> count, std::optional<qint64> start,
                                          std::optional<qint64> step, const std::optional<QString> &variableId)
{
    m_form.stepList.updateForLoopParams(index, count, start, step, variableId);
    // Only the header's title follows, so that the field being typed in stays.
    QListWidgetItem *item = m_tiles->item(index);
    // A missing row, a row without a widget and a tile of another kind all end up as a null block,
    // and then the full redraw is the fallback. The lookup relies on list rows and step indexes
    // being the same numbers.
    if (auto *block = item ? qobject_cast<MacroLoopBlock *>(m_tiles->itemWidget(item)) : nullptr)
        block->setTitle(MacroStepTitles(*m_layout, m_form.macroVariables).loopHeaderTitle(m_form.stepList.steps.at(index)));
    else
        scheduleRedraw();
}

void MacroEditorPage::addBodyStep(int index)
{
    m_form.stepList.addBodyStep(index);
    scheduleRedraw();
}

void MacroEditorPage::moveBodyStep(int index, int oldPosition, int dropPosition)
{
    m_form.stepList.moveBodyStep(index, oldPosition, dropPosition);
    scheduleRedraw();
}

void MacroEditorPage::duplicateBodyStep(int index, int position)
{
    m_form.stepList.duplicateBodyStep(index, position);
    scheduleRedraw();
}

void MacroEditorPage::removeBodyStep(int index, int position)
{
    m_form.stepList.removeBodyStep(index, position);
    scheduleRedraw();
}

// Both indexes are checked before the dialog opens. The dialog works on a copy of the step, and
// the form changes only when the callback delivers the edited one, which goes back by loop index
// and body position.
void MacroEditorPage::editBodyStep(int index, int position)
{
    if (index < 0 || index >= m_form.stepList.steps.size())
        return;
    // A step without a body counts as having an empty one, so every position fails the next check
    // and nothing opens.
    const QList<MacroStep> body = m_form.stepList.steps.at(index).bodySteps.value_or(QList<MacroStep>());
    if (position < 0 || position >= body.size())
        return;
    openEditStepDialog(body.at(position), [this, index, position](const MacroStep &step) {
        m_form.stepList.replaceBodyStep(index, position, step);
        scheduleRedraw();
    });
}

// Swaps in an edited step as a whole. An index that no longer fits the list is ignored, so a late
// result cannot write past the end.
void MacroEditorPage::replaceStep(int index, const MacroStep &step)
{
    if (index < 0 || index >= m_form.stepList.steps.size())
        return;
    m_form.stepList.steps[index] = step;
    scheduleRedraw();
}

void MacroEditorPage::addMacroVariable()
{
    m_form.addMacroVariable(m_layout->ids());
    scheduleRedraw();
}

// The redraw covers the step tiles as well as the variable rows, because step titles are worked
// out from these variables.
void MacroEditorPage::updateMacroVariable(int index, const MacroVariable &variable)
{
    if (index < 0 || index >= m_form.macroVariables.size())
        return;
    m_form.macroVariables[index] = variable;
    scheduleRedraw();
}

// Later variables move down by one, so the remaining rows need the redraw to get handlers with the
// right indexes.
void MacroEditorPage::removeMacroVariable(int index)
{
    if (index < 0 || index >= m_form.macroVariables.size())
        return;
    m_form.macroVariables.removeAt(index);
    scheduleRedraw();
}

// The macro is built from the form before anything closes, and the callback, which may be unset,
// receives it while the page still exists. The check on m_closed keeps a second click from saving
// twice.
void MacroEditorPage::save()
{
    if (m_closed)
        return;
    const LayoutMacro saved = m_form.toMacro();
    if (m_inputs.onSave)
        m_inputs.onSave(saved);
    close();
}

// Runs its effects once. The flag is set before the signal, so a slot that calls close() again
// returns at once.
void MacroEditorPage::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
    // Pops only when this page is on top, since otherwise another page would be removed in its
    // place. With no navigator around the page, the signal alone reports the closing. The pop
    // stays last so that no member is used after the page has left the stack.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

} // namespace kelzo::layout
