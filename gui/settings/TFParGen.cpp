/*
 * Edits a ParGenRecord in record_ through three CollapsiblePanel sections (Ethernet, LoRaWAN,
 * S7comm) stacked in a scroll area. Each program-initiated showing runs FormShow, which loads the
 * file into record_, and show_record then copies it into the controls with filling_ set so the
 * copying does not count as an edit. Later user edits set Is_Change through field_changed and
 * check_box_clicked, while Move_GroupBoxs keeps the sub-band row and the DHCP-dependent fields in
 * step with the band list and the cable DHCP box. OK runs take_record, the core check and
 * save_par_gen in that order. Cancel and Escape ask before dropping changes.
 */
#include "gui/settings/TFParGen.h"

#include <QShowEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/common/Error.h"
#include "core/shell/AppValues.h"
#include "gui/common/Accessibility.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"

namespace tessera::gui {

namespace {

// Text ids passed to ctx_.text and ctx_.format, named by their use in this window.
constexpr int Msg_Exit_Without_Saving = 1336;
constexpr int Msg_File_Unusable = 1480;
constexpr int Window_Width = 560;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

QLineEdit* make_edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* make_check(QWidget* parent, const char* name) {
    auto* c = new QCheckBox(parent);
    c->setObjectName(name);
    return c;
}

QComboBox* make_list(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    return c;
}

// Four byte fields named <prefix>1..4, separated by dots, in one row.
std::array<QLineEdit*, 4> make_address(QWidget* parent, const char* prefix, QHBoxLayout*& row) {
    std::array<QLineEdit*, 4> fields{};
    row = new QHBoxLayout;
    row->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), parent);
            dot->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
            row->addWidget(dot);
        }
        // Field names are the prefix plus the byte number, so prefix "E_S7_Protocol_IP" gives
        // E_S7_Protocol_IP1 to E_S7_Protocol_IP4.
        fields[size_t(i)] = make_edit(parent, QString::fromLatin1(prefix) + QString::number(i + 1));
        fields[size_t(i)]->setFixedWidth(46);
        fields[size_t(i)]->setAlignment(Qt::AlignCenter);
        row->addWidget(fields[size_t(i)]);
    }
    row->addStretch(1);
    return fields;
}

QGridLayout* make_grid(QWidget* body) {
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(14, 8, 14, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnStretch(1, 1);
    return grid;
}

// The box is cleared first, so calling this again replaces the entries instead of appending to
// them; clearing also fires currentIndexChanged, which callers guard with filling_.
void fill_list(QComboBox* box, std::span<const char* const> entries) {
    box->clear();
    for (const char* entry : entries)
        box->addItem(QString::fromUtf8(entry));
}

// Selects the entry equal to `text` (whole text, case-sensitive), none when there is no such entry.
void select_text(QComboBox* box, const std::string& text) {
    // findText gives -1 when no entry matches, and setCurrentIndex(-1) leaves the box with nothing
    // selected, so a stored value absent from the list shows as blank.
    box->setCurrentIndex(box->findText(qt(text), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

std::string selected_text(const QComboBox* box) {
    // With no selection the result is an empty string rather than whatever text the box last held,
    // so a blank box is saved as an empty value.
    return box->currentIndex() >= 0 ? box->currentText().toStdString() : std::string();
}

} // namespace

// The signal connections are made before show_record fills the controls; that is why show_record
// sets filling_. Set_Lang comes last because it also names the controls.
TFParGen::TFParGen(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFParGen");
    title = make_title_panel(this);

    // Created without a parent: each panel is reparented to the stack widget when it is added to
    // the panels layout below.
    CP_Ethernet_Connection = new CollapsiblePanel("CP_Ethernet_Connection");
    CP_LoRaWAN = new CollapsiblePanel("CP_LoRaWAN");
    CP_S7_Protocol = new CollapsiblePanel("CP_S7_Protocol");

    // 1. Ethernet connection
    QWidget* eth = CP_Ethernet_Connection->body();
    QGridLayout* g = make_grid(eth);
    L_EthConn_Device_Name = make_label(eth, "L_EthConn_Device_Name");
    E_EthConn_Device_Name = make_edit(eth, "E_EthConn_Device_Name");
    E_EthConn_Device_Name->setMaxLength(31);
    CB_EthConn_En_DHCP_Cable = make_check(eth, "CB_EthConn_En_DHCP_Cable");
    CB_EthConn_En_DHCP_WiFi = make_check(eth, "CB_EthConn_En_DHCP_WiFi");
    CB_EthConn_Enable_DNS = make_check(eth, "CB_EthConn_Enable_DNS");
    L_EthConn_Primary_DNS = make_label(eth, "L_EthConn_Primary_DNS");
    L_EthConn_Secondary_DNS = make_label(eth, "L_EthConn_Secondary_DNS");
    QHBoxLayout* pri_row = nullptr;
    QHBoxLayout* sec_row = nullptr;
    E_EthConn_Pri_DNS_IP = make_address(eth, "E_EthConn_Pri_DNS_IP", pri_row);
    E_EthConn_Sec_DNS_IP = make_address(eth, "E_EthConn_Sec_DNS_IP", sec_row);
    g->addWidget(L_EthConn_Device_Name, 0, 0);
    g->addWidget(E_EthConn_Device_Name, 0, 1);
    g->addWidget(CB_EthConn_En_DHCP_Cable, 1, 0, 1, 2);
    g->addWidget(CB_EthConn_En_DHCP_WiFi, 2, 0, 1, 2);
    g->addWidget(CB_EthConn_Enable_DNS, 3, 0, 1, 2);
    g->addWidget(L_EthConn_Primary_DNS, 4, 0);
    g->addLayout(pri_row, 4, 1);
    g->addWidget(L_EthConn_Secondary_DNS, 5, 0);
    g->addLayout(sec_row, 5, 1);

    // 2. LoRaWAN
    QWidget* lora = CP_LoRaWAN->body();
    g = make_grid(lora);
    L_LoRaWAN_RF_Band = make_label(lora, "L_LoRaWAN_RF_Band");
    CB_LoRaWAN_RF_Band = make_list(lora, "CB_LoRaWAN_RF_Band");
    L_LoRaWAN_Network_Type = make_label(lora, "L_LoRaWAN_Network_Type");
    CB_LoRaWAN_Network_Type = make_list(lora, "CB_LoRaWAN_Network_Type");
    L_LoRaWAN_Diag_Pos = make_label(lora, "L_LoRaWAN_Diag_Pos");
    E_LoRaWAN_Diag_Pos = make_edit(lora, "E_LoRaWAN_Diag_Pos");
    L_LoRaWAN_RX2_Datarate = make_label(lora, "L_LoRaWAN_RX2_Datarate");
    CB_LoRaWAN_RX2_Datarate = make_list(lora, "CB_LoRaWAN_RX2_Datarate");
    L_LoRaWAN_FreqSubBand = make_label(lora, "L_LoRaWAN_FreqSubBand");
    CB_LoRaWAN_FreqSubBand = make_list(lora, "CB_LoRaWAN_FreqSubBand");
    fill_list(CB_LoRaWAN_RF_Band, rf_band_list());
    fill_list(CB_LoRaWAN_Network_Type, network_type_list());
    fill_list(CB_LoRaWAN_FreqSubBand, frequency_sub_band_list());
    // The LoRaWAN fields share one width so their left edges and right edges line up in the grid.
    for (QWidget* w : {static_cast<QWidget*>(CB_LoRaWAN_RF_Band), static_cast<QWidget*>(CB_LoRaWAN_Network_Type),
                       static_cast<QWidget*>(E_LoRaWAN_Diag_Pos), static_cast<QWidget*>(CB_LoRaWAN_RX2_Datarate),
                       static_cast<QWidget*>(CB_LoRaWAN_FreqSubBand)})
        w->setFixedWidth(160);
    int r = 0;
    // Each pair fills one grid row, label in column 0 and field in column 1, with r counting the
    // rows from 0.
    for (auto [label, field] : {std::pair<QWidget*, QWidget*>{L_LoRaWAN_RF_Band, CB_LoRaWAN_RF_Band},
                                {L_LoRaWAN_Network_Type, CB_LoRaWAN_Network_Type},
                                {L_LoRaWAN_Diag_Pos, E_LoRaWAN_Diag_Pos},
                                {L_LoRaWAN_RX2_Datarate, CB_LoRaWAN_RX2_Datarate},
                                {L_LoRaWAN_FreqSubBand, CB_LoRaWAN_FreqSubBand}}) {
        g->addWidget(label, r, 0);
        g->addWidget(field, r, 1, Qt::AlignLeft);
        ++r;
    }

    // 3. S7comm
    QWidget* s7 = CP_S7_Protocol->body();
    g = make_grid(s7);
    L_S7_Protocol_IP = make_label(s7, "L_S7_Protocol_IP");
    L_S7_Protocol_SM = make_label(s7, "L_S7_Protocol_SM");
    CB_S7_Protocol_En_GAT = make_check(s7, "CB_S7_Protocol_En_GAT");
    QHBoxLayout* ip_row = nullptr;
    QHBoxLayout* sm_row = nullptr;
    QHBoxLayout* gat_row = nullptr;
    E_S7_Protocol_IP = make_address(s7, "E_S7_Protocol_IP", ip_row);
    E_S7_Protocol_SM = make_address(s7, "E_S7_Protocol_SM", sm_row);
    E_S7_Protocol_GAT = make_address(s7, "E_S7_Protocol_GAT", gat_row);
    L_S7_Protocol_TimeOut = make_label(s7, "L_S7_Protocol_TimeOut");
    E_S7_Protocol_TimeOut = make_edit(s7, "E_S7_Protocol_TimeOut");
    CB_S7_Protocol_Reset_TimeOut = make_check(s7, "CB_S7_Protocol_Reset_TimeOut");
    E_S7_Protocol_Reset_TimeOut = make_edit(s7, "E_S7_Protocol_Reset_TimeOut");
    E_S7_Protocol_TimeOut->setFixedWidth(96);
    E_S7_Protocol_Reset_TimeOut->setFixedWidth(96);
    g->addWidget(L_S7_Protocol_IP, 0, 0);
    g->addLayout(ip_row, 0, 1);
    g->addWidget(L_S7_Protocol_SM, 1, 0);
    g->addLayout(sm_row, 1, 1);
    g->addWidget(CB_S7_Protocol_En_GAT, 2, 0);
    g->addLayout(gat_row, 2, 1);
    g->addWidget(L_S7_Protocol_TimeOut, 3, 0);
    g->addWidget(E_S7_Protocol_TimeOut, 3, 1, Qt::AlignLeft);
    g->addWidget(CB_S7_Protocol_Reset_TimeOut, 4, 0);
    g->addWidget(E_S7_Protocol_Reset_TimeOut, 4, 1, Qt::AlignLeft);

    // The panels stacked in their order, the stack scrolling when the window is lower than its content.
    auto* stack = new QWidget;
    stack->setObjectName("P_Panels");
    auto* panels = new QVBoxLayout(stack);
    panels->setContentsMargins(12, 12, 12, 12);
    panels->setSpacing(10);
    panels->addWidget(CP_Ethernet_Connection);
    panels->addWidget(CP_LoRaWAN);
    panels->addWidget(CP_S7_Protocol);
    panels->addStretch(1);
    SB_Panels = new QScrollArea(this);
    SB_Panels->setObjectName("SB_Panels");
    SB_Panels->setWidget(stack);
    SB_Panels->setWidgetResizable(true);
    SB_Panels->setFrameShape(QFrame::NoFrame);
    SB_Panels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: it scrolls to whichever field takes the focus.
    SB_Panels->setFocusPolicy(Qt::NoFocus);
    // Tab moves through the panels in the same order they are stacked.
    setTabOrder(CP_Ethernet_Connection, CP_LoRaWAN);
    setTabOrder(CP_LoRaWAN, CP_S7_Protocol);

    Btn_OK = make_button(this, "Btn_OK");
    Btn_Cancel = make_button(this, "Btn_Cancel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(title.P_Title);
    column->addWidget(SB_Panels, 1);
    P_Button = make_button_panel(this, {Btn_OK, Btn_Cancel});
    P_Button->layout()->setContentsMargins(12, 8, 12, 0);
    column->addWidget(P_Button);
    add_ok_shortcut(this, Btn_OK);

    // Fixed width, only the height can change.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The height is left free here; fit_to_content later sets it, and may also set a wider fixed
    // width.
    setFixedWidth(Window_Width);
    setMinimumHeight(320);

    // Two chains for the dot key: the DNS chain holds primary then secondary bytes (8 fields), and
    // the S7 chain holds IP, subnet mask and gateway bytes (12 fields). The last byte of one
    // address therefore leads to the first byte of the next.
    dot_chains_ = {{E_EthConn_Pri_DNS_IP.begin(), E_EthConn_Pri_DNS_IP.end()},
                   {E_S7_Protocol_IP.begin(), E_S7_Protocol_IP.end()}};
    dot_chains_[0].insert(dot_chains_[0].end(), E_EthConn_Sec_DNS_IP.begin(), E_EthConn_Sec_DNS_IP.end());
    dot_chains_[1].insert(dot_chains_[1].end(), E_S7_Protocol_SM.begin(), E_S7_Protocol_SM.end());
    dot_chains_[1].insert(dot_chains_[1].end(), E_S7_Protocol_GAT.begin(), E_S7_Protocol_GAT.end());
    // The filter is installed only on chain fields, so eventFilter only ever sees events for those
    // fields.
    for (const auto& chain : dot_chains_)
        for (QLineEdit* field : chain)
            field->installEventFilter(this);

    // textChanged and currentIndexChanged also fire on setText, clear and setCurrentIndex calls
    // made by the program, hence the filling_ guard in field_changed. clicked fires only on user
    // action, so check boxes need no such guard.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, [this, e] { field_changed(e); });
    for (QComboBox* c : findChildren<QComboBox*>())
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { field_changed(c); });
    for (QCheckBox* c : findChildren<QCheckBox*>())
        connect(c, &QCheckBox::clicked, this, [this, c] { check_box_clicked(c); });
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);

    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    show_record();
    Move_GroupBoxs();
    Set_Lang();
}

void TFParGen::Set_Lang() {
    // Can be called again after a language change; every caption and tooltip is re-read from ctx_.
    setWindowTitle(ctx_.text(400));
    title.L_SW_Desc->setText(ctx_.text(401));
    Btn_OK->setText(ctx_.text(402));
    Btn_OK->setToolTip(ok_hint(ctx_.text(404)));
    Btn_Cancel->setText(ctx_.text(403));
    // The panels' captions follow the language too: a window half in the previous language is no translation.
    CP_Ethernet_Connection->set_caption(QStringLiteral("1. ") + ctx_.text(406));
    CP_LoRaWAN->set_caption(QStringLiteral("2. ") + ctx_.text(1337));
    CP_S7_Protocol->set_caption(QStringLiteral("3. ") + ctx_.text(1018));
    Btn_Cancel->setToolTip(ctx_.text(405));

    L_EthConn_Device_Name->setText(ctx_.text(407));
    E_EthConn_Device_Name->setToolTip(ctx_.text(408));
    CB_EthConn_En_DHCP_Cable->setText(ctx_.text(409));
    CB_EthConn_En_DHCP_Cable->setToolTip(ctx_.text(410));
    CB_EthConn_En_DHCP_WiFi->setText(ctx_.text(411));
    CB_EthConn_En_DHCP_WiFi->setToolTip(ctx_.text(412));
    CB_EthConn_Enable_DNS->setText(ctx_.text(413));
    CB_EthConn_Enable_DNS->setToolTip(ctx_.text(414));
    L_EthConn_Primary_DNS->setText(ctx_.text(415));
    L_EthConn_Secondary_DNS->setText(ctx_.text(420));
    // The byte tooltips use consecutive text ids per address. For example, byte index 2 of the
    // primary DNS takes 418 and of the S7 gateway takes 1033.
    for (int i = 0; i < 4; ++i) {
        E_EthConn_Pri_DNS_IP[size_t(i)]->setToolTip(ctx_.text(416 + i));
        E_EthConn_Sec_DNS_IP[size_t(i)]->setToolTip(ctx_.text(421 + i));
        E_S7_Protocol_IP[size_t(i)]->setToolTip(ctx_.text(1020 + i));
        E_S7_Protocol_SM[size_t(i)]->setToolTip(ctx_.text(1025 + i));
        E_S7_Protocol_GAT[size_t(i)]->setToolTip(ctx_.text(1031 + i));
    }

    L_LoRaWAN_RF_Band->setText(ctx_.text(1338));
    CB_LoRaWAN_RF_Band->setToolTip(ctx_.text(1369));
    L_LoRaWAN_Network_Type->setText(ctx_.text(1374));
    CB_LoRaWAN_Network_Type->setToolTip(ctx_.text(1375));
    L_LoRaWAN_Diag_Pos->setText(ctx_.text(1406));
    E_LoRaWAN_Diag_Pos->setToolTip(ctx_.text(1407));
    L_LoRaWAN_RX2_Datarate->setText(ctx_.text(1409));
    CB_LoRaWAN_RX2_Datarate->setToolTip(ctx_.text(1410));
    L_LoRaWAN_FreqSubBand->setText(ctx_.text(1411));
    CB_LoRaWAN_FreqSubBand->setToolTip(ctx_.text(1412));

    L_S7_Protocol_IP->setText(ctx_.text(1019));
    L_S7_Protocol_SM->setText(ctx_.text(1024));
    CB_S7_Protocol_En_GAT->setText(ctx_.text(1029));
    CB_S7_Protocol_En_GAT->setToolTip(ctx_.text(1030));
    L_S7_Protocol_TimeOut->setText(ctx_.text(1442));
    E_S7_Protocol_TimeOut->setToolTip(ctx_.text(1443));
    CB_S7_Protocol_Reset_TimeOut->setText(ctx_.text(1445));
    CB_S7_Protocol_Reset_TimeOut->setToolTip(ctx_.text(1446));
    E_S7_Protocol_Reset_TimeOut->setToolTip(ctx_.text(1447));
    name_controls(this);
}

void TFParGen::Move_GroupBoxs() {
    // The Wi-Fi DHCP box stays disabled; show_record always unchecks it and take_record never
    // reads it.
    CB_EthConn_En_DHCP_WiFi->setEnabled(false);
    // currentText alone is not enough: the index check makes a box with nothing selected count as
    // not US915.
    const bool us915 =
        CB_LoRaWAN_RF_Band->currentText() == QLatin1String("US915") && CB_LoRaWAN_RF_Band->currentIndex() >= 0;
    // isHidden equal to us915 means the row's visibility is about to flip. For example, a hidden
    // row with US915 now selected gives true == true.
    const bool row_changes = CB_LoRaWAN_FreqSubBand->isHidden() == us915;
    L_LoRaWAN_FreqSubBand->setVisible(us915);
    CB_LoRaWAN_FreqSubBand->setVisible(us915);
    // The sub-band row coming or going while the window is open: the window follows its content.
    if (row_changes && isVisible())
        fit_to_content();
    // DHCP gives the converter its address, so its own fields rest; they are still saved and checked.
    const bool fixed_address = !CB_EthConn_En_DHCP_Cable->isChecked();
    // The S7 IP, mask and gateway fields are enabled only when cable DHCP is off.
    for (auto* fields : {&E_S7_Protocol_IP, &E_S7_Protocol_SM, &E_S7_Protocol_GAT})
        for (QLineEdit* e : *fields)
            e->setEnabled(fixed_address);
}

void TFParGen::show_record() {
    // Set for the whole fill, so the textChanged and currentIndexChanged signals raised here leave
    // Is_Change untouched.
    filling_ = true;
    const ParGenRecord& r = record_;
    E_EthConn_Device_Name->setText(qt(r.Eth_Conn_Device_Name));
    CB_EthConn_En_DHCP_Cable->setChecked(r.Eth_Conn_DHCP_Cable);
    CB_EthConn_En_DHCP_WiFi->setChecked(false);
    CB_EthConn_Enable_DNS->setChecked(r.Eth_Conn_Enable_DNS);
    for (size_t i = 0; i < 4; ++i) {
        E_EthConn_Pri_DNS_IP[i]->setText(qt(r.Eth_Conn_Primary_DNS[i]));
        E_EthConn_Sec_DNS_IP[i]->setText(qt(r.Eth_Conn_Secondary_DNS[i]));
        E_S7_Protocol_IP[i]->setText(qt(r.S7_Protocol_IP[i]));
        E_S7_Protocol_SM[i]->setText(qt(r.S7_Protocol_SM[i]));
        E_S7_Protocol_GAT[i]->setText(qt(r.S7_Protocol_GAT[i]));
    }
    select_text(CB_LoRaWAN_RF_Band, r.LoRaWAN_RF_Band);
    select_text(CB_LoRaWAN_Network_Type, r.LoRaWAN_Network_Type);
    E_LoRaWAN_Diag_Pos->setText(qt(r.LoRaWAN_Diagostic_Position));
    // The data rate list depends on the band, so it is rebuilt from the record's band before the
    // record's data rate is looked up in it.
    fill_list(CB_LoRaWAN_RX2_Datarate, rx2_datarate_list(r.LoRaWAN_RF_Band));
    select_text(CB_LoRaWAN_RX2_Datarate, r.LoRaWAN_RX2_Datarate);
    select_text(CB_LoRaWAN_FreqSubBand, r.LoRaWAN_Frequency_Sub_Band);
    CB_S7_Protocol_En_GAT->setChecked(r.S7_Protocol_EN_GAT);
    E_S7_Protocol_TimeOut->setText(qt(r.S7_Protocol_TimeOut));
    CB_S7_Protocol_Reset_TimeOut->setChecked(r.S7_Protocol_Enable_Reset_TimeOut);
    E_S7_Protocol_Reset_TimeOut->setText(qt(r.S7_Protocol_Reset_TimeOut));
    filling_ = false;
}

void TFParGen::take_record() {
    // The reverse of show_record, except the Wi-Fi DHCP flag, which is not stored. A combo box
    // with no selection stores an empty string.
    ParGenRecord& r = record_;
    r.Eth_Conn_Device_Name = E_EthConn_Device_Name->text().toStdString();
    r.Eth_Conn_DHCP_Cable = CB_EthConn_En_DHCP_Cable->isChecked();
    r.Eth_Conn_Enable_DNS = CB_EthConn_Enable_DNS->isChecked();
    for (size_t i = 0; i < 4; ++i) {
        r.Eth_Conn_Primary_DNS[i] = E_EthConn_Pri_DNS_IP[i]->text().toStdString();
        r.Eth_Conn_Secondary_DNS[i] = E_EthConn_Sec_DNS_IP[i]->text().toStdString();
        r.S7_Protocol_IP[i] = E_S7_Protocol_IP[i]->text().toStdString();
        r.S7_Protocol_SM[i] = E_S7_Protocol_SM[i]->text().toStdString();
        r.S7_Protocol_GAT[i] = E_S7_Protocol_GAT[i]->text().toStdString();
    }
    r.LoRaWAN_RF_Band = selected_text(CB_LoRaWAN_RF_Band);
    r.LoRaWAN_Network_Type = selected_text(CB_LoRaWAN_Network_Type);
    r.LoRaWAN_Diagostic_Position = E_LoRaWAN_Diag_Pos->text().toStdString();
    r.LoRaWAN_RX2_Datarate = selected_text(CB_LoRaWAN_RX2_Datarate);
    r.LoRaWAN_Frequency_Sub_Band = selected_text(CB_LoRaWAN_FreqSubBand);
    r.S7_Protocol_EN_GAT = CB_S7_Protocol_En_GAT->isChecked();
    r.S7_Protocol_TimeOut = E_S7_Protocol_TimeOut->text().toStdString();
    r.S7_Protocol_Enable_Reset_TimeOut = CB_S7_Protocol_Reset_TimeOut->isChecked();
    r.S7_Protocol_Reset_TimeOut = E_S7_Protocol_Reset_TimeOut->text().toStdString();
}

void TFParGen::fill_band_lists() {
    // The core rebuilds both band lists (the data rate has no control but travels in the record).
    select_rf_band(record_, selected_text(CB_LoRaWAN_RF_Band));
    // Raised around the rebuild so the clear and re-selection of the data rate list do not
    // re-enter field_changed.
    filling_ = true;
    fill_list(CB_LoRaWAN_RX2_Datarate, rx2_datarate_list(record_.LoRaWAN_RF_Band));
    select_text(CB_LoRaWAN_RX2_Datarate, record_.LoRaWAN_RX2_Datarate);
    filling_ = false;
}

void TFParGen::field_changed(QObject* sender) {
    // Returning early here also skips the band handling, so show_record's own band selection does
    // not trigger a rebuild.
    if (filling_)
        return;
    Is_Change = true;
    if (sender == CB_LoRaWAN_RF_Band) {
        // Visibility is settled first; the data rate list is then rebuilt for the newly chosen
        // band.
        Move_GroupBoxs();
        fill_band_lists();
    }
}

void TFParGen::check_box_clicked(QObject* sender) {
    // Needs no filling_ check, because clicked is not raised by setChecked in show_record.
    Is_Change = true;
    if (sender == CB_EthConn_En_DHCP_Cable || sender == CB_EthConn_En_DHCP_WiFi)
        Move_GroupBoxs();
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    // Any key other than "." goes on to the normal handling unchanged.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != QLatin1String("."))
        return QDialog::eventFilter(watched, event);
    // "." never enters a byte field: it moves on along the address chain, or is only swallowed at its end.
    for (const auto& chain : dot_chains_) {
        // The loop stops before the last field of each chain, so a dot there falls through to the
        // final return and is swallowed. For example, a dot in E_S7_Protocol_IP4 moves to
        // E_S7_Protocol_SM1, while one in E_S7_Protocol_GAT4 does nothing.
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            if (chain[i] != watched)
                continue;
            QLineEdit* next = chain[i + 1];
            // A disabled or hidden next field still swallows the dot; focus simply stays where it
            // is.
            if (next->isEnabled() && next->isVisible()) {
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
            return true;
        }
    }
    return true;
}

void TFParGen::showEvent(QShowEvent* event) {
    // Only when the program opens the window, not when the window system shows it again after minimising.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFParGen::FormShow() {
    // Cleared on every showing, so OK is blocked only while the last load attempt found the file
    // unusable.
    unusable_file_.clear();
    try {
        // Loaded into a local first, so a throwing load leaves record_ and the controls as they
        // were.
        ParGenRecord loaded = load_par_gen(ctx_.app.File_ParGen);
        record_ = std::move(loaded);
        show_record();
        Is_Change = false;
    } catch (const UnusableFileError& e) {
        // Kept so that OK repeats this message instead of overwriting the file.
        unusable_file_ = ctx_.format(Msg_File_Unusable, {e.what()});
        MessageBox::error(this, unusable_file_);
    } catch (...) {
        // The window opens with what it held before; the change flag stays as it was.
        report_current_exception();
    }
    // Run whatever the load outcome: every panel reopens expanded and the view returns to the top
    // before the window is sized to its content and centred on its screen.
    Move_GroupBoxs();
    CP_Ethernet_Connection->set_expanded(true);
    CP_LoRaWAN->set_expanded(true);
    CP_S7_Protocol->set_expanded(true);
    SB_Panels->ensureVisible(0, 0);
    fit_to_content();
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFParGen::fit_to_content() {
    // Measured from the panels themselves: the scroll area's own hint is capped and follows the last size.
    // Rows shown or hidden while the window was hidden leave stale cached hints in the layouts above them.
    QWidget* stack = SB_Panels->widget();
    // Every widget's cached hint and every layout is invalidated first, so sizeHint below reflects
    // rows whose visibility changed.
    for (QWidget* w : stack->findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* l : stack->findChildren<QLayout*>())
        l->invalidate();
    stack->layout()->invalidate();
    const QSize content = stack->sizeHint().expandedTo(stack->minimumSizeHint());
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * SB_Panels->frameWidth();
    // The height is the sum of title, content, scroll area frame and button row plus the column's
    // margins. The width is at least Window_Width.
    int height = margins.top() + margins.bottom() + title.P_Title->sizeHint().height() + content.height() + frame +
                 P_Button->sizeHint().height();
    int width = std::max(Window_Width, content.width() + frame + margins.left() + margins.right());
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The frame the window system adds stays on the screen too.
        const QRect available = screen->availableGeometry();
        const int decoration = std::max(0, frameGeometry().height() - geometry().height());
        // The limit leaves room for the window frame, reserving at least 40 pixels. For example,
        // 1040 pixels available with a 30 pixel frame gives 1000.
        const int limit = available.height() - std::max(decoration, 40);
        // When content is taller than the screen allows, the height is capped and the width grows
        // by one scroll bar so the vertical bar that now appears does not cover the fields.
        if (height > limit) {
            height = limit;
            width += SB_Panels->verticalScrollBar()->sizeHint().width();
        }
        width = std::min(width, available.width());
    }
    setFixedWidth(width);
    // Never below the 320 pixel minimum set in the constructor, even for a short content.
    resize(width, std::max(height, minimumHeight()));
}

QWidget* TFParGen::field_of(const ParGenFailure& failure) const {
    // Out-of-range byte indexes are clamped to the address's fields, so 5 selects the fourth field
    // and -1 the first.
    const size_t byte = static_cast<size_t>(std::clamp(failure.byte, 0, 3));
    switch (failure.field) {
    case ParGenField::Primary_DNS:
        return E_EthConn_Pri_DNS_IP[byte];
    case ParGenField::Secondary_DNS:
        return E_EthConn_Sec_DNS_IP[byte];
    case ParGenField::RF_Band:
        return CB_LoRaWAN_RF_Band;
    case ParGenField::Network_Type:
        return CB_LoRaWAN_Network_Type;
    case ParGenField::Diagnostic_Position:
        return E_LoRaWAN_Diag_Pos;
    case ParGenField::S7_IP:
        return E_S7_Protocol_IP[byte];
    case ParGenField::S7_SM:
        return E_S7_Protocol_SM[byte];
    case ParGenField::S7_GAT:
        return E_S7_Protocol_GAT[byte];
    case ParGenField::S7_TimeOut:
        return E_S7_Protocol_TimeOut;
    case ParGenField::S7_Reset_TimeOut:
        return E_S7_Protocol_Reset_TimeOut;
    // No field, so Controllo_Dati shows only the message and moves no focus.
    case ParGenField::None:
        break;
    }
    return nullptr;
}

bool TFParGen::Controllo_Dati() {
    // The check runs on the controls as they are now, not on the last loaded record.
    take_record();
    const std::optional<ParGenFailure> failure = tessera::Controllo_Dati(record_);
    if (!failure)
        return true;
    MessageBox::error(this, QString::fromStdString(failure->format(ctx_.table)));
    if (QWidget* field = field_of(*failure)) {
        // Scrolls the panels so the failing field is in view before it, or its disabling box,
        // takes the focus.
        SB_Panels->ensureWidgetVisible(field);
        // A field that DHCP disables cannot take the focus: the box that disables it does.
        if (!field->isEnabled() && CB_EthConn_En_DHCP_Cable->isChecked())
            CB_EthConn_En_DHCP_Cable->setFocus(Qt::OtherFocusReason);
        else
            field->setFocus(Qt::OtherFocusReason);
        // The whole text is selected so typing replaces the wrong value.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
    return false;
}

void TFParGen::Btn_OKClick() {
    // An unusable file blocks saving before any check runs, so it cannot be replaced from this
    // window.
    if (!unusable_file_.isEmpty()) {
        MessageBox::error(this, unusable_file_);
        return;
    }
    if (!Controllo_Dati())
        return;
    try {
        // On a save failure the window stays open with the edits, and accept is not reached.
        save_par_gen(record_, ctx_.app.File_ParGen);
    } catch (...) {
        report_current_exception();
        return;
    }
    accept();
}

void TFParGen::Btn_CancelClick() {
    // The question is asked only after a change; answering No keeps the window open.
    if (Is_Change && !MessageBox::question(this, ctx_.text(Msg_Exit_Without_Saving)))
        return;
    reject();
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button, with its question; only the title bar's close leaves without one.
    if (event->key() == Qt::Key_Escape) {
        // Routed through Btn_CancelClick so Escape asks the same question instead of QDialog's
        // direct reject.
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tessera::gui
