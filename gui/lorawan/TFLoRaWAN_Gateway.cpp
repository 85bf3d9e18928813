#include "gui/lorawan/TFLoRaWAN_Gateway.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QUndoStack>

#include "core/common/Error.h"
#include "core/common/SecureRandom.h"
#include "core/common/Text.h"
#include "core/compiler/BankUsage.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/DeviceAddresses.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Csv.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "core/lorawan/LoRaWAN_Warnings.h"
#include "core/shell/AppValues.h"
#include "gui/common/Accessibility.h"
#include "gui/common/CsvTransfer.h"
#include "gui/common/FindBar.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RowWarnings.h"
#include "gui/common/RuleTableView.h"

namespace tessera::gui {
namespace {

// Questions before Delete Row, per table (Grid_Devices, Grid_Uplink, Grid_Downlink).
constexpr int Delete_Question[] = {3346, 3347, 3348};

// The bank-2 figure over 90 %.
const QColor Warning_Colour(0xC0, 0x39, 0x2B);
constexpr int Msg_Bank2_Hint = 5572;

// Follows the reading error of a file that could only be read in part.
constexpr int Msg_File_Read_In_Part = 5522;
constexpr int Msg_LoRaWAN_File_Unusable = 5585;
constexpr int Msg_Rules_Of_Named_Device = 5535;
constexpr int Msg_Rules_Of_Device = 5536;
constexpr int Msg_Find_Device_Hint = 5537;
constexpr int Msg_Generate_Keys = 5538;
constexpr int Msg_Replace_Keys = 5539;
constexpr int Msg_Assign_Addresses = 5517;

// The device table's key cells, generated 16 bytes at a time.
constexpr int Key_Columns[] = {dev_col::NetSessKey, dev_col::AppSessKey, dev_col::AppKey};
constexpr int Key_Digits = 32;
constexpr int Msg_Devices_Cut = 5586;
constexpr int Msg_Uplink_Rules_Cut = 5587;
constexpr int Msg_Downlink_Rules_Cut = 5588;
constexpr int Msg_Keep_Editing = 5238;
constexpr int Msg_Drop_Rows = 5239;
constexpr int Msg_Exit_Without_Saving = 1336;

// Column titles and header hints, by string-table index, for columns 0..last and 1..last.
constexpr int Device_Titles[] = {5418, 5419, 5420, 5421, 5422, 5423, 5424, 5425, 5426, 5427, 5428, 5429, 5515, 5430};
constexpr int Device_Hints[] = {5431, 5432, 5433, 5434, 5435, 5436, 5437, 5438, 5439, 5440, 5441, 5516, 5442};
constexpr int Uplink_First_Title = 5443;
constexpr int Uplink_First_Hint = 5454;
constexpr int Downlink_First_Title = 5464;
constexpr int Downlink_First_Hint = 5475;

// Of the optional table behaviours only the header hints: the LoRaWAN tables have no Enter-key jump, header
// auto-size or row selection by number.
constexpr RuleTableView::Behaviours Table_Behaviours{false, false, false, true};

// N, Enable, Device EUI, Join EUI and Device Name stay in view while the device table scrolls sideways.
constexpr int Device_Frozen_Columns = dev_col::DeviceName + 1;

QFrame* make_section_title(QWidget* parent, const char* panel_name, QLabel*& label, const char* label_name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(panel_name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::AlternateBase));
    panel->setPalette(pal);
    label = make_label(panel, label_name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(label);
    return panel;
}

QFrame* make_area(QWidget* parent, const char* name, QWidget* title, QWidget* content) {
    auto* area = new QFrame(parent);
    area->setObjectName(name);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(title);
    column->addWidget(content, 1);
    return area;
}

} // namespace

TFLoRaWAN_Gateway::TFLoRaWAN_Gateway(GuiContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), device_grid_(make_device_table(rx2_list_for_band(""))),
      uplink_grid_(make_uplink_table()), downlink_grid_(make_downlink_table()) {
    setObjectName("TFLoRaWAN_Gateway");
    title = make_title_panel(this);
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);

    ASG_LoRaWAN_Device_List = new RuleTableView(device_grid_, ctx_, Table_Behaviours, Splitter1);
    ASG_LoRaWAN_Device_List->setObjectName("ASG_LoRaWAN_Device_List");
    P_Find = new FindBar(
        [this]() -> FindBar::Scope {
            if (!ModeMaster_)
                return {};
            return {ASG_LoRaWAN_Device_List, {dev_col::DeviceEUI, dev_col::DeviceName, dev_col::Mnemonic}};
        },
        Splitter1);
    auto* device_table = new QWidget(Splitter1);
    auto* device_column = new QVBoxLayout(device_table);
    device_column->setContentsMargins(0, 0, 0, 0);
    device_column->setSpacing(2);
    device_column->addWidget(ASG_LoRaWAN_Device_List, 1);
    device_column->addWidget(P_Find);
    PLoRaWAN_Device_List = make_area(Splitter1, "PLoRaWAN_Device_List",
                                     make_section_title(Splitter1, "PLoRaWAN_Device_List_Title",
                                                        LLoRaWAN_Device_List_Title, "LLoRaWAN_Device_List_Title"),
                                     device_table);
    LLoRaWAN_Device_List_Title->setBuddy(ASG_LoRaWAN_Device_List);
    ASG_LoRaWAN_Device_List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ASG_LoRaWAN_Device_List, &QWidget::customContextMenuRequested, this, &TFLoRaWAN_Gateway::device_table_menu);

    PC_LoRaWAN_Device_Rules_List = new QTabWidget(Splitter1);
    PC_LoRaWAN_Device_Rules_List->setObjectName("PC_LoRaWAN_Device_Rules_List");
    const auto make_page = [this](const char* page_name, RuleGrid& grid, const char* table_name, RuleTableView*& view) {
        auto* page = new QWidget(PC_LoRaWAN_Device_Rules_List);
        page->setObjectName(page_name);
        view = new RuleTableView(grid, ctx_, Table_Behaviours, page);
        view->setObjectName(table_name);
        view->horizontalHeader()->setStretchLastSection(true);
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(view);
        return page;
    };
    TS_LoRaWAN_Uplink_Rules_List =
        make_page("TS_LoRaWAN_Uplink_Rules_List", uplink_grid_, "ACG_LoRaWAN_Uplink", ACG_LoRaWAN_Uplink);
    TS_LoRaWAN_Downlink_Rules_List =
        make_page("TS_LoRaWAN_Downlink_Rules_List", downlink_grid_, "ACG_LoRaWAN_Downlink", ACG_LoRaWAN_Downlink);
    PC_LoRaWAN_Device_Rules_List->addTab(TS_LoRaWAN_Uplink_Rules_List, QString());
    PC_LoRaWAN_Device_Rules_List->addTab(TS_LoRaWAN_Downlink_Rules_List, QString());
    PLoRaWAN_Rules_List = make_area(Splitter1, "PLoRaWAN_Rules_List",
                                    make_section_title(Splitter1, "PLoRaWAN_Rules_List_Title",
                                                       LLoRaWAN_Rules_List_Title, "LLoRaWAN_Rules_List_Title"),
                                    PC_LoRaWAN_Device_Rules_List);
    make_memory_buttons();
    Splitter1->addWidget(PLoRaWAN_Device_List);
    Splitter1->addWidget(PLoRaWAN_Rules_List);
    Splitter1->setStretchFactor(0, 5);
    Splitter1->setStretchFactor(1, 4);

    // Row buttons at the left, the decision at the right.
    Btn_OK = make_button(this, "Btn_OK");
    Btn_Cancel = make_button(this, "Btn_Cancel");
    Btn_DelRow = make_button(this, "Btn_DelRow");
    Btn_InsRow = make_button(this, "Btn_InsRow");
    Btn_CopyRow = make_button(this, "Btn_CopyRow");
    Btn_PasteRow = make_button(this, "Btn_PasteRow");
    Btn_Import = make_button(this, "Btn_Import");
    Btn_Export = make_button(this, "Btn_Export");
    P_Button = new QFrame(this);
    P_Button->setObjectName("P_Button");
    L_Bank2 = make_label(P_Button, "L_Bank2");
    auto* buttons = new QHBoxLayout(P_Button);
    buttons->setContentsMargins(0, 0, 0, 0);
    QWidget* tab_before = nullptr; // Tab follows the row as it stands
    for (QPushButton* b :
         {Btn_InsRow, Btn_DelRow, Btn_CopyRow, Btn_PasteRow, Btn_Import, Btn_Export, Btn_OK, Btn_Cancel}) {
        b->setParent(P_Button);
        b->setMinimumWidth(110);
        if (b == Btn_OK) {
            buttons->addSpacing(16);
            buttons->addWidget(L_Bank2);
            buttons->addStretch(1);
        }
        buttons->addWidget(b);
        if (tab_before)
            setTabOrder(tab_before, b);
        tab_before = b;
    }
    bank2_timer_ = new QTimer(this);
    bank2_timer_->setSingleShot(true);
    bank2_timer_->setInterval(150);
    // Never early, or an edit made as it started would make it wait a second pause (Update_Bank2).
    bank2_timer_->setTimerType(Qt::PreciseTimer);
    connect(bank2_timer_, &QTimer::timeout, this, &TFLoRaWAN_Gateway::Update_Bank2);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(title.P_Title);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(10);
    body->addWidget(Splitter1, 1);
    body->addWidget(P_Button);
    column->addLayout(body, 1);

    connect(Btn_OK, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_PasteRowClick);
    connect(Btn_Import, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_ImportClick);
    connect(Btn_Export, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_ExportClick);
    add_ok_shortcut(this, Btn_OK);
    P_Find->add_shortcuts(this);
    connect(qApp, &QApplication::focusChanged, this, &TFLoRaWAN_Gateway::focus_changed);
    ASG_LoRaWAN_Device_List->set_hex_cells(Device_Hex_Digits);
    ASG_LoRaWAN_Device_List->set_frozen_columns(Device_Frozen_Columns);
    ACG_LoRaWAN_Uplink->set_hex_cells(Uplink_Hex_Digits);
    ASG_LoRaWAN_Device_List->set_number_columns({dev_col::DiagTimeOut});
    ACG_LoRaWAN_Uplink->set_number_columns({up_col::Port, up_col::StartTest, up_col::LenTest, up_col::StartByte,
                                            up_col::NumberBytes, up_col::PositionByte});
    ACG_LoRaWAN_Downlink->set_number_columns(
        {down_col::Port, down_col::StartByte, down_col::NumberBytes, down_col::Time, down_col::PositionByte});
    for (const int grid : {Grid_Devices, Grid_Uplink, Grid_Downlink}) {
        RuleTableView* view = view_of(grid);
        view->set_row_buttons({Btn_InsRow, Btn_DelRow, Btn_CopyRow, Btn_PasteRow});
        // A rule table's change belongs to the device whose rules it showed.
        if (grid != Grid_Devices)
            view->set_undo_context([this] { return device_row(); });
        connect(view, &RuleTableView::undo_context_needed, this, [this, grid](int row) { before_undo(grid, row); });
        connect(view, &RuleTableView::changed_by_undo, this, [this, grid] { after_undo(grid); });
    }
    connect(ASG_LoRaWAN_Device_List->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!opening_)
            Show_Rules_Data();
    });
    // A method chosen or pasted in a cell sets its row's key cells; row operations, undo and refills carry whole
    // rows, read-only flags included, so a pasted row keeps its read-only cells until a method is chosen in it.
    connect(ASG_LoRaWAN_Device_List->rule_model(), &RuleTableModel::cell_edited, this, [this](int row, int col) {
        if (!opening_ && col == dev_col::ActMethod)
            ASG_LoRaWAN_Device_ListComboChange(row);
    });
    connect(ASG_LoRaWAN_Device_List->rule_model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (first.row() < device_row() && last.row() + 1 >= device_row() &&
                    first.column() <= dev_col::DeviceName && last.column() >= dev_col::DeviceName)
                    show_rules_title();
            });
    // Every change of a table, edits and row operations alike, comes as changed data.
    for (RuleTableView* view : {ASG_LoRaWAN_Device_List, ACG_LoRaWAN_Uplink, ACG_LoRaWAN_Downlink})
        connect(view->rule_model(), &QAbstractItemModel::dataChanged, this, [this] {
            // Filling the tables while the window is being built or hidden is no edit. A pasted block changes
            // thousands of cells one by one: the timer is started once, not restarted for each of them.
            if (!opening_ && isVisible()) {
                last_edit_.start();
                if (!bank2_timer_->isActive())
                    bank2_timer_->start();
            }
        });

    Set_Lang();
    Init_Table();
    resize(1320, 860);
    setMinimumSize(900, 600);
}

TFLoRaWAN_Gateway::~TFLoRaWAN_Gateway() {
    // The table views read the grids, which are members of this class: they go first, before QDialog's
    // destructor hides (and so repaints) its children.
    qApp->disconnect(this);
    ASG_LoRaWAN_Device_List->selectionModel()->disconnect(this);
    ASG_LoRaWAN_Device_List->rule_model()->disconnect(this);
    ACG_LoRaWAN_Uplink->rule_model()->disconnect(this);
    ACG_LoRaWAN_Downlink->rule_model()->disconnect(this);
    delete Splitter1;
}

void TFLoRaWAN_Gateway::Init_Table() {
    tessera::Clear_Devices_Table(device_grid_);
    tessera::Clear_Rules_Table(uplink_grid_);
    tessera::Clear_Rules_Table(downlink_grid_);
    fit_columns();
    // Row 1 selected from the start, without scrolling a table that has no size yet.
    for (const auto& [view, col] :
         {std::pair{ASG_LoRaWAN_Device_List, dev_col::DeviceEUI}, std::pair{ACG_LoRaWAN_Uplink, up_col::Port},
          std::pair{ACG_LoRaWAN_Downlink, down_col::Port}})
        view->selectionModel()->setCurrentIndex(view->rule_model()->index(0, col), QItemSelectionModel::ClearAndSelect);
}

void TFLoRaWAN_Gateway::fit_columns() {
    // Measured when each table is first shown: measuring texts is slow, and the window is made at start-up.
    const auto fit = [this](RuleTableView* view, std::initializer_list<const char*> sample_list) {
        view->when_first_shown([this, view, samples = std::vector<const char*>(sample_list)] {
            const QFontMetrics fm = fontMetrics();
            int col = 0;
            for (const char* sample : samples) {
                const int title_width = fm.horizontalAdvance(RuleTableModel::to_qt(view->grid().text(0, col))) + 24;
                const int sample_width = fm.horizontalAdvance(QString::fromUtf8(sample)) + 18;
                view->setColumnWidth(col++, std::max(title_width, sample_width));
            }
        });
    };
    constexpr const char* Hex16 = "0123456789ABCDEF";
    constexpr const char* Hex32 = "0123456789ABCDEF0123456789ABCDEF";
    // Drop-downs get room for their arrow.
    fit(ASG_LoRaWAN_Device_List,
        {"0000", "", Hex16, Hex16, "Temperature sensor 01", "Over-the-Air Activation [OTAA]      ", Hex32, Hex32, Hex32,
         "01234567", "A      ", "4294967295", "SF12BW125      ", "Mnemonic of the device"});
    fit(ACG_LoRaWAN_Uplink, {"0000", "", "65535", "000", "000", "", Hex16, "000", "0000", "0000", ""});
    fit(ACG_LoRaWAN_Downlink, {"0000", "", "65535", "000", "0000", "", "", "", "100000000", "0000", ""});
}

void TFLoRaWAN_Gateway::Set_Lang() {
    setWindowTitle(ctx_.text(5400));
    title.L_SW_Desc->setText(ctx_.text(5401));
    const std::pair<QPushButton*, int> buttons[] = {{Btn_OK, 5402},     {Btn_Cancel, 5403},  {Btn_DelRow, 5404},
                                                    {Btn_InsRow, 5405}, {Btn_CopyRow, 5406}, {Btn_PasteRow, 5407}};
    for (const auto& [button, index] : buttons) {
        button->setText(ctx_.text(index));
        button->setToolTip(ctx_.text(index + 6));
    }
    Btn_InsRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5411), RuleTableView::insert_row_keys()));
    Btn_DelRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5410), RuleTableView::delete_row_keys()));
    Btn_CopyRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5412), RuleTableView::copy_row_keys()));
    Btn_PasteRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5413), RuleTableView::paste_row_keys()));
    Btn_Import->setText(ctx_.text(5545));
    Btn_Import->setToolTip(ctx_.text(5547));
    Btn_Export->setText(ctx_.text(5546));
    Btn_Export->setToolTip(ctx_.text(5548));
    Btn_Memory_Map->setText(ctx_.text(90));
    Btn_Memory_Map->setToolTip(ctx_.text(91));
    Btn_Test_Payload->setText(ctx_.text(5540));
    Btn_Test_Payload->setToolTip(ctx_.text(5541));
    LLoRaWAN_Device_List_Title->setText(ctx_.text(5414));
    show_rules_title();
    L_Bank2->setToolTip(ctx_.text(Msg_Bank2_Hint));
    L_Bank2->setAccessibleDescription(ctx_.text(Msg_Bank2_Hint));
    show_bank2();
    Btn_OK->setToolTip(ok_hint(ctx_.text(5408)));
    P_Find->set_texts(ctx_.text(1530), ctx_.text(Msg_Find_Device_Hint), ctx_.text(1531), ctx_.text(1532),
                      ctx_.text(1533), ctx_.text(1534));
    // The first page is captioned "Uplink Rules" whichever table it holds (end-node mode swaps them).
    PC_LoRaWAN_Device_Rules_List->setTabText(0, ctx_.text(5416));
    PC_LoRaWAN_Device_Rules_List->setTabText(1, ctx_.text(5417));

    // A hint made only of blanks (the filler of unused entries) shows no tool tip at all.
    const auto hint = [this](int index) {
        const QString text = ctx_.text(index);
        return text.trimmed().isEmpty() ? QString() : text;
    };
    QStringList titles;
    Hint_Dev.clear();
    for (const int index : Device_Titles)
        titles << ctx_.text(index);
    for (const int index : Device_Hints)
        Hint_Dev << hint(index);
    ASG_LoRaWAN_Device_List->set_header(titles, Hint_Dev);

    titles.clear();
    Hint_Uplink.clear();
    for (int c = 0; c < up_col::Count; ++c)
        titles << ctx_.text(Uplink_First_Title + c);
    for (int c = 1; c < up_col::Count; ++c)
        Hint_Uplink << hint(Uplink_First_Hint + c - 1);
    ACG_LoRaWAN_Uplink->set_header(titles, Hint_Uplink);

    titles.clear();
    Hint_Downlink.clear();
    for (int c = 0; c < down_col::Count; ++c)
        titles << ctx_.text(Downlink_First_Title + c);
    for (int c = 1; c < down_col::Count; ++c)
        Hint_Downlink << hint(Downlink_First_Hint + c - 1);
    ACG_LoRaWAN_Downlink->set_header(titles, Hint_Downlink);
    name_controls(this);
}

void TFLoRaWAN_Gateway::show_rules_title() {
    const int row = device_row();
    if (!ModeMaster_ || row == 0) {
        LLoRaWAN_Rules_List_Title->setText(ctx_.text(5415));
        return;
    }
    const std::string name(trim_view(device_grid_.text(row, dev_col::DeviceName)));
    const std::string number = std::to_string(row);
    const std::string caption =
        name.empty() ? format_text(ctx_.table.text(Msg_Rules_Of_Device), {number})
                     : format_text(ctx_.table.text(Msg_Rules_Of_Named_Device), {std::string_view(number), name});
    LLoRaWAN_Rules_List_Title->setText(QString::fromStdString(caption));
}

void TFLoRaWAN_Gateway::showEvent(QShowEvent* event) {
    // A modal window's show event comes once per showing; the window system's own re-shows are spontaneous.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFLoRaWAN_Gateway::FormShow() {
    opening_ = true;
    DeviceList_.reset();
    tessera::Clear_Devices_Table(device_grid_);
    tessera::Clear_Rules_Table(uplink_grid_);
    tessera::Clear_Rules_Table(downlink_grid_);
    ModeMaster_ = Is_a_Master(ctx_.app.File_ParGen);
    apply_mode();
    Load_Configuration();
    Show_Data_Devices_Table();
    Show_Rules_Data();
    Last_Grid_ = Grid_Devices;
    copy_flags_.clear();
    window_undo_stack(this)->clear();
    opening_ = false;
    bank2_.reset();
    measure_bank2();
    // Start in the device table (end-node mode: in the first rule table), whichever table had the focus when
    // the window was last closed.
    view_of(ModeMaster_ ? Grid_Devices : current_grid())->setFocus(Qt::OtherFocusReason);
    if (open_at_) {
        go_to(*open_at_);
        open_at_.reset();
    }
}

void TFLoRaWAN_Gateway::apply_mode() {
    PLoRaWAN_Device_List->setVisible(ModeMaster_);
    // End-node mode: the converter sends what the downlink table describes, so that table comes first.
    QWidget* first = ModeMaster_ ? TS_LoRaWAN_Uplink_Rules_List : TS_LoRaWAN_Downlink_Rules_List;
    QWidget* second = ModeMaster_ ? TS_LoRaWAN_Downlink_Rules_List : TS_LoRaWAN_Uplink_Rules_List;
    if (PC_LoRaWAN_Device_Rules_List->widget(0) != first) {
        PC_LoRaWAN_Device_Rules_List->clear();
        PC_LoRaWAN_Device_Rules_List->addTab(first, QString());
        PC_LoRaWAN_Device_Rules_List->addTab(second, QString());
    }
    PC_LoRaWAN_Device_Rules_List->setTabText(0, ctx_.text(5416));
    PC_LoRaWAN_Device_Rules_List->setTabText(1, ctx_.text(5417));
    PC_LoRaWAN_Device_Rules_List->setCurrentIndex(0);
}

void TFLoRaWAN_Gateway::Load_Configuration() {
    QStringList rx2;
    for (const char* entry : read_rx2_list(ctx_.app.File_ParGen))
        rx2 << QString::fromUtf8(entry);
    ASG_LoRaWAN_Device_List->rule_model()->set_column_items(dev_col::RX2Datarate, rx2);

    std::vector<std::pair<MessageBox::Kind, QString>> reports;
    unusable_file_.clear();
    LoRaWANLoadResult result;
    try {
        load_lorawan_gateway(ctx_.app.File_LoRaWAN_Gateway, ModeMaster_, DeviceList_, result, opened_);
    } catch (const UnusableFileError& e) {
        unusable_file_ = ctx_.format(Msg_LoRaWAN_File_Unusable, {e.what()});
        reports.emplace_back(MessageBox::Kind::Error, unusable_file_);
    } catch (const std::exception& e) {
        // What was read before the fault stays shown; the file is replaced only if the user presses OK.
        reports.emplace_back(MessageBox::Kind::Error,
                             QString::fromUtf8(e.what()) + "\n\n" + ctx_.text(Msg_File_Read_In_Part));
    }
    // Also after a fault: OK would still drop what lies beyond the tables.
    for (const LoRaWANFailure& warning : result.warnings())
        reports.emplace_back(MessageBox::Kind::Warning, QString::fromStdString(warning.format(ctx_.table)));
    if (reports.empty())
        return;
    // Shown once the window is up, so the message stands over the tables it speaks of.
    QTimer::singleShot(0, this, [this, reports] {
        for (const auto& [kind, text] : reports) {
            if (kind == MessageBox::Kind::Error)
                MessageBox::error(this, text);
            else
                MessageBox::warning(this, text);
        }
    });
}

void TFLoRaWAN_Gateway::Show_Data_Devices_Table() {
    tessera::Show_Data_Devices_Table(DeviceList_, device_grid_);
    ASG_LoRaWAN_Device_List->rule_model()->grid_changed();
}

void TFLoRaWAN_Gateway::Show_Rules_Data() {
    // The same rules shown again (an undo in the device table, a row operation that kept the device) are not
    // painted again.
    bool changed = true;
    if (TDeviceLoRa* device = rules_device()) {
        changed = tessera::Show_Rules_Data(*device, uplink_grid_, downlink_grid_);
    } else {
        tessera::Clear_Rules_Table(uplink_grid_);
        tessera::Clear_Rules_Table(downlink_grid_);
    }
    if (changed) {
        ACG_LoRaWAN_Uplink->rule_model()->grid_changed();
        ACG_LoRaWAN_Downlink->rule_model()->grid_changed();
    }
    show_rules_title();
}

void TFLoRaWAN_Gateway::ASG_LoRaWAN_Device_ListComboChange(int row) {
    Set_Key_Cells_Read_Only(device_grid_, row, device_grid_.text(row, dev_col::ActMethod));
    ASG_LoRaWAN_Device_List->rule_model()->grid_rows_changed(row, row);
}

int TFLoRaWAN_Gateway::device_row() const {
    const QModelIndex current = ASG_LoRaWAN_Device_List->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

TDeviceLoRa* TFLoRaWAN_Gateway::rules_device() {
    return tessera::rules_device(DeviceList_, ModeMaster_, device_row());
}

RuleTableView* TFLoRaWAN_Gateway::view_of(int grid) const {
    switch (grid) {
    case Grid_Uplink:
        return ACG_LoRaWAN_Uplink;
    case Grid_Downlink:
        return ACG_LoRaWAN_Downlink;
    default:
        return ASG_LoRaWAN_Device_List;
    }
}

int TFLoRaWAN_Gateway::grid_of(const QWidget* widget) const {
    // Parents across windows too: a drop-down's list is a window of its own inside the cell editor.
    for (; widget; widget = widget->parentWidget()) {
        for (const int grid : {Grid_Devices, Grid_Uplink, Grid_Downlink})
            if (widget == view_of(grid))
                return grid;
        if (widget == this)
            return -1;
    }
    return -1;
}

int TFLoRaWAN_Gateway::current_grid() const {
    // The hidden device table is never acted on: the row buttons then work on the visible rule table.
    if (!ModeMaster_ && Last_Grid_ == Grid_Devices)
        return PC_LoRaWAN_Device_Rules_List->currentWidget() == TS_LoRaWAN_Uplink_Rules_List ? Grid_Uplink
                                                                                             : Grid_Downlink;
    return Last_Grid_;
}

void TFLoRaWAN_Gateway::Grid_Enter(int grid) {
    Last_Grid_ = grid;
}

void TFLoRaWAN_Gateway::Grid_Exit(int grid) {
    if (opening_)
        return;
    switch (grid) {
    case Grid_Devices:
        if (ModeMaster_)
            tessera::Save_Device_List(device_grid_, DeviceList_);
        break;
    // A rule table goes in whole: what saving would cut is asked about when the table is left and by OK.
    case Grid_Uplink:
        if (TDeviceLoRa* device = rules_device())
            tessera::Take_UpLink_Rules(uplink_grid_, *device);
        break;
    case Grid_Downlink:
        if (TDeviceLoRa* device = rules_device())
            tessera::Take_DownLink_Rules(downlink_grid_, *device);
        break;
    default:
        break;
    }
}

void TFLoRaWAN_Gateway::focus_changed(QWidget* old, QWidget* now) {
    // Focus gone to another program: the table is still the one being edited.
    if (!now || !isVisible())
        return;
    const int from = grid_of(old);
    const int to = grid_of(now);
    if (from == to)
        return;
    // A cell editor left for another control has already handed its text over (on its own focus-out).
    if (from >= 0)
        Grid_Exit(from);
    if (to >= 0)
        Grid_Enter(to);
    // The row buttons act on the table left for them, and OK asks itself; a table hidden with its page has been
    // left for good, whichever control the focus passed to.
    if ((from != Grid_Uplink && from != Grid_Downlink) || (P_Button->isAncestorOf(now) && view_of(from)->isVisible()))
        return;
    if (const int index = rules_index(); index >= 0)
        Confirm_Cut_Rules(index, from, true);
}

int TFLoRaWAN_Gateway::rules_index() const {
    if (!ModeMaster_)
        return 0;
    return device_row() - 1;
}

bool TFLoRaWAN_Gateway::Confirm_Cut_Rules(int index, int grid, bool later) {
    TDeviceLoRa& device = DeviceList_[index];
    const bool up = grid == Grid_Uplink;
    const RowsCut cut = up ? UpLink_Rules_Cut(device) : DownLink_Rules_Cut(device);
    if (cut.dropped == 0)
        return true;
    const QString question =
        ctx_.format(up ? Msg_Uplink_Rules_Cut : Msg_Downlink_Rules_Cut,
                    {std::to_string(index + 1), std::to_string(cut.dropped), std::to_string(cut.stop)});
    if (MessageBox::choice(this, question, ctx_.text(Msg_Keep_Editing), ctx_.text(Msg_Drop_Rows))) {
        (up ? device.UpLinkRules : device.DownLinkRules).resize(static_cast<size_t>(cut.stop - 1));
        // The table shows what is kept.
        if (rules_index() == index)
            Show_Rules_Data();
        bank2_timer_->start();
        return true;
    }
    if (later)
        QTimer::singleShot(0, this, [this, index, grid, stop = cut.stop] { Show_Cut_Rule(index, grid, stop); });
    else
        Show_Cut_Rule(index, grid, cut.stop);
    return false;
}

void TFLoRaWAN_Gateway::Show_Cut_Rule(int index, int grid, int rule) {
    if (ModeMaster_ && device_row() != index + 1) {
        const QModelIndex current = ASG_LoRaWAN_Device_List->currentIndex();
        ASG_LoRaWAN_Device_List->set_current_cell(index + 1, current.isValid() ? current.column() : dev_col::DeviceEUI);
    }
    RuleTableView* view = view_of(grid);
    PC_LoRaWAN_Device_Rules_List->setCurrentWidget(view->parentWidget());
    // The list ends there for want of a Port: the cell to fill in.
    view->set_current_cell(rule, up_col::Port);
    view->setFocus(Qt::OtherFocusReason);
}

bool TFLoRaWAN_Gateway::Confirm_Cut_Rows() {
    int saved = 1;
    if (ModeMaster_) {
        const RowsCut cut = Devices_Cut(DeviceList_);
        if (cut.dropped > 0) {
            const QString question =
                ctx_.format(Msg_Devices_Cut, {std::to_string(cut.dropped), std::to_string(cut.stop)});
            if (!MessageBox::choice(this, question, ctx_.text(Msg_Keep_Editing), ctx_.text(Msg_Drop_Rows))) {
                ASG_LoRaWAN_Device_List->set_current_cell(cut.stop, dev_col::DeviceEUI);
                ASG_LoRaWAN_Device_List->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
        saved = cut.stop > 0 ? cut.stop - 1 : LoRaWANDeviceList::Size;
    }
    for (int index = 0; index < saved; ++index)
        for (const int grid : {Grid_Uplink, Grid_Downlink})
            if (!Confirm_Cut_Rules(index, grid, false))
                return false;
    return true;
}

void TFLoRaWAN_Gateway::before_undo(int grid, int row) {
    // The rule tables may be filled again below: what they show goes into the list first.
    for (const int g : {Grid_Devices, Grid_Uplink, Grid_Downlink})
        Grid_Exit(g);
    if (grid != Grid_Devices && ModeMaster_ && row > 0 && row != device_row()) {
        const QModelIndex current = ASG_LoRaWAN_Device_List->currentIndex();
        ASG_LoRaWAN_Device_List->set_current_cell(row, current.isValid() ? current.column() : dev_col::DeviceEUI);
    }
}

void TFLoRaWAN_Gateway::after_undo(int grid) {
    Grid_Exit(grid);
    if (grid == Grid_Devices)
        Show_Rules_Data();
}

void TFLoRaWAN_Gateway::take_into_list(int grid) {
    view_of(grid)->commit_open_editor();
    Grid_Exit(grid);
}

bool TFLoRaWAN_Gateway::has_changes() {
    take_into_list(current_grid());
    return !opened_.same_as(DeviceList_);
}

void TFLoRaWAN_Gateway::reject() {
    // Cancel, Escape and the title bar's close all come here.
    if (isVisible() && has_changes() && !MessageBox::question(this, ctx_.text(Msg_Exit_Without_Saving)))
        return;
    QDialog::reject();
}

void TFLoRaWAN_Gateway::Btn_OKClick() {
    if (!unusable_file_.isEmpty()) {
        MessageBox::error(this, unusable_file_);
        return;
    }
    take_into_list(current_grid());
    // What will be saved is settled first: the check speaks of that.
    if (!Confirm_Cut_Rows())
        return;
    if (const std::optional<LoRaWANFailure> failure = Check_Data(DeviceList_, ModeMaster_)) {
        MessageBox::error(this, QString::fromStdString(failure->format(ctx_.table)));
        go_to(failure->place);
        return;
    }
    if (!Confirm_Warnings())
        return;
    try {
        save_lorawan_gateway(ctx_.app.File_LoRaWAN_Gateway, DeviceList_);
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

bool TFLoRaWAN_Gateway::Confirm_Warnings() {
    std::vector<RowWarning> warnings = LoRaWAN_Warnings(DeviceList_, ModeMaster_);
    if (const std::optional<size_t> size = bank2_size())
        if (std::optional<RowWarning> bank = BankUsage{*size}.warning())
            warnings.push_back(std::move(*bank));
    if (Confirm_Row_Warnings(this, warnings, ctx_.table))
        return true;
    Show_Warned_Cell(warnings.front());
    return false;
}

void TFLoRaWAN_Gateway::Show_Warned_Cell(const RowWarning& warning) {
    if (warning.row == 0)
        return;
    if (warning.table == Warn_Devices) {
        ASG_LoRaWAN_Device_List->set_current_cell(warning.row, warning.column);
        ASG_LoRaWAN_Device_List->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A rule: its device first, whose selection fills the rule tables, then the rule on its page.
    if (ModeMaster_)
        ASG_LoRaWAN_Device_List->set_current_cell(warning.owner, dev_col::DeviceEUI);
    PC_LoRaWAN_Device_Rules_List->setCurrentWidget(TS_LoRaWAN_Uplink_Rules_List);
    ACG_LoRaWAN_Uplink->set_current_cell(warning.row, warning.column);
    ACG_LoRaWAN_Uplink->setFocus(Qt::OtherFocusReason);
}

std::optional<size_t> TFLoRaWAN_Gateway::bank2_size() {
    try {
        const ProjectFiles files{ctx_.app.File_ParGen, ctx_.app.File_S7_Protocol, ctx_.app.File_LoRaWAN_Gateway};
        // Rules that saving would cut are no part of the configuration.
        const auto cut = [](const TDeviceLoRa& d) {
            return UpLink_Rules_Cut(d).stop > 0 || DownLink_Rules_Cut(d).stop > 0;
        };
        const std::span<const TDeviceLoRa> devices = std::as_const(DeviceList_).devices();
        if (std::none_of(devices.begin(), devices.end(), cut))
            return Bank2_Size(files, DeviceList_);
        LoRaWANDeviceList kept = DeviceList_;
        for (TDeviceLoRa& d : kept.devices())
            Cut_Rules(d);
        return Bank2_Size(files, kept);
    } catch (const std::exception&) {
        // A number being typed, or a file the compiler cannot read: the figure waits for the next change.
        return std::nullopt;
    }
}

void TFLoRaWAN_Gateway::Update_Bank2() {
    if (!isVisible())
        return;
    // Edited again since the timer started: the pause begins anew.
    if (last_edit_.isValid() && last_edit_.elapsed() < bank2_timer_->interval()) {
        bank2_timer_->start();
        return;
    }
    // The table being edited goes into the list as leaving it would, without closing an open editor.
    Grid_Exit(current_grid());
    measure_bank2();
}

void TFLoRaWAN_Gateway::measure_bank2() {
    if (const std::optional<size_t> size = bank2_size())
        bank2_ = BankUsage{*size};
    show_bank2();
}

void TFLoRaWAN_Gateway::show_bank2() {
    L_Bank2->setText(bank2_ ? QString::fromStdString(bank2_->label(ctx_.table)) : QString());
    QPalette pal = L_Bank2->palette();
    const bool warn = bank2_ && (bank2_->too_large() || bank2_->nearly_full());
    pal.setColor(QPalette::WindowText, warn ? Warning_Colour : palette().color(QPalette::WindowText));
    L_Bank2->setPalette(pal);
}

void TFLoRaWAN_Gateway::Btn_DelRowClick() {
    const int grid = current_grid();
    take_into_list(grid);
    RuleTableView* view = view_of(grid);
    const int row = view->selected_row();
    const std::string question = format_text(ctx_.table.text(Delete_Question[grid]), {std::to_string(row)});
    if (!MessageBox::question(this, QString::fromStdString(question))) {
        view->focus_row(row);
        return;
    }
    if (grid == Grid_Devices) {
        // The device leaves the list with its rules; an undo puts it back.
        auto held = std::make_shared<TDeviceLoRa>();
        view->delete_row_at(row, true,
                            {[this, row, held] { *held = DeviceList_.take_device(row - 1); },
                             [this, row, held] { DeviceList_.put_device(row - 1, std::move(*held)); }});
        Show_Rules_Data();
        return;
    }
    view->delete_row_at(row, true);
    Grid_Exit(grid);
}

void TFLoRaWAN_Gateway::Btn_InsRowClick() {
    const int grid = current_grid();
    take_into_list(grid);
    RuleTableView* view = view_of(grid);
    if (grid == Grid_Devices) {
        // The last device drops out with its rules; an undo puts it back.
        const int row = view->selected_row();
        auto held = std::make_shared<TDeviceLoRa>();
        view->Insert_Row(true, {[this, row, held] { *held = DeviceList_.put_device(row - 1, TDeviceLoRa{}); },
                                [this, row, held] {
                                    DeviceList_.take_device(row - 1);
                                    DeviceList_[LoRaWANDeviceList::Size - 1] = std::move(*held);
                                }});
        tessera::Save_Device_List(device_grid_, DeviceList_);
        Show_Rules_Data();
        return;
    }
    view->Insert_Row(true);
    Grid_Exit(grid);
}

void TFLoRaWAN_Gateway::Btn_CopyRowClick() {
    const int grid = current_grid();
    take_into_list(grid);
    view_of(grid)->Copy_Row(copy_flags_, grid);
}

void TFLoRaWAN_Gateway::Btn_PasteRowClick() {
    const int grid = current_grid();
    take_into_list(grid);
    view_of(grid)->Paste_Row(copy_flags_.copied(grid));
    Grid_Exit(grid);
    // A pasted device keeps the rules it had; the rule tables show them again.
    if (grid == Grid_Devices)
        Show_Rules_Data();
}

namespace {

LoRaWANCsvTable csv_table_of(int grid) {
    switch (grid) {
    case TFLoRaWAN_Gateway::Grid_Devices:
        return LoRaWANCsvTable::Devices;
    case TFLoRaWAN_Gateway::Grid_Uplink:
        return LoRaWANCsvTable::Uplink;
    default:
        return LoRaWANCsvTable::Downlink;
    }
}

} // namespace

QString TFLoRaWAN_Gateway::caption_of(int grid) const {
    if (grid == Grid_Devices)
        return LLoRaWAN_Device_List_Title->text();
    QWidget* page = grid == Grid_Uplink ? TS_LoRaWAN_Uplink_Rules_List : TS_LoRaWAN_Downlink_Rules_List;
    return PC_LoRaWAN_Device_Rules_List->tabText(PC_LoRaWAN_Device_Rules_List->indexOf(page));
}

void TFLoRaWAN_Gateway::Btn_ImportClick() {
    const int grid = current_grid();
    take_into_list(grid);
    std::optional<LoRaWANImport> prepared;
    const auto prepare = [&](const CsvDocument& csv, ImportMode mode, uint32_t address_from) {
        prepared = import_lorawan_csv(DeviceList_, ModeMaster_, csv, csv_table_of(grid), mode, address_from);
        return PreparedImport{prepared->preview, prepared->error};
    };
    // The columns as the export writes them: a rule names its device by the Device EUI first.
    ImportTarget target{caption_of(grid), {}, grid == Grid_Devices};
    if (grid != Grid_Devices)
        target.titles << QString::fromStdString(device_grid_.text(0, dev_col::DeviceEUI));
    const RuleGrid& shown = grid == Grid_Devices ? device_grid_ : grid == Grid_Uplink ? uplink_grid_ : downlink_grid_;
    for (int c = 1; c <= shown.last_column(); ++c)
        target.titles << QString::fromStdString(shown.text(0, c));
    if (!import_csv_table(this, ctx_, target, prepare))
        return;
    // One undo step puts the devices back as they were, rules included.
    auto before = std::make_shared<LoRaWANDeviceList>(std::move(DeviceList_));
    auto after = std::make_shared<LoRaWANDeviceList>(std::move(prepared->result));
    const auto apply = [this, before, after](bool forward) {
        DeviceList_ = forward ? *after : *before;
        Show_Data_Devices_Table();
        Show_Rules_Data();
        bank2_timer_->start();
    };
    apply(true);
    window_undo_stack(this)->push(new SnapshotCommand(apply));
}

void TFLoRaWAN_Gateway::Btn_ExportClick() {
    const int grid = current_grid();
    take_into_list(grid);
    export_csv_table(this, ctx_,
                     [&](char delimiter) { return export_lorawan_csv(DeviceList_, csv_table_of(grid), delimiter); });
}

void TFLoRaWAN_Gateway::go_to(const LoRaWANPlace& place) {
    if (place.device < 1)
        return;
    // Device rows hold their device in gateway mode; in end-node mode only device 1's rules are shown.
    if (ModeMaster_)
        ASG_LoRaWAN_Device_List->set_current_cell(
            place.device, place.table == LoRaWANPlace::Devices ? place.column : dev_col::DeviceEUI);
    RuleTableView* view = ASG_LoRaWAN_Device_List;
    if (place.table != LoRaWANPlace::Devices) {
        view = place.table == LoRaWANPlace::Uplink ? ACG_LoRaWAN_Uplink : ACG_LoRaWAN_Downlink;
        PC_LoRaWAN_Device_Rules_List->setCurrentWidget(view->parentWidget());
        view->set_current_cell(place.rule, place.column);
    }
    view->setFocus(Qt::OtherFocusReason);
}

void TFLoRaWAN_Gateway::device_table_menu(const QPoint& pos) {
    const QModelIndex clicked = ASG_LoRaWAN_Device_List->indexAt(pos);
    if (!clicked.isValid())
        return;
    const bool on_key =
        std::find(std::begin(Key_Columns), std::end(Key_Columns), clicked.column()) != std::end(Key_Columns);
    // The devices selected, the one under the mouse among them.
    QList<int> rows{clicked.row() + 1};
    for (const QModelIndex& index : ASG_LoRaWAN_Device_List->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row() + 1))
            rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    QMenu menu(ASG_LoRaWAN_Device_List);
    menu.setObjectName("PM_Device_Keys");
    if (on_key) {
        QAction* generate = menu.addAction(ctx_.text(Msg_Generate_Keys));
        generate->setObjectName("MI_Generate_Keys");
        const bool any_editable = std::any_of(rows.begin(), rows.end(), [this](int row) {
            return std::any_of(std::begin(Key_Columns), std::end(Key_Columns),
                               [this, row](int col) { return !device_grid_.read_only(row, col); });
        });
        generate->setEnabled(any_editable);
        connect(generate, &QAction::triggered, this, [this, rows] { Generate_Keys(rows); });
    }
    if (on_key || clicked.column() == dev_col::DevAdd) {
        QAction* assign = menu.addAction(ctx_.text(Msg_Assign_Addresses));
        assign->setObjectName("MI_Assign_Addresses");
        assign->setEnabled(std::any_of(rows.begin(), rows.end(), [this](int row) {
            return !trim_view(device_grid_.text(row, dev_col::DeviceEUI)).empty() &&
                   trim_view(device_grid_.text(row, dev_col::DevAdd)).empty();
        }));
        connect(assign, &QAction::triggered, this, [this, rows] { Assign_Addresses(rows); });
    }
    add_rule_actions(menu, rows, clicked.row() + 1);
    menu.exec(ASG_LoRaWAN_Device_List->viewport()->mapToGlobal(pos));
}

void TFLoRaWAN_Gateway::Generate_Keys(const QList<int>& rows) {
    ASG_LoRaWAN_Device_List->commit_open_editor();
    // Only the cells the activation method leaves editable: a read-only key is never touched.
    std::vector<std::pair<int, int>> cells;
    bool replaces = false;
    for (const int row : rows)
        for (const int col : Key_Columns)
            if (row >= 1 && row <= device_grid_.row_count() && !device_grid_.read_only(row, col)) {
                cells.emplace_back(row, col);
                replaces = replaces || !trim_view(device_grid_.text(row, col)).empty();
            }
    if (cells.empty() || (replaces && !MessageBox::question(this, ctx_.text(Msg_Replace_Keys))))
        return;
    RuleTableModel* model = ASG_LoRaWAN_Device_List->rule_model();
    for (const auto& [row, col] : cells)
        model->setData(model->index(row - 1, col), QString::fromStdString(random_hex(*ctx_.random, Key_Digits)),
                       Qt::EditRole);
    if (ModeMaster_)
        tessera::Save_Device_List(device_grid_, DeviceList_);
}

void TFLoRaWAN_Gateway::Assign_Addresses(const QList<int>& rows) {
    if (!ModeMaster_)
        return;
    ASG_LoRaWAN_Device_List->commit_open_editor();
    tessera::Save_Device_List(device_grid_, DeviceList_);
    const auto assigned = assign_device_addresses(DeviceList_, std::vector<int>(rows.begin(), rows.end()));
    if (assigned.empty())
        return;
    ASG_LoRaWAN_Device_List->edit_rows(assigned.front().first, assigned.back().first, [&] {
        for (const auto& [row, address] : assigned)
            device_grid_.set_text(row, dev_col::DevAdd, address);
    });
    tessera::Save_Device_List(device_grid_, DeviceList_);
}

} // namespace tessera::gui
