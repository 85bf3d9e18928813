#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <array>
#include <vector>

#include "core/settings/ParGen.h"
#include "core/settings/ParGenCheck.h"
#include "gui/common/WindowParts.h"
#include "gui/settings/CollapsiblePanel.h"

namespace tessera::gui {

struct GuiContext;

// Communication settings window: the converter's Ethernet, LoRaWAN and S7comm parameters of the active
// configuration, read from ParGen.xml at every opening and written back by OK after the core checks.
class TFParGen : public QDialog {
    Q_OBJECT
public:
    explicit TFParGen(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();
    // Shows or hides and enables the controls that depend on others.
    void Move_GroupBoxs();
    bool Controllo_Dati();

    // Set by every edit, cleared by loading; only Cancel reads it.
    bool Is_Change = false;

    TitlePanel title;
    QScrollArea* SB_Panels;
    CollapsiblePanel* CP_Ethernet_Connection;
    CollapsiblePanel* CP_LoRaWAN;
    CollapsiblePanel* CP_S7_Protocol;

    QLabel* L_EthConn_Device_Name;
    QLineEdit* E_EthConn_Device_Name;
    QCheckBox* CB_EthConn_En_DHCP_Cable;
    QCheckBox* CB_EthConn_En_DHCP_WiFi;
    QCheckBox* CB_EthConn_Enable_DNS;
    QLabel* L_EthConn_Primary_DNS;
    std::array<QLineEdit*, 4> E_EthConn_Pri_DNS_IP;
    QLabel* L_EthConn_Secondary_DNS;
    std::array<QLineEdit*, 4> E_EthConn_Sec_DNS_IP;

    QLabel* L_LoRaWAN_RF_Band;
    QComboBox* CB_LoRaWAN_RF_Band;
    QLabel* L_LoRaWAN_Network_Type;
    QComboBox* CB_LoRaWAN_Network_Type;
    QLabel* L_LoRaWAN_Diag_Pos;
    QLineEdit* E_LoRaWAN_Diag_Pos;
    QLabel* L_LoRaWAN_RX2_Datarate;
    QComboBox* CB_LoRaWAN_RX2_Datarate;
    QLabel* L_LoRaWAN_FreqSubBand;
    QComboBox* CB_LoRaWAN_FreqSubBand;

    QLabel* L_S7_Protocol_IP;
    std::array<QLineEdit*, 4> E_S7_Protocol_IP;
    QLabel* L_S7_Protocol_SM;
    std::array<QLineEdit*, 4> E_S7_Protocol_SM;
    QCheckBox* CB_S7_Protocol_En_GAT;
    std::array<QLineEdit*, 4> E_S7_Protocol_GAT;
    QLabel* L_S7_Protocol_TimeOut;
    QLineEdit* E_S7_Protocol_TimeOut;
    QCheckBox* CB_S7_Protocol_Reset_TimeOut;
    QLineEdit* E_S7_Protocol_Reset_TimeOut;

    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QFrame* P_Button;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file is not a communication settings file: OK shows this instead of replacing it.
    QString unusable_file_;
    void FormShow();
    void Btn_OKClick();
    void Btn_CancelClick();
    void field_changed(QObject* sender);
    void check_box_clicked(QObject* sender);
    // Copies the record into the controls and back.
    void show_record();
    void take_record();
    void fill_band_lists();
    // Height (and, for long texts, width) of the whole content, as far as the screen allows.
    void fit_to_content();
    // The control showing the value a failed check names.
    QWidget* field_of(const ParGenFailure& failure) const;

    GuiContext& ctx_;
    // The loaded record; the values without a control travel in it from loading to saving.
    ParGenRecord record_;
    bool filling_ = false;
    // The fields along which "." moves the focus: DNS primary then secondary; S7comm address, mask, gateway.
    std::vector<std::vector<QLineEdit*>> dot_chains_;
};

} // namespace tessera::gui
