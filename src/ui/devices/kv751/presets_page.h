#pragma once

// The presets of one KV-751 decoder: a page that lists them (add, edit,
// delete) and the full-page editor that builds one preset from a name, a
// lock flag, an optional starter layout and panes given as fractions of the
// decoder's canvas, each with a source of the library. The page stores
// through the device; the editor stores nothing itself.
#include "core/devices/kv751/device.h"

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class PageScaffold;
class RemotePaneCanvas;
}

namespace kelzo::kv751 {

// A fraction 0…1: only digits and "." can be typed; text that does not parse
// changes nothing, other numbers are clamped.
class FracField : public QLineEdit
{
    Q_OBJECT
public:
    FracField(const QString &label, double value, std::function<void(double)> onChange, QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    static QString fmt(double value);

private:
    double m_value;
    std::function<void(double)> m_onChange;
};

class PresetEditorPage : public QWidget
{
    Q_OBJECT
public:
    PresetEditorPage(Ip694Canvas canvas, QList<Ip694Source> sources, std::optional<Ip694ScenePreset> existing,
                     QWidget *parent = nullptr);

    // The preset "Save" would store, or the refusal's message.
    std::variant<Ip694ScenePreset, QString> build() const;
    void save();

    void applyStarter(const QString &templateId);
    void addPane();
    void removePane(int index);
    void setFrac(int index, const FracRect &rect);
    void setSource(int index, std::optional<QString> sourceId);
    bool matchesStarter() const;
    bool isFreeform() const { return !matchesStarter(); }

    QLineEdit *nameField() const { return m_name; }
    QCheckBox *lockSwitch() const { return m_lock; }
    QComboBox *starterBox() const { return m_starter; }
    QLabel *freeformNote() const { return m_freeform; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *addPaneButton() const { return m_addPane; }
    RemotePaneCanvas *preview() const { return m_preview; }
    // The card of a pane: its fields are named "x", "y", "w", "h", its
    // drop-down "source" and its remove button "removePane".
    QWidget *card(int index) const;
    const LayoutCells &cells() const { return m_cells; }
    const SlotMap &slotMap() const { return m_slots; }
    std::optional<QString> starterId() const { return m_starterId; }

    static inline const QString kCustomHint = QStringLiteral("Custom (edited)");

Q_SIGNALS:
    void saved(const kelzo::kv751::Ip694ScenePreset &preset);

private:
    void rebuildCards();
    void refreshDerived();
    QWidget *buildCard(const LayoutCell &cell, QWidget *parent);
    QString paneLabel(int index) const;

    PageScaffold *m_scaffold;
    QString m_id;
    Ip694Canvas m_canvas;
    QList<Ip694Source> m_visible;
    std::optional<QString> m_starterId;
    LayoutCells m_cells;
    SlotMap m_slots;

    QLineEdit *m_name;
    QCheckBox *m_lock;
    QComboBox *m_starter;
    QLabel *m_freeform;
    QPushButton *m_save;
    QPushButton *m_addPane;
    QWidget *m_previewHost;
    QPointer<RemotePaneCanvas> m_preview;
    QVBoxLayout *m_cardColumn;
    QList<QPair<int, QPointer<QWidget>>> m_cards;
};

class PresetsPage : public QWidget
{
    Q_OBJECT
public:
    PresetsPage(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    ~PresetsPage() override;

    const QList<Ip694ScenePreset> &presets() const { return m_presets; }
    // The list's rows in order; each has "editButton" and "deleteButton".
    QList<QWidget *> rows() const;
    QWidget *emptyState() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }

    // "2×2 Grid · 4 panes · locked", "Custom · 1 pane".
    static QString subtitle(const Ip694ScenePreset &preset);

    QCoro::Task<> add();
    QCoro::Task<> edit(Ip694ScenePreset preset);
    QCoro::Task<> remove(Ip694ScenePreset preset);

private:
    void reload();
    QCoro::Task<> openEditor(std::optional<Ip694ScenePreset> existing);

    std::shared_ptr<Device> m_device;
    QList<Ip694ScenePreset> m_presets;
    PageScaffold *m_scaffold;
    QVBoxLayout *m_column;
    QPushButton *m_add;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_empty;
};

// Opens the editor above the context's page; the saved preset, or nothing
// when the page was left without saving.
QCoro::Task<std::optional<Ip694ScenePreset>> showIp694PresetEditor(QWidget *context, Ip694Canvas canvas,
                                                                   QList<Ip694Source> sources,
                                                                   std::optional<Ip694ScenePreset> existing = {});
// Opens the presets page above the context's page; completes when it closes.
QCoro::Task<> openIp694PresetsPage(QWidget *context, std::shared_ptr<Device> device);

} // namespace kelzo::kv751
