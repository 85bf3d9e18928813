#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <functional>
#include <memory>

#include "gui/common/WindowParts.h"
#include "core/update/Ping.h"
#include "core/update/UpdateCommandFile.h"
#include "gui/update/StartProgram.h"

namespace tessera::gui {

struct GuiContext;

// Update window: the converter's address and the operations, the reachability check, the command file and the
// hand-over to the external updater. Unlike the other windows it takes its software code and texts each time
// it is shown.
class TFBoot : public QDialog {
    Q_OBJECT
public:
    explicit TFBoot(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();
    // Checks that the converter answers; then keeps the choices, writes the command file and runs the updater.
    void Btn_UpdateClick();
    // True when the converter answered the echo requests; sets ping_res.
    bool Send_Ping();
    // Writes Ethernet_Update.xml into the workspace from the fields and choices now shown.
    void Compile_XML_Parameter_New_Boot();
    // The sizes of the bank images that step 5 has just written, shown until the next step 5.
    void Show_Bank_Sizes(size_t bank1_bytes, size_t bank2_bytes);

    // 1: update over Ethernet, the only kind this model uses; 0: serial.
    int Form_Type = 1;
    // Last echo outcome: 0 none yet, 1 reply with data, 2 empty reply.
    int ping_res = 0;

    // Where echo clients, the check's clock and the updater's time limit come from; tests replace them.
    std::function<std::unique_ptr<EchoClient>()> echo_client_factory = make_system_echo_client;
    std::function<PingTiming()> ping_timing;
    int program_wait_limit_ms = Program_Wait_Limit_ms;
    // How the last updater start went; shown in L_Update_Result.
    ProgramRun last_program_run;

    TitlePanel title;
    QFrame* P_IP_Address;
    QLabel* L_IP_Address;
    std::array<QLineEdit*, 4> E_IP{};
    QFrame* P_Eth_Search;
    QLabel* L_List_Device;
    QPushButton* Btn_Search;
    QTableWidget* ACG_List_Devices;
    QCheckBox* CB_Find_All_Norvane;
    QFrame* P_Options;
    QLabel* L_Update_Option;
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    QFrame* P_Status;
    QLabel* L_Bank_Sizes;
    QLabel* L_Update_Result;
    QFrame* P_Button;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Update;
    QFrame* P_Serial;
    QLabel* L_COM_Port;
    QComboBox* CB_COM_Port;
    QPushButton* Btn_COM_List;

public slots:
    // Ignored while the reachability check runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    std::array<std::string, 4> ip_fields() const;
    // The fields and choices now shown, as the command file takes them.
    UpdateCommand command() const;
    void set_checking(bool checking);
    void show_status();

    GuiContext& ctx_;
    bool checking_ = false;
    // No echo request could be sent on this system, and why.
    bool echo_unavailable_ = false;
    std::string echo_problem_;
    size_t bank1_bytes_ = 0;
    size_t bank2_bytes_ = 0;
    bool updater_ran_ = false;
};

} // namespace tessera::gui
