#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>

#include "gui/common/WindowParts.h"

namespace tessera {
struct MemoryOwner;
}

namespace tessera::gui {

struct GuiContext;
class VersionCheck;
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFBoot;
class TFParGen;
class TFLoRaWAN_Gateway;
class TFS7_Protocol_Set_Access;
class TFMemory_Map;

// The main window: start-up, the active-configuration box and the numbered steps. It creates every other
// window once, right after its own start-up, and owns them until the program ends.
class TFTesseraFirmWare : public QWidget {
    Q_OBJECT
public:
    // When the other windows are created: with the main window, or as soon as it has been painted the first
    // time, so that the user sees it without waiting for them. A step taken earlier creates them first.
    enum class Windows { Now, After_First_Paint };

    // Runs the whole start-up for the workspace `ctx.workspace`.
    explicit TFTesseraFirmWare(GuiContext& ctx, Windows windows = Windows::Now, QWidget* parent = nullptr);
    ~TFTesseraFirmWare() override;

    void Set_Lang();
    void Set_Files();
    // Writes Tessera.xml; a failure is shown and does not stop the caller.
    void Save_Setting();
    void Change_Language();
    void Btn_Click(QPushButton* sender);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // The memory map of the project's files; a click on a rule opens its window at that rule.
    void Show_Memory_Map();
    // Saves the commissioning report of the active configuration as PDF or HTML and offers to open it.
    void Save_Report();
    // Enables Timer_Update exactly when both internet choices are on; a running timer keeps its interval.
    void apply_timer_rule();
    void Timer_UpdateTimer();
    void L_NorvaneClick();

    // Every window, created once at start in this order after the main window; null until then.
    TFLoRaWAN_Gateway* FLoRaWAN_Gateway = nullptr;
    TFNew_Project* FNew_Project = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    TFAbout* FAbout = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;
    TFBoot* FBoot = nullptr;
    TFParGen* FParGen = nullptr;
    TFS7_Protocol_Set_Access* FS7_Protocol_Set_Access = nullptr;
    // Made at its first opening.
    TFMemory_Map* FMemory_Map = nullptr;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QPushButton* Btn_Info;
    QPushButton* Btn_Opz;
    QPushButton* Btn_Close;
    QLabel* LL_Update;
    QLabel* L_Begin;
    QFrame* P_Conf;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    std::array<QLabel*, 8> L_Step{};
    QPushButton* Btn_New;
    QPushButton* Btn_Open;
    QPushButton* Btn_Prm_Gen;
    QPushButton* Btn_LoRaWAN_Access;
    QPushButton* Btn_S7_Protocol_Access;
    QPushButton* Btn_Memory_Map;
    QPushButton* Btn_CreateBin;
    QPushButton* Btn_Report;
    ClickableLabel* L_Norvane;
    QTimer* Timer_Update;
    VersionCheck* version_check;

signals:
    // A timer-driven check has been answered and LL_Update set accordingly.
    void update_check_shown(bool newer);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void build_layout();
    // Creates the other windows unless they exist.
    void create_windows();
    void show_configuration_box();
    void show_timer_check_result(bool newer);
    // Opens the window of the rule the memory map's click names, then shows the map of the files as they are.
    void open_memory_owner(const MemoryOwner& owner);

    GuiContext& ctx_;
};

} // namespace tessera::gui
