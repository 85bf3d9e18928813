#pragma once

#include <QDialog>
#include <QUndoCommand>

#include <functional>
#include <vector>

#include "core/lorawan/DeviceLoRa.h"
#include "core/memory/RulePlacement.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tessera::gui {

struct GuiContext;

// Where the copies of a device's rules, or of a profile's, go: the source, the placement and keep or replace,
// with a preview of every target's blocks. Nothing changes until OK; OK is only offered while the copy fits. The
// targets' rules are kept unless none has any or the user chooses to replace them.
class RulePlacementDialog : public QDialog {
    Q_OBJECT
public:
    // From a device: `sources` are the list indexes the user may copy from. From a profile: `profile` with its
    // name, and no sources.
    RulePlacementDialog(GuiContext& ctx, const LoRaWANDeviceList& list, std::vector<int> targets,
                        std::vector<int> sources, RuleSet profile, const QString& profile_name,
                        QWidget* parent = nullptr);

    const Placement& placement() const { return placement_; }

    QLabel* L_Source;
    QComboBox* CB_Source;
    QRadioButton* RB_After_Used;
    QRadioButton* RB_From_Position;
    QSpinBox* SE_Start;
    QLabel* L_Stride;
    QSpinBox* SE_Stride;
    QCheckBox* CB_Keep;
    QTableWidget* SG_Preview;
    QLabel* L_Refusal;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

private:
    RuleSet source_rules() const;
    int source_index() const;
    void source_changed();
    void refresh();

    GuiContext& ctx_;
    const LoRaWANDeviceList& list_;
    std::vector<int> targets_;
    std::vector<int> sources_;
    RuleSet profile_;
    Placement placement_;
};

// The rules of the placed devices before and after, as one step of the window's undo history. `before_change`
// takes the tables into the list first; `after_change` shows the rules again.
class RulesPlacedCommand : public QUndoCommand {
public:
    RulesPlacedCommand(LoRaWANDeviceList& list, const Placement& placement, std::function<void()> before_change,
                       std::function<void()> after_change);
    void undo() override { apply(false); }
    void redo() override { apply(true); }

private:
    struct Lists {
        int device;
        std::vector<TRuleLoRa> up_before, down_before, up_after, down_after;
    };
    void apply(bool forward);

    LoRaWANDeviceList& list_;
    std::vector<Lists> devices_;
    std::function<void()> before_;
    std::function<void()> after_;
};

} // namespace tessera::gui
