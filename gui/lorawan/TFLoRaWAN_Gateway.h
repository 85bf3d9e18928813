#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

#include "core/editing/RowWarning.h"
#include "core/common/RuleGrid.h"
#include "core/compiler/BankUsage.h"
#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/memory/RulePlacement.h"
#include "gui/common/WindowParts.h"

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;

namespace tessera::gui {

struct GuiContext;
class FindBar;
class RuleTableView;
class TFPayload_Tester;

// The LoRaWAN gateway window: the device table above, the selected device's uplink and downlink rules below.
// Every showing starts from the project files; edits live in DeviceList until OK checks and saves them.
class TFLoRaWAN_Gateway : public QDialog {
    Q_OBJECT
public:
    // Values of Last_Grid: the table the row buttons act on.
    enum { Grid_Devices = 0, Grid_Uplink = 1, Grid_Downlink = 2 };

    explicit TFLoRaWAN_Gateway(GuiContext& ctx, QWidget* parent = nullptr);
    ~TFLoRaWAN_Gateway() override;

    void Set_Lang();

    const LoRaWANDeviceList& DeviceList() const { return DeviceList_; }
    bool ModeMaster() const { return ModeMaster_; }
    int Last_Grid() const { return Last_Grid_; }

    TitlePanel title;
    QSplitter* Splitter1;
    QFrame* PLoRaWAN_Device_List;
    QLabel* LLoRaWAN_Device_List_Title;
    RuleTableView* ASG_LoRaWAN_Device_List;
    QFrame* PLoRaWAN_Rules_List;
    QLabel* LLoRaWAN_Rules_List_Title;
    QTabWidget* PC_LoRaWAN_Device_Rules_List;
    QWidget* TS_LoRaWAN_Uplink_Rules_List;
    QWidget* TS_LoRaWAN_Downlink_Rules_List;
    RuleTableView* ACG_LoRaWAN_Uplink;
    RuleTableView* ACG_LoRaWAN_Downlink;
    QFrame* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;
    QPushButton* Btn_Import;
    QPushButton* Btn_Export;
    // At the top right of the rule tables: the memory map of the tables as they are, and the payload tester of
    // the selected device.
    QPushButton* Btn_Memory_Map;
    QPushButton* Btn_Test_Payload;
    // The next showing selects this cell once the files are loaded (the memory map's click from the main window).
    void open_at(const LoRaWANPlace& place) { open_at_ = place; }
    // Beside the buttons: how much of bank 2 the configuration takes with the tables as they are.
    QLabel* L_Bank2;
    FindBar* P_Find;

    // Fills the editable key cells (AppKey under OTAA, else both session keys) of the devices at `rows` with
    // random keys from the context's secure source; asks first when one of them already holds a text.
    void Generate_Keys(const QList<int>& rows);
    // Gives the devices at `rows` that have a Device EUI and no Device Address the lowest addresses no device
    // holds, as one undo step.
    void Assign_Addresses(const QList<int>& rows);
    // The rules of another device, or of a profile the user picks, copied to the devices at `rows` where the
    // placement dialog puts them; one undo step.
    void Apply_Device_Rules(const QList<int>& rows);
    void Apply_Profile(const QList<int>& rows);
    // Writes the rules of the device at `row`, from its block's start, to a profile the user names.
    void Save_Rules_Profile(int row);

public slots:
    // Asks question 1336 first when anything was changed since the window opened.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Asked when a rule table is left and by OK: the rules of device `index` (from 0) in `grid` that saving would
    // drop. "Drop the rows" cuts them and gives true; "Keep editing" brings the user to the rule where the list
    // ends (`later`: once the click that left the table is handled) and gives false.
    bool Confirm_Cut_Rules(int index, int grid, bool later);
    // OK's questions over the devices and the rules of every device that will be saved; false when the user
    // keeps editing.
    bool Confirm_Cut_Rows();
    void Show_Cut_Rule(int index, int grid, int rule);
    // The device whose rules the rule tables show, from 0; -1 when none.
    int rules_index() const;
    // Takes the shown tables into the list and compares it with the list as opened.
    bool has_changes();
    void Init_Table();
    void Load_Configuration();
    void Show_Data_Devices_Table();
    void Show_Rules_Data();
    void ASG_LoRaWAN_Device_ListComboChange(int row);
    void Grid_Enter(int grid);
    void Grid_Exit(int grid);
    void focus_changed(QWidget* old, QWidget* now);
    // Around an undo or redo in table `grid`: every table into the list and the device of `device_row` shown
    // again before; the changed table into the list after.
    void before_undo(int grid, int device_row);
    void after_undo(int grid);

    void Btn_OKClick();
    // OK's step after the check: the warnings between rows and about bank 2, Yes to save anyway. On No the
    // first warned cell is selected and false returned.
    bool Confirm_Warnings();
    void Show_Warned_Cell(const RowWarning& warning);
    // Bank 2 of the devices as the tables hold them; nothing when the compiler cannot read them yet.
    std::optional<size_t> bank2_size();
    void Update_Bank2();
    void measure_bank2();
    void show_bank2();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_ImportClick();
    void Btn_ExportClick();
    void make_memory_buttons();
    void Btn_Memory_MapClick();
    void Btn_Test_PayloadClick();
    // The caption that names `grid` to the user: the device list's title or the rule table's page.
    QString caption_of(int grid) const;

    void apply_mode();
    // The rules area's title names the device whose rules it shows.
    void show_rules_title();
    // After a failed check: the cell it names becomes current and gets the focus.
    void go_to(const LoRaWANPlace& place);
    void device_table_menu(const QPoint& pos);
    void add_rule_actions(QMenu& menu, const QList<int>& rows, int clicked_row);
    void take_all_into_list();
    void place_rules_on(const QList<int>& rows, std::vector<int> sources, RuleSet profile, const QString& profile_name);
    // PROFILES in the workspace, made when missing.
    std::filesystem::path profiles_dir() const;
    void fit_columns();
    // The table the row buttons act on: Last_Grid, except that in end-node mode the hidden device table is
    // replaced by the rule table on the active page.
    int current_grid() const;
    RuleTableView* view_of(int grid) const;
    int grid_of(const QWidget* widget) const;
    // The device table's selected data row, 0 when none.
    int device_row() const;
    // The device whose rules the rule tables show; nullptr in gateway mode without a selected row.
    TDeviceLoRa* rules_device();
    // Commits an open cell editor of `grid` and takes the table into the device list.
    void take_into_list(int grid);

    GuiContext& ctx_;
    LoRaWANDeviceList DeviceList_;
    LoRaWANOpenedDevices opened_;
    RuleGrid device_grid_;
    RuleGrid uplink_grid_;
    RuleGrid downlink_grid_;
    bool ModeMaster_ = true;
    int Last_Grid_ = Grid_Devices;
    CopyFlags copy_flags_{3}; // DoCopy_Dev, DoCopy_Up, DoCopy_Down
    // The file exists as something OK must not replace: OK shows this instead.
    QString unusable_file_;
    QStringList Hint_Dev;
    QStringList Hint_Uplink;
    QStringList Hint_Downlink;
    // Set while the opening sequence rebuilds the tables, when no table may be taken into the list.
    bool opening_ = false;
    // Gathers the edits of a moment into one new bank-2 figure.
    QTimer* bank2_timer_;
    QElapsedTimer last_edit_;
    std::optional<BankUsage> bank2_;
    std::optional<LoRaWANPlace> open_at_;
    // Made at the first test, so that it keeps the memory bytes of earlier tests while the program runs.
    TFPayload_Tester* payload_tester_ = nullptr;
};

} // namespace tessera::gui
