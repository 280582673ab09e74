/*
 * Lets the user edit a working copy of a layout's canvas settings and hands the result back as a
 * function that writes it into a layout. The constructor copies the settings into members and
 * builds the sections; switches, slider, check boxes and target list then change those members
 * directly. The two size fields differ: save() reads them and stores the sizes only when it
 * accepts the dialog. changes() and applyTo() therefore belong after an accepted save. The layout
 * given to the constructor is not written to.
 */
#include "ui/layout/settings/canvas_settings_dialog.h"

#include "core/layout/model/operation_page.h"
#include "ui/base/theme.h"
#include "ui/widgets/number_field.h"
#include "ui/layout/settings/settings_dialog_frame.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// Marks the data of a heading row, so that the handler in addTargetFields() can tell it from a
// target id.
const QString kHeadingPrefix = QStringLiteral("__hdr_");

// The name is both the key that groups targets and, capitalised, the heading the user reads.
QString className(DesignTargetClass targetClass)
{
    switch (targetClass) {
    case DesignTargetClass::tablet:
        return QStringLiteral("tablet");
    case DesignTargetClass::phone:
        return QStringLiteral("phone");
    case DesignTargetClass::pc:
        break;
    }
    return QStringLiteral("pc");
}

// The built-in targets by class, the classes in the order they first occur.
QList<std::pair<QString, QList<DesignTarget>>> groupedTargets()
{
    QList<std::pair<QString, QList<DesignTarget>>> groups;
    for (const DesignTarget &target : builtInDesignTargets()) {
        const QString name = className(target.targetClass);
        // A list searched by name keeps the order of first occurrence; a sorted map would put the
        // classes in alphabetical order.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &group) { return group.first == name; });
        if (it == groups.end())
            groups.append({name, {target}});
        else
            it->second.append(target);
    }
    return groups;
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Rounds to the nearest whole number, so a size of 1280.4 is shown as 1280. changes() allows for
// this when it decides whether a size was edited.
QString whole(double value)
{
    return shownWholeNumber(qint64(std::llround(value)));
}

QLabel *text(QWidget *parent, const QString &content, TextRole role)
{
    auto *label = new QLabel(content, parent);
    label->setWordWrap(true);
    // The vertical Minimum policy makes the size hint the least height, so the layout does not
    // squeeze the label below it.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setTextRole(label, role);
    return label;
}

// A titled switch row; the title label rides on the switch as "titleLabel"
// so a later refresh can retitle it.
ToggleSwitch *canvasSwitchRow(QWidget *body, QVBoxLayout *form, const QString &title, const QString &subtitle,
                              QLabel **subtitleLabel)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = text(body, title, TextRole::body);
    texts->addWidget(titleLabel);
    QLabel *sub = text(body, subtitle, TextRole::secondary);
    texts->addWidget(sub);
    // Asked for only by a caller that changes the subtitle later, as refreshMode() does.
    if (subtitleLabel)
        *subtitleLabel = sub;
    row->addLayout(texts, 1);
    // The switch has no text of its own because the title is a separate label; the accessible name
    // gives that title to screen readers.
    auto *toggle = new ToggleSwitch(QString(), body);
    toggle->setAccessibleName(title);
    row->addWidget(toggle);
    form->addLayout(row);
    // Stored as a QObject pointer, the type refreshMode() must ask for when it reads the property
    // back before casting it to a label.
    toggle->setProperty("titleLabel", QVariant::fromValue<QObject *>(titleLabel));
    return toggle;
}

QLineEdit *canvasSizeField(QWidget *body, QHBoxLayout *sizes, const QString &caption, double value,
                           const QString &name)
{
    auto *box = new QVBoxLayout;
    box->addWidget(text(body, caption, TextRole::fieldCaption));
    auto *edit = new QLineEdit(whole(value), body);
    edit->setObjectName(name);
    // This only suggests a keyboard layout to an input method and rejects no text; the value is
    // checked when save() reads the field.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAccessibleName(caption);
    box->addWidget(edit);
    // What a size that reads two ways ("1.280") is taken as.
    box->addWidget(refusalNote(edit, body));
    sizes->addLayout(box, 1);
    return edit;
}

// "None", then each class as a heading that cannot be picked, its targets
// indented below it.
QStandardItemModel *designTargetItems(QObject *parent)
{
    // The parent owns the model; addTargetFields() passes the combo box, so both go together.
    auto *items = new QStandardItemModel(parent);
    items->appendRow(new QStandardItem(QStringLiteral("None (adaptive canvas)")));
    // The row carries a value too, so refreshTarget() can find it with the same search as a real
    // target.
    items->item(0)->setData(QStringLiteral("none"), Qt::UserRole);
    for (const auto &[name, targets] : groupedTargets()) {
        auto *heading = new QStandardItem(capitalised(name));
        heading->setData(kHeadingPrefix + name, Qt::UserRole);
        heading->setFlags(Qt::NoItemFlags);
        items->appendRow(heading);
        for (const DesignTarget &target : targets) {
            auto *item = new QStandardItem(QStringLiteral("    ") + target.label + QStringLiteral(" (")
                                           + target.dimensions() + QLatin1Char(')'));
            // The id identifies the row; the visible text with its indent and dimensions is never
            // parsed.
            item->setData(target.id, Qt::UserRole);
            items->appendRow(item);
        }
    }
    return items;
}

} // namespace

// Takes the stored target in two forms, a plain id or an object with an "id" entry; changes()
// writes the object. Only the id is used, so label and size come from the target that
// designTargetById() returns, not from the stored copies. An empty string or an entry of another
// type gives none.
std::optional<DesignTarget> storedDesignTarget(const std::optional<Json> &metadata)
{
    if (!metadata || !metadata->is_object())
        return std::nullopt;
    const auto entry = metadata->find("designTarget");
    if (entry == metadata->end())
        return std::nullopt;
    if (entry->is_string() && !entry->get<std::string>().empty())
        return designTargetById(QString::fromStdString(entry->get<std::string>()));
    if (entry->is_object()) {
        const auto id = entry->find("id");
        if (id != entry->end() && id->is_string())
            return designTargetById(QString::fromStdString(id->get<std::string>()));
    }
    return std::nullopt;
}

QString formatZoomPercent(double zoom)
{
    // Rounding matters because the product can fall just short: 0.57 * 100 is slightly below 57 in
    // binary and would be cut to 56.
    return QString::number(qint64(std::llround(zoom * 100))) + QLatin1Char('%');
}

// Without a page the layout's own size is the reference and the page id stays empty, which
// changes() takes to mean all pages. The reference size is kept as given, with its fraction, for
// the comparison made there.
CanvasSettingsDialog::CanvasSettingsDialog(const LayoutModel &layout, PagePtr page, QWidget *parent)
    : QDialog(parent)
    , m_pageId(page ? page->id : QString())
    , m_referenceWidth(page ? page->canvasWidth : layout.canvasWidth)
    , m_referenceHeight(page ? page->canvasHeight : layout.canvasHeight)
    , m_guides(CanvasGuidesSettings::fromMetadata(layout.metadata))
    , m_zoom(CanvasZoomSettings::fromMetadata(layout.metadata))
    , m_infiniteMode(layout.infiniteCanvasMode)
    , m_designTarget(storedDesignTarget(layout.metadata))
{
    QVBoxLayout *column = addSettingsColumn(this, QStringLiteral("canvasSettingsDialog"), QMargins(20, 16, 20, 16), 8);
    addSettingsTitleRow(this, column, QStringLiteral("Canvas Settings"), true);
    addSettingsDivider(this, column);

    auto *body = new QWidget(this);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 4, 8, 4);
    form->setSpacing(8);
    addZoomFields(body, form);
    addSizeFields(body, form);
    addModeFields(body, form);
    addTargetFields(body, form);
    addGuideFields(body, form);
    form->addStretch(1);
    addSettingsScroll(this, column, body);

    const CancelAcceptRow buttons = addCancelAcceptRow(this, column, QStringLiteral("Save"), QStringLiteral("saveButton"));
    m_cancel = buttons.cancel;
    m_save = buttons.accept;
    // The button runs save() rather than accept(), since save() may refuse and leave the dialog
    // open.
    connect(m_save, &QPushButton::clicked, this, &CanvasSettingsDialog::save);

    // The refresh functions write to widgets from several sections, so they can run only after all
    // the add functions. They also fill the labels that were created empty.
    refreshMode();
    refreshTarget();
    fitSettingsDialog(this, 440, 100000, 0.85);
    resize(maximumSize());
}

void CanvasSettingsDialog::addZoomFields(QWidget *body, QVBoxLayout *form)
{
    auto *zoomRow = new QHBoxLayout;
    zoomRow->addWidget(text(body, QStringLiteral("Default zoom"), TextRole::section), 1);
    m_zoomLabel = text(body, formatZoomPercent(m_zoom.defaultZoom), TextRole::strong);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    zoomRow->addWidget(m_zoomLabel);
    form->addLayout(zoomRow);
    m_slider = new QSlider(Qt::Horizontal, body);
    m_slider->setObjectName(QStringLiteral("zoomSlider"));
    // The slider works in whole percent, 50 to 150 standing for zooms of 0.5 to 1.5.
    m_slider->setRange(50, 150);
    // The clamp affects only the thumb. As the handler is connected further down, setting the
    // start value does not write a rounded zoom back into m_zoom.
    m_slider->setValue(int(std::lround(std::clamp(m_zoom.defaultZoom, 0.5, 1.5) * 100)));
    m_slider->setAccessibleName(QStringLiteral("Default zoom"));
    form->addWidget(m_slider);
    auto *ends = new QHBoxLayout;
    ends->addWidget(text(body, formatZoomPercent(0.5), TextRole::small));
    ends->addStretch(1);
    ends->addWidget(text(body, formatZoomPercent(1.5), TextRole::small));
    form->addLayout(ends);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The label is set from the normalized zoom, so it shows what will be saved and not the
        // raw slider position.
        m_zoom.defaultZoom = CanvasZoomSettings::normalizedDefaultZoom(value / 100.0);
        m_zoomLabel->setText(formatZoomPercent(m_zoom.defaultZoom));
    });

    m_freeZoom = canvasSwitchRow(body, form, QStringLiteral("Free zoom"),
                                 QStringLiteral("Pinch or scroll to zoom. Toolbar zoom stays in edit mode."), nullptr);
    m_freeZoom->setObjectName(QStringLiteral("freeZoomSwitch"));
    m_freeZoom->setChecked(m_zoom.wheelZoomEnabled);
    connect(m_freeZoom, &QCheckBox::toggled, this, [this](bool on) { m_zoom.wheelZoomEnabled = on; });
}

void CanvasSettingsDialog::addSizeFields(QWidget *body, QVBoxLayout *form)
{
    form->addWidget(text(body, QStringLiteral("Document size"), TextRole::section));
    m_sizeHint = text(body, QString(), TextRole::hint);
    // Room for either mode's text, which the switch exchanges while shown.
    m_sizeHint->setMinimumHeight(m_sizeHint->fontMetrics().lineSpacing() * 3 + 4);
    form->addWidget(m_sizeHint);
    auto *sizes = new QHBoxLayout;
    // The field holds the rounded reference size, while m_referenceWidth keeps the exact one.
    m_width = canvasSizeField(body, sizes, QStringLiteral("Width"), m_referenceWidth, QStringLiteral("widthField"));
    m_height = canvasSizeField(body, sizes, QStringLiteral("Height"), m_referenceHeight, QStringLiteral("heightField"));
    form->addLayout(sizes);
    m_error = text(body, QString(), TextRole::fieldError);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->hide();
    form->addWidget(m_error);
    // textEdited is sent for the user's edits but not for setText(), so code that fills the fields
    // has to clear the error itself.
    connect(m_width, &QLineEdit::textEdited, this, &CanvasSettingsDialog::clearSizeError);
    connect(m_height, &QLineEdit::textEdited, this, &CanvasSettingsDialog::clearSizeError);
}

void CanvasSettingsDialog::clearSizeError()
{
    m_error->clear();
    // Hidden as well as emptied, so that the label takes no room in the form.
    m_error->hide();
}

void CanvasSettingsDialog::addModeFields(QWidget *body, QVBoxLayout *form)
{
    form->addWidget(text(body, QStringLiteral("Canvas mode"), TextRole::section));
    m_modeText = text(body, QString(), TextRole::secondary);
    // Room for two lines keeps the rows below in place when refreshMode() exchanges the text, as
    // long as it fits.
    m_modeText->setMinimumHeight(m_modeText->fontMetrics().lineSpacing() * 2 + 4);
    form->addWidget(m_modeText);
    // Title and subtitle start empty, as both depend on the mode and are set by refreshMode().
    m_infinite = canvasSwitchRow(body, form, QString(), QString(), &m_infiniteSubtitle);
    m_infinite->setObjectName(QStringLiteral("infiniteSwitch"));
    // Set before the connection, so the start state does not trigger the handler.
    m_infinite->setChecked(m_infiniteMode);
    connect(m_infinite, &QCheckBox::toggled, this, [this](bool on) {
        m_infiniteMode = on;
        refreshMode();
    });
}

void CanvasSettingsDialog::addTargetFields(QWidget *body, QVBoxLayout *form)
{
    form->addWidget(text(body, QStringLiteral("Design Target"), TextRole::section));
    form->addWidget(text(body,
                         QStringLiteral("Named preset for review insets / fold guidance. Does not change document "
                                        "size unless you apply it."),
                         TextRole::secondary));
    m_target = new QComboBox(body);
    m_target->setObjectName(QStringLiteral("targetChoice"));
    m_target->setAccessibleName(QStringLiteral("Design Target"));
    m_target->setModel(designTargetItems(m_target));
    form->addWidget(m_target);
    m_applySize = new QPushButton(materialIcon(QStringLiteral("aspect_ratio")), QString(), body);
    m_applySize->setObjectName(QStringLiteral("applyTargetSize"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // press this one and replace the sizes being typed.
    m_applySize->setAutoDefault(false);
    form->addWidget(m_applySize, 0, Qt::AlignLeft);
    // activated is sent only when the user picks a row. The setCurrentIndex() call in
    // refreshTarget() does not send it, so the handler does not call itself.
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        const QString value = m_target->itemData(index, Qt::UserRole).toString();
        // Headings are disabled in the model; should one arrive all the same, the list is put back
        // to the current target and m_designTarget stays as it was.
        if (value.startsWith(kHeadingPrefix)) {
            refreshTarget();
            return;
        }
        m_designTarget = value == QLatin1String("none") ? std::nullopt : designTargetById(value);
        refreshTarget();
    });
    connect(m_applySize, &QPushButton::clicked, this, [this] {
        if (!m_designTarget)
            return;
        // Only the fields are filled: the size becomes part of the result when save() accepts it,
        // and the user can still edit it. The error is cleared by hand because setText() does not
        // send textEdited.
        m_width->setText(whole(m_designTarget->width));
        m_height->setText(whole(m_designTarget->height));
        clearSizeError();
    });
}

void CanvasSettingsDialog::addGuideFields(QWidget *body, QVBoxLayout *form)
{
    form->addWidget(text(body, QStringLiteral("Guides"), TextRole::section));
    m_ruler = canvasSwitchRow(body, form, QStringLiteral("Pixel ruler"), QString(), nullptr);
    m_ruler->setObjectName(QStringLiteral("rulerSwitch"));
    m_ruler->setChecked(m_guides.showRuler);
    connect(m_ruler, &QCheckBox::toggled, this, [this](bool on) { m_guides.showRuler = on; });
    form->addWidget(text(body, QStringLiteral("Device frames (opt-in fold guides)"), TextRole::body));
    form->addWidget(text(body,
                         QStringLiteral("Above-the-fold overlay only — not the document size. On a defined canvas, "
                                        "grow canvasHeight for long scroll."),
                         TextRole::secondary));
    // The same grouping as in the target list, but with a check box for each target, since several
    // frames can be on at once. These boxes are independent of the chosen design target.
    for (const auto &[name, targets] : groupedTargets()) {
        form->addWidget(text(body, capitalised(name), TextRole::strong));
        for (const DesignTarget &target : targets)
            addFrameBox(body, form, target);
    }
}

void CanvasSettingsDialog::addFrameBox(QWidget *body, QVBoxLayout *form, const DesignTarget &target)
{
    auto *box = new QCheckBox(target.label, body);
    // frameBox() looks the box up by this name, so the prefix must be the same in both places.
    box->setObjectName(QStringLiteral("frame:") + target.id);
    box->setChecked(m_guides.enabledDeviceIds.contains(target.id));
    setCheckRole(box, CheckRole::groupMember);
    QString size = whole(target.width) + QStringLiteral(" × ") + whole(target.height);
    if (target.orientation == DesignOrientation::portrait)
        size += QStringLiteral(" · portrait");
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(text(body, size, TextRole::small));
    form->addLayout(row);
    // The handler needs its own copy of the id: the target belongs to the temporary groups in
    // addGuideFields() and is gone by the time the box is toggled.
    const QString id = target.id;
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
        // Only the id of the toggled box changes, so an enabled id that has no box here stays in
        // the set.
        if (on)
            m_guides.enabledDeviceIds.insert(id);
        else
            m_guides.enabledDeviceIds.remove(id);
    });
}

QCheckBox *CanvasSettingsDialog::frameBox(const QString &targetId) const
{
    // findChild() gives null when no box has that id, so callers must check the result.
    return findChild<QCheckBox *>(QStringLiteral("frame:") + targetId);
}

// Brings the texts that depend on m_infiniteMode in line with it. It changes no setting, so it can
// be called at any time once the sections exist.
void CanvasSettingsDialog::refreshMode()
{
    m_sizeHint->setText(m_infiniteMode
                            ? QStringLiteral("Optional hint in infinite mode (grid is not bound to it). Saved to every page.")
                            : QStringLiteral("Defined mode: grid ends here. Use a taller height for long scrolling pages. "
                                             "Applies to the open page. Device frames below are the fold only."));
    m_modeText->setText(m_infiniteMode ? QStringLiteral("Infinite — grid follows the view; canvas size is not a bound.")
                                       : QStringLiteral("Defined — grid ends at document size above."));
    // The title is reached through the property set by canvasSwitchRow(); if that is not a label,
    // the title is left alone.
    if (auto *title = qobject_cast<QLabel *>(m_infinite->property("titleLabel").value<QObject *>()))
        title->setText(m_infiniteMode ? QStringLiteral("Infinite canvas") : QStringLiteral("Defined canvas"));
    m_infiniteSubtitle->setText(m_infiniteMode ? QStringLiteral("Switch off for a fixed document frame")
                                               : QStringLiteral("Switch on for an open workspace"));
}

void CanvasSettingsDialog::refreshTarget()
{
    // The closed field reads the target without the list's indent.
    const int index = m_target->findData(m_designTarget ? m_designTarget->id : QStringLiteral("none"), Qt::UserRole);
    // findData() gives -1 for an id that is not listed, which becomes row 0, the "None" row.
    // m_designTarget is not changed by this.
    m_target->setCurrentIndex(std::max(0, index));
    m_applySize->setVisible(m_designTarget.has_value());
    // Without a target the button is hidden, so its old text can stay.
    if (m_designTarget)
        m_applySize->setText(QStringLiteral("Set document size to ") + m_designTarget->dimensions());
}

void CanvasSettingsDialog::save()
{
    const std::optional<double> width = readNumberField(m_width, NumberRule::positive);
    const std::optional<double> height = readNumberField(m_height, NumberRule::positive);
    // One missing size is enough to stop; the message stays until a field is edited or a target's
    // size is applied.
    if (!width || !height) {
        m_error->setText(QStringLiteral("Enter positive width and height (document size)."));
        m_error->show();
        return;
    }
    // When this returns true the dialog stays open and no size is stored.
    if (holdsForASecondLook({m_width, m_height}, QStringLiteral("Save")))
        return;
    // Both sizes are stored together after the last check, so a refused save leaves the earlier
    // pair untouched.
    m_savedWidth = *width;
    m_savedHeight = *height;
    accept();
}

void CanvasSettingsDialog::applyTo(LayoutModel &layout) const
{
    changes()(layout);
}

std::function<void(LayoutModel &)> CanvasSettingsDialog::changes() const
{
    // Everything is captured by value, so the function does not depend on the dialog and may run
    // after it is gone. It is a snapshot: edits made in the dialog later do not reach it.
    return [pageId = m_pageId, referenceWidth = m_referenceWidth, referenceHeight = m_referenceHeight,
            width = m_savedWidth, height = m_savedHeight, infinite = m_infiniteMode, guides = m_guides.toMetadataJson(),
            zoom = m_zoom, target = m_designTarget](LayoutModel &layout) {
        // The keys below need an object to go into. Missing metadata, or metadata of another type,
        // is replaced by an empty object; an existing object keeps its other keys.
        if (!layout.metadata || !layout.metadata->is_object())
            layout.metadata = Json::object();
        layout.infiniteCanvasMode = infinite;
        // Sizes that round to the stored ones are left alone, so fractional sizes survive.
        if (std::llround(width) != std::llround(referenceWidth) || std::llround(height) != std::llround(referenceHeight)) {
            // A stored 1280.4 is shown and read back as 1280, both round to 1280, and the fraction
            // stays. If either side differs, both are written, so a new height also replaces a
            // width of 1280.4 with 1280.
            layout.canvasWidth = width;
            layout.canvasHeight = height;
            for (const PagePtr &page : layout.pages)
                if (pageId.isEmpty() || page->id == pageId) {
                    // The layout's own size changes in either case; among the pages, only the one
                    // the dialog was opened for, or every page when the id is empty.
                    page->canvasWidth = width;
                    page->canvasHeight = height;
                }
        }
        Json &metadata = *layout.metadata;
        metadata["canvasGuides"] = guides;
        zoom.writeToMetadata(metadata);
        // Choosing "None" has to remove the entry, or the earlier target would be read again by
        // storedDesignTarget().
        if (target)
            metadata["designTarget"] = Json{{"id", target->id.toStdString()},
                                            {"label", target->label.toStdString()},
                                            {"width", target->width},
                                            {"height", target->height}};
        else
            metadata.erase("designTarget");
    };
}

} // namespace kelzo::layout
