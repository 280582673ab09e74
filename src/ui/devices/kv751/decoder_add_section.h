#pragma once

// The IP694 decoder's part of the remote add page: its find section with the
// network card choice, and the two recoveries of the "Advanced" menu, which
// make this computer the decoder's streaming registration or reset and
// reclaim the unit.
#include "ui/devices/add_edit/kind_add_section.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace kelzo {
class KindAddSectionHost;
}

namespace kelzo::kv751 {

class DecoderAddSection : public KindAddSection
{
    Q_OBJECT
public:
    DecoderAddSection(KindAddSectionHost &host, QWidget *page);

    QWidget *widget() const override { return m_section; }
    QVBoxLayout *hostRows() const override { return m_rows; }
    QToolButton *menuButton() const override { return m_advanced; }
    bool busy() const override;
    void refresh() override;
    QCoro::Task<> find() override;

    QPushButton *openButton() const { return m_open; }
    QPushButton *findButton() const { return m_find; }
    QComboBox *nicBox() const { return m_nicBox; }
    QAction *streamAction() const { return m_streamAction; }
    QAction *reclaimAction() const { return m_reclaimAction; }

    QCoro::Task<> prepareRtspClient();
    QCoro::Task<> reclaimDecoder();

private:
    void buildSection();
    void buildAdvancedMenu();
    QCoro::Task<> loadNicChoices();
    // The channel and display name both recoveries send, or a notice and none.
    std::optional<std::pair<QString, QString>> preconditions();
    QCoro::Task<bool> askToProceed(QString title, QString text, QString confirm);
    void refreshAll();

    KindAddSectionHost &m_host;
    QPointer<QWidget> m_page;
    bool m_discoveryOpen = false;
    bool m_enablingStreaming = false;
    bool m_resetting = false;

    QWidget *m_section = nullptr;
    QPushButton *m_open = nullptr;
    QWidget *m_opened = nullptr;
    QComboBox *m_nicBox = nullptr;
    QPushButton *m_find = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QToolButton *m_advanced = nullptr;
    QAction *m_streamAction = nullptr;
    QAction *m_reclaimAction = nullptr;
};

} // namespace kelzo::kv751
