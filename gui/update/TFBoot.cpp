/*
 * A dialog that updates a converter over Ethernet (Form_Type 1); other form types show only the
 * serial-port panel. Opening it by program runs FormShow, which fills the fields from the saved
 * settings. Show_Bank_Sizes and a finished update feed show_status, which writes the status panel.
 * An update click goes through these steps in order: check the files, ping the address, save the
 * settings, write the command file, and run the updater through Start_Program. While the ping
 * waits, checking_ blocks a second click, Escape and the close box.
 */
#include "gui/update/TFBoot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/common/IpAddress.h"
#include "core/shell/AppValues.h"
#include "core/update/UpdateCommandFile.h"
#include "gui/common/Accessibility.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "core/compiler/BankUsage.h"
#include "core/compiler/Compiler.h"
#include "core/lang/StringTable.h"

namespace tessera::gui {
namespace {

constexpr int Client_Width = 449;
// Indexes into the language's string table, read through ctx_.text, ctx_.format or format_text.
constexpr int Text_Update_Running = 1638;
constexpr int Msg_No_Echo_Possible = 1639;
constexpr int Text_Updater_Ended = 1640;
constexpr int Text_Updater_Left_Running = 1641;
constexpr int Text_Updater_Not_Started = 1642;
constexpr int Text_Bank_Sizes = 1643;
constexpr int Msg_Update_File_Missing = 1644;
constexpr int Msg_Update_File_Unreadable = 1645;
// How the update ended, said as success or failure, with what the updater last wrote.
constexpr int Text_Update_Done = 1652;
constexpr int Text_Update_Failed = 1653;
constexpr int Text_Update_Crashed = 1654;
constexpr int Text_Updater_Output = 1655;
// Btn_Cancel after an update: nothing is left to cancel.
constexpr int Text_Close = 1656;
constexpr int Hint_Close = 1657;

// Beside the command file: what the updater wrote, kept for the user after the window is closed.
std::filesystem::path updater_output_path(const std::filesystem::path& dir_workspace) {
    // The updater's output goes here and replaces the previous run's log.
    return dir_workspace / "Ethernet_Update.log";
}

QFrame* make_panel(QWidget* parent, const char* object_name) {
    auto* p = new QFrame(parent);
    p->setObjectName(object_name);
    return p;
}

} // namespace

TFBoot::TFBoot(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFBoot");
    // Widgets are created in the tab order: title, address, device search, options, buttons, serial port.
    title = make_title_panel(this);
    title.P_Title->setMinimumWidth(Client_Width);

    P_IP_Address = make_panel(this, "P_IP_Address");
    L_IP_Address = make_label(P_IP_Address, "L_IP_Address");
    auto* fields = new QHBoxLayout;
    fields->setSpacing(4);
    // Dots are placed between fields only, never before the first one. Every field is filtered by
    // eventFilter so that a typed '.' moves on to the next field.
    for (size_t i = 0; i < E_IP.size(); ++i) {
        if (i > 0) {
            QLabel* dot = make_label(P_IP_Address, ("L_Dot" + std::to_string(i)).c_str());
            dot->setText(".");
            fields->addWidget(dot);
        }
        // A field starts at "0" and keeps that text when FormShow finds no saved address it can
        // split.
        E_IP[i] = new QLineEdit("0", P_IP_Address);
        E_IP[i]->setObjectName(QString("E_IP%1").arg(i + 1));
        E_IP[i]->setFixedWidth(56);
        E_IP[i]->setAlignment(Qt::AlignCenter);
        E_IP[i]->installEventFilter(this);
        fields->addWidget(E_IP[i]);
    }
    fields->addStretch(1);
    auto* address = new QVBoxLayout(P_IP_Address);
    address->setContentsMargins(16, 12, 16, 8);
    address->setSpacing(6);
    address->addWidget(L_IP_Address);
    address->addLayout(fields);

    // Device search: part of the window's family design, never shown by this model.
    P_Eth_Search = make_panel(this, "P_Eth_Search");
    L_List_Device = make_label(P_Eth_Search, "L_List_Device");
    Btn_Search = make_button(P_Eth_Search, "Btn_Search");
    // The table has no rows and two columns, which match the two header labels Set_Lang gives it.
    ACG_List_Devices = new QTableWidget(0, 2, P_Eth_Search);
    ACG_List_Devices->setObjectName("ACG_List_Devices");
    CB_Find_All_Norvane = new QCheckBox(P_Eth_Search);
    CB_Find_All_Norvane->setObjectName("CB_Find_All_Norvane");
    auto* search = new QVBoxLayout(P_Eth_Search);
    search->setContentsMargins(16, 8, 16, 8);
    search->addWidget(L_List_Device);
    search->addWidget(ACG_List_Devices);
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(CB_Find_All_Norvane, 1);
    search_row->addWidget(Btn_Search);
    search->addLayout(search_row);
    P_Eth_Search->hide();

    P_Options = make_panel(this, "P_Options");
    L_Update_Option = make_label(P_Options, "L_Update_Option");
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName("CB_Update_Options");
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName("CB_Update_Option_Read_Back");
    // Checked here only as a start; FormShow sets it from the saved Update_Read_Back.
    CB_Update_Option_Read_Back->setChecked(true);
    auto* option_row = new QHBoxLayout;
    option_row->setSpacing(16);
    option_row->addWidget(CB_Update_Options, 1);
    option_row->addWidget(CB_Update_Option_Read_Back);
    auto* options = new QVBoxLayout(P_Options);
    options->setContentsMargins(16, 8, 16, 12);
    options->setSpacing(6);
    options->addWidget(L_Update_Option);
    options->addLayout(option_row);

    // What step 5 wrote and how the updater ended.
    P_Status = make_panel(this, "P_Status");
    L_Bank_Sizes = make_label(P_Status, "L_Bank_Sizes");
    L_Update_Result = make_label(P_Status, "L_Update_Result");
    for (QLabel* l : {L_Bank_Sizes, L_Update_Result}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* status = new QVBoxLayout(P_Status);
    status->setContentsMargins(16, 4, 16, 4);
    status->addWidget(L_Bank_Sizes);
    status->addWidget(L_Update_Result);

    Btn_Cancel = make_button(this, "Btn_Cancel");
    Btn_Update = make_button(this, "Btn_Update");
    P_Button = make_button_panel(this, {Btn_Cancel, Btn_Update});
    P_Button->layout()->setContentsMargins(16, 8, 16, 12);

    // Serial port: likewise never shown by this model.
    P_Serial = make_panel(this, "P_Serial");
    L_COM_Port = make_label(P_Serial, "L_COM_Port");
    CB_COM_Port = new QComboBox(P_Serial);
    CB_COM_Port->setObjectName("CB_COM_Port");
    Btn_COM_List = make_button(P_Serial, "Btn_COM_List");
    auto* serial = new QHBoxLayout(P_Serial);
    serial->setContentsMargins(16, 8, 16, 8);
    serial->addWidget(L_COM_Port);
    serial->addWidget(CB_COM_Port, 1);
    serial->addWidget(Btn_COM_List);
    P_Serial->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of this column is the order on screen. The hidden panels take no space.
    for (QWidget* panel : {static_cast<QWidget*>(title.P_Title), static_cast<QWidget*>(P_IP_Address),
                           static_cast<QWidget*>(P_Eth_Search), static_cast<QWidget*>(P_Options),
                           static_cast<QWidget*>(P_Serial), static_cast<QWidget*>(P_Status),
                           static_cast<QWidget*>(P_Button)})
        column->addWidget(panel);

    set_fixed_dialog_frame(this);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    // Labelled (and its controls named) from the start, like every window; each showing labels it again.
    Set_Lang();
}

void TFBoot::Set_Lang() {
    // Form_Type 1, the Ethernet form, takes its own title and description.
    setWindowTitle(ctx_.text(Form_Type == 1 ? 1602 : 1600));
    title.L_SW_Desc->setText(ctx_.text(Form_Type == 1 ? 1603 : 1601));
    L_IP_Address->setText(ctx_.text(1606));
    L_List_Device->setText(ctx_.text(1609));
    Btn_Search->setText(ctx_.text(1610));
    Btn_Search->setToolTip(ctx_.text(1629));
    ACG_List_Devices->setHorizontalHeaderLabels({ctx_.text(1611), ctx_.text(1612)});
    ACG_List_Devices->setToolTip(ctx_.text(1630));
    CB_Find_All_Norvane->setText(ctx_.text(1613));
    CB_Find_All_Norvane->setToolTip(ctx_.text(1631));
    L_Update_Option->setText(ctx_.text(1614));
    // The list is cleared first so that labelling again does not stack items. The choice goes back
    // to the first item unless FormShow sets it afterwards.
    CB_Update_Options->clear();
    CB_Update_Options->addItems({ctx_.text(1615), ctx_.text(1616), ctx_.text(1617)});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Options->setToolTip(ctx_.text(1632));
    CB_Update_Option_Read_Back->setText(ctx_.text(1618));
    CB_Update_Option_Read_Back->setToolTip(ctx_.text(1633));
    Btn_Cancel->setText(ctx_.text(1619));
    Btn_Cancel->setToolTip(ctx_.text(1634));
    Btn_Update->setText(ctx_.text(1620));
    Btn_Update->setToolTip(ctx_.text(1635));
    // Each address field gets its own hint, taken from consecutive texts starting at 1621.
    for (size_t i = 0; i < E_IP.size(); ++i)
        E_IP[i]->setToolTip(ctx_.text(1621 + static_cast<int>(i)));
    name_controls(this);
    // The status lines are built again in the current language.
    show_status();
}

// New sizes belong to a new build, so an earlier update result is hidden and Btn_Cancel goes back
// to its cancel text.
void TFBoot::Show_Bank_Sizes(size_t bank1_bytes, size_t bank2_bytes) {
    bank1_bytes_ = bank1_bytes;
    bank2_bytes_ = bank2_bytes;
    updater_ran_ = false;
    show_status();
}

void TFBoot::show_status() {
    // Fills the table text's placeholders with `args` in order.
    const auto text = [this](int index, std::initializer_list<std::string_view> args) {
        return QString::fromStdString(format_text(ctx_.table.text(index), args));
    };
    // With bank2_bytes_ at zero, the sizes line is neither rewritten nor shown.
    if (bank2_bytes_ > 0) {
        // Rounded as the LoRaWAN window and the command line round it.
        const int percent = BankUsage{bank2_bytes_}.percent();
        L_Bank_Sizes->setText(text(Text_Bank_Sizes, {std::to_string(bank1_bytes_), std::to_string(bank2_bytes_),
                                                     std::to_string(bank2_bytes_), std::to_string(percent)}));
    }
    L_Bank_Sizes->setVisible(bank2_bytes_ > 0);
    if (updater_ran_) {
        switch (last_program_run.outcome) {
        case ProgramRun::Outcome::Ended: {
            // An exit code of 0 gives the success text. A code of -1, which Start_Program sets for
            // a crash, gives the crash text. Any other code, such as 3, gives the failure text
            // with "3" filled in.
            const int status = last_program_run.exit_code;
            QString said = status == 0    ? ctx_.text(Text_Update_Done)
                           : status == -1 ? ctx_.text(Text_Update_Crashed)
                                          : text(Text_Update_Failed, {std::to_string(status)});
            // The updater's last lines are added only to a failure, under their own heading.
            if (status != 0 && !last_program_run.last_output.isEmpty())
                said += QLatin1Char('\n') + ctx_.text(Text_Updater_Output) + QLatin1Char('\n') +
                        last_program_run.last_output.join(QLatin1Char('\n'));
            L_Update_Result->setText(said);
            break;
        }
        case ProgramRun::Outcome::Abandoned:
            // The limit is given in whole seconds: a limit of 150000 ms is shown as 150.
            L_Update_Result->setText(text(Text_Updater_Left_Running, {std::to_string(program_wait_limit_ms / 1000)}));
            break;
        case ProgramRun::Outcome::NotStarted:
            // The updater's path is shown so the user can see where it was looked for.
            L_Update_Result->setText(
                text(Text_Updater_Not_Started, {updater_path(ctx_.app.Dir_Workspace).string()}));
            break;
        }
    }
    L_Update_Result->setVisible(updater_ran_);
    // After a run there is nothing left to cancel, so the button reads Close with its own hint.
    // Texts 1619 and 1634 are the ones Set_Lang gives it.
    Btn_Cancel->setText(ctx_.text(updater_ran_ ? Text_Close : 1619));
    Btn_Cancel->setToolTip(ctx_.text(updater_ran_ ? Hint_Close : 1634));
    // Accessible names follow the text on screen, so assistive tools read the current status.
    for (QLabel* l : {L_Bank_Sizes, L_Update_Result})
        l->setAccessibleName(l->text());
    // The panel is hidden when both of its lines are hidden, so it leaves no empty band.
    P_Status->setVisible(bank2_bytes_ > 0 || updater_ran_);
}

void TFBoot::showEvent(QShowEvent* event) {
    // Only when the program opens the window: restoring it after minimising must not reset the fields.
    const bool opened = !event->spontaneous();
    if (opened)
        FormShow();
    QDialog::showEvent(event);
    // Centred only when opened, so a window the user has moved stays where it is after a restore.
    if (opened)
        centre_on_screen(this);
}

void TFBoot::FormShow() {
    Set_Lang();
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    const bool ethernet = Form_Type == 1;
    P_IP_Address->setVisible(ethernet);
    P_Options->setVisible(ethernet);
    // The device-search panel is hidden on every form.
    P_Eth_Search->hide();
    P_Serial->setVisible(!ethernet);

    const AppValues& app = ctx_.app;
    std::array<std::string, 4> parts;
    // The saved address is used only when it splits into the four parts. Otherwise the fields keep
    // their current text.
    if (!app.Update_IP_Address.empty() && Split_IP_Address(app.Update_IP_Address, parts)) {
        for (size_t i = 0; i < E_IP.size(); ++i)
            E_IP[i]->setText(QString::fromStdString(parts[i]));
    }
    // Replaces the first-item choice that Set_Lang has just made.
    CB_Update_Options->setCurrentIndex(app.Update_Option);
    CB_Update_Option_Read_Back->setChecked(app.Update_Read_Back);
    // isVisibleTo is used because this runs before QDialog::showEvent, while the dialog itself may
    // not be visible yet.
    if (E_IP[0]->isEnabled() && P_IP_Address->isVisibleTo(this)) {
        E_IP[0]->setFocus();
        E_IP[0]->selectAll();
    }
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    // Every '.' is consumed, so it never enters a field. In the last field it does nothing. For
    // example, typing "192." in the first field leaves "192" there and selects the second field.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == ".") {
        // The loop stops one field before the end, because the last field has no next field.
        for (size_t i = 0; i + 1 < E_IP.size(); ++i) {
            QLineEdit* next = E_IP[i + 1];
            // The next field's text is selected, so typing replaces it.
            if (watched == E_IP[i] && next->isEnabled() && next->isVisible()) {
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::array<std::string, 4> TFBoot::ip_fields() const {
    std::array<std::string, 4> fields;
    for (size_t i = 0; i < E_IP.size(); ++i)
        fields[i] = E_IP[i]->text().toStdString();
    return fields;
}

bool TFBoot::Send_Ping() {
    // Cleared first, so a call that throws leaves no result from an earlier ping. In that case
    // ping_res stays 0.
    ping_res = 0;
    echo_unavailable_ = false;
    echo_problem_.clear();
    try {
        const std::unique_ptr<EchoClient> client = echo_client_factory();
        // A ping_timing that has been set replaces the real timing. The real timing processes
        // events while it waits, so the window keeps painting.
        const PingTiming timing =
            ping_timing ? ping_timing() : real_ping_timing([] { QCoreApplication::processEvents(); });
        // The namespace is written out so that the core function is called and not this member.
        const PingOutcome outcome = tessera::Send_Ping(*client, join_ip_fields(ip_fields()), timing);
        ping_res = outcome.ping_res;
        echo_unavailable_ = outcome.unavailable;
        echo_problem_ = outcome.problem;
        return outcome.reachable;
    } catch (const EchoUnavailable& e) {
        echo_unavailable_ = true;
        echo_problem_ = e.what();
        return false;
    } catch (...) {
        return false;
    }
}

// Built from what is on screen, not from the saved settings, so the file check and the command
// file match the fields.
UpdateCommand TFBoot::command() const {
    const AppValues& app = ctx_.app;
    UpdateCommand command;
    command.ip_fields = ip_fields();
    command.option = CB_Update_Options->currentIndex();
    command.read_back = CB_Update_Option_Read_Back->isChecked();
    command.dir_master = app.Dir_Master;
    command.dir_project = app.Dir_Project;
    return command;
}

void TFBoot::Compile_XML_Parameter_New_Boot() {
    tessera::Compile_XML_Parameter_New_Boot(command(), ctx_.app.Dir_Workspace);
}

void TFBoot::set_checking(bool checking) {
    checking_ = checking;
    for (QWidget* w :
         {static_cast<QWidget*>(P_IP_Address), static_cast<QWidget*>(P_Options), static_cast<QWidget*>(P_Button)})
        w->setEnabled(!checking);
    // Override cursors stack, so each set_checking(true) must be matched by exactly one
    // set_checking(false).
    if (checking)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFBoot::Btn_UpdateClick() {
    // Only the Ethernet form updates. A click that arrives while the ping processes events is
    // ignored.
    if (Form_Type != 1 || checking_)
        return;
    // The updater is told to send every file of the chosen operations: each must be there to be read.
    if (const std::optional<UpdateFileProblem> problem = first_update_file_problem(command())) {
        MessageBox::error(this, ctx_.format(problem->missing ? Msg_Update_File_Missing : Msg_Update_File_Unreadable,
                                            {problem->file.string()}));
        return;
    }
    // The window paints while the check waits for replies, but takes no second click and no close meanwhile.
    set_checking(true);
    // The controls are enabled again before any message or updater window appears.
    const bool reachable = Send_Ping();
    set_checking(false);
    if (reachable) {
        // The address and options are stored in ctx_.app only when the device answered.
        AppValues& app = ctx_.app;
        app.Update_IP_Address = join_ip_fields(ip_fields());
        app.Update_Option = CB_Update_Options->currentIndex();
        app.Update_Read_Back = CB_Update_Option_Read_Back->isChecked();
        // Written before Start_Program runs, so the updater finds the command for this click.
        Compile_XML_Parameter_New_Boot();
        // This blocks in Start_Program's modal window until the updater ends or the limit passes.
        // Its output goes to the log beside the command file.
        last_program_run = Start_Program(to_qstring(updater_path(app.Dir_Workspace)), {}, this, windowTitle(),
                                         ctx_.text(Text_Update_Running), program_wait_limit_ms,
                                         to_qstring(updater_output_path(app.Dir_Workspace)));
        updater_ran_ = true;
        show_status();
    } else if (echo_unavailable_) {
        MessageBox::error(this, QString::fromStdString(
                                    format_text(ctx_.table.text(Msg_No_Echo_Possible), {echo_problem_})));
    } else if (ping_res == 2) {
        MessageBox::warning(this, ctx_.text(1636));
    } else {
        MessageBox::error(this, ctx_.text(1637));
    }
}

void TFBoot::reject() {
    // Escape also arrives here. It is ignored while the ping waits, in the same way as the close
    // box below.
    if (!checking_)
        QDialog::reject();
}

void TFBoot::closeEvent(QCloseEvent* event) {
    if (checking_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace tessera::gui
