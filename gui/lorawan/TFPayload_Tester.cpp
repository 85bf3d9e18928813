/*
 * Runs a typed frame through the rules of one device and shows what each rule does. set_device
 * stores a copy of the device, hands the memory map to the view and clears the results table. The
 * two test buttons work on that stored device: an uplink test checks the port and hex payload,
 * lists each rule's outcome with its writes, applies those writes to memory_ and records them in
 * known_. A downlink test puts typed bytes into that same memory_ and lists the frame each rule
 * would send. Neither set_device nor the tests clear memory_ or known_, so bytes from earlier
 * tests stay in place.
 */
#include "gui/lorawan/TFPayload_Tester.h"

#include "core/common/WholeNumber.h"
#include "core/lang/StringTable.h"
#include "core/memory/MemoryMapTexts.h"
#include "core/shell/AppValues.h"
#include "gui/common/Accessibility.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/memory/MemoryMapView.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tessera::gui {
namespace {

// Text indices passed to ctx_.text and ctx_.format; the texts themselves come from the context's
// string table.
constexpr int Txt_Port = 5445;
constexpr int Txt_Title = 5542;
constexpr int Txt_Payload = 5543;
constexpr int Txt_Test_Uplink = 5544;
constexpr int Txt_Memory_Bytes = 5549;
constexpr int Txt_From = 5550;
constexpr int Txt_Test_Downlink = 5551;
constexpr int Txt_Rule = 5559;
constexpr int Txt_Result = 5560;
constexpr int Txt_Bytes = 5561;
constexpr int Txt_Past_Memory_End = 5589;

// Turns a byte run into text for the results table, for both written and sent bytes.
QString hex(const std::vector<uint8_t>& bytes) {
    return QString::fromStdString(bytes_hex(bytes));
}

} // namespace

// Builds the widgets and puts two rows of fields above the results table and the map. Enter in a
// field is wired to the same handler as that row's button, and the texts come from Set_Lang at the
// end.
TFPayload_Tester::TFPayload_Tester(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("FPayload_Tester");
    title = make_title_panel(this);
    L_Port = make_label(this, "L_Port");
    E_Port = new QLineEdit(this);
    E_Port->setObjectName("E_Port");
    // Five characters fit the largest port, 65535; the range itself is checked in
    // Btn_Test_UplinkClick.
    E_Port->setMaxLength(5);
    L_Payload = make_label(this, "L_Payload");
    E_Payload = new QLineEdit(this);
    E_Payload->setObjectName("E_Payload");
    Btn_Test_Uplink = make_button(this, "Btn_Test_Uplink");
    L_Memory = make_label(this, "L_Memory");
    E_Memory = new QLineEdit(this);
    E_Memory->setObjectName("E_Memory");
    L_From = make_label(this, "L_From");
    E_From = new QLineEdit(this);
    E_From->setObjectName("E_From");
    // The offset's range is checked against LoRaWAN_Memory_Size in Btn_Test_DownlinkClick, not by
    // this length.
    E_From->setMaxLength(4);
    Btn_Test_Downlink = make_button(this, "Btn_Test_Downlink");
    L_Port->setBuddy(E_Port);
    L_Payload->setBuddy(E_Payload);
    L_Memory->setBuddy(E_Memory);
    L_From->setBuddy(E_From);

    // Three columns: rule number, reason text, and the bytes written or sent. The reason column
    // takes the spare width.
    TW_Results = new QTableWidget(0, 3, this);
    TW_Results->setObjectName("TW_Results");
    TW_Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW_Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    TW_Results->verticalHeader()->hide();
    TW_Results->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    TW_Results->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    Memory_Map = new MemoryMapView(ctx_.table, this);
    // Only the LoRaWAN memory is drawn, because the tester's writes and tested bytes refer to that
    // memory alone.
    Memory_Map->set_shown_memories(1u << static_cast<unsigned>(MemoryKind::LoRaWAN));
    Memory_Map->set_legend_visible(false);
    SB_Map = new QScrollArea(this);
    SB_Map->setObjectName("SB_Map");
    SB_Map->setFocusPolicy(Qt::NoFocus); // Tab goes straight to the map, whose keys scroll it
    SB_Map->setWidget(Memory_Map);
    // Wide enough for the whole map, the vertical scroll bar and both frame edges, so the map
    // never needs horizontal scrolling.
    SB_Map->setMinimumWidth(Memory_Map->sizeHint().width() + SB_Map->verticalScrollBar()->sizeHint().width() +
                            2 * SB_Map->frameWidth());
    Btn_OK = make_button(this, "Btn_OK");

    auto* fields = new QGridLayout;
    fields->addWidget(L_Port, 0, 0);
    fields->addWidget(E_Port, 0, 1);
    fields->addWidget(L_Payload, 0, 2);
    fields->addWidget(E_Payload, 0, 3);
    fields->addWidget(Btn_Test_Uplink, 0, 4);
    fields->addWidget(L_From, 1, 0);
    fields->addWidget(E_From, 1, 1);
    fields->addWidget(L_Memory, 1, 2);
    fields->addWidget(E_Memory, 1, 3);
    fields->addWidget(Btn_Test_Downlink, 1, 4);
    // Only the payload and memory column grows when the dialog is widened.
    fields->setColumnStretch(3, 1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addLayout(fields);
    body->addWidget(TW_Results, 1);
    body->addWidget(SB_Map, 1);
    lay_out_dialog(this, title.P_Title, body, make_button_panel(this, {Btn_OK}), 12);
    resize(SB_Map->minimumWidth() + 40, 660);
    // Row by row, as the fields stand.
    setTabOrder(E_Port, E_Payload);
    setTabOrder(E_Payload, Btn_Test_Uplink);
    setTabOrder(Btn_Test_Uplink, E_From);
    setTabOrder(E_From, E_Memory);
    setTabOrder(E_Memory, Btn_Test_Downlink);

    connect(Btn_Test_Uplink, &QPushButton::clicked, this, &TFPayload_Tester::Btn_Test_UplinkClick);
    connect(Btn_Test_Downlink, &QPushButton::clicked, this, &TFPayload_Tester::Btn_Test_DownlinkClick);
    // Enter in the payload field runs the uplink test, and Enter in the memory field runs the
    // downlink test.
    connect(E_Payload, &QLineEdit::returnPressed, this, &TFPayload_Tester::Btn_Test_UplinkClick);
    connect(E_Memory, &QLineEdit::returnPressed, this, &TFPayload_Tester::Btn_Test_DownlinkClick);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    Set_Lang();
}

// Sets every visible text from the context's current texts, then runs name_controls over the
// dialog.
void TFPayload_Tester::Set_Lang() {
    setWindowTitle(ctx_.text(Txt_Title));
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    // The title line shows the bare title here; set_device replaces it with one that also names
    // the device.
    title.L_SW_Desc->setText(ctx_.text(Txt_Title));
    L_Port->setText(ctx_.text(Txt_Port));
    L_Payload->setText(ctx_.text(Txt_Payload));
    Btn_Test_Uplink->setText(ctx_.text(Txt_Test_Uplink));
    L_Memory->setText(ctx_.text(Txt_Memory_Bytes));
    L_From->setText(ctx_.text(Txt_From));
    Btn_Test_Downlink->setText(ctx_.text(Txt_Test_Downlink));
    TW_Results->setHorizontalHeaderLabels({ctx_.text(Txt_Rule), ctx_.text(Txt_Result), ctx_.text(Txt_Bytes)});
    TW_Results->setAccessibleName(ctx_.text(Txt_Result));
    Memory_Map->setAccessibleName(ctx_.text(Txt_Memory_Map));
    Btn_OK->setText(ctx_.text(312));
    name_controls(this);
}

// Stores the device copy and its row, gives the map to the view, and empties the results table.
// memory_ and known_ are left unchanged, so bytes from earlier tests still show on the map.
void TFPayload_Tester::set_device(const TDeviceLoRa& device, int device_row, MemoryMap map) {
    device_ = device;
    device_row_ = device_row;
    // Uses the DevEUI when the device has no name, the same fallback the map legend uses.
    title.L_SW_Desc->setText(
        ctx_.text(Txt_Title) + " - " +
        ctx_.format(Txt_Legend_Device,
                    {std::to_string(device_row), device.FDeviceName.empty() ? device.FDeviceEUI : device.FDeviceName}));
    Memory_Map->set_map(std::move(map));
    TW_Results->setRowCount(0);
    show_memory();
    // The port comes first, whichever field had the focus when the tester was last closed.
    E_Port->setFocus(Qt::OtherFocusReason);
}

// Replaces the whole table with the given rows. Each cell gets a new item, which the table takes
// over.
void TFPayload_Tester::show_rows(const std::vector<std::array<QString, 3>>& rows) {
    TW_Results->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            TW_Results->setItem(r, c, new QTableWidgetItem(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]));
    // Only the rule column is fitted here; the reason column stretches and the bytes column
    // resizes to its contents by itself.
    TW_Results->resizeColumnToContents(0);
}

// Hands a copy of known_ to the map, which frames each set byte and adds its value to that byte's
// tip.
void TFPayload_Tester::show_memory() {
    Memory_Map->set_tested_bytes(known_);
}

void TFPayload_Tester::Btn_Test_UplinkClick() {
    // The -1 fallback for unreadable text lies outside 0 to 65535, so it fails the same check as a
    // negative port.
    const int32_t port = read_whole_number(E_Port->text().toStdString(), -1);
    if (port < 0 || port > 65535) {
        MessageBox::error(this, ctx_.format(5563, {ctx_.table.text(Txt_Port), "0", "65535"}));
        E_Port->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty optional means the text is not hex, and then nothing is simulated.
    const std::optional<std::vector<uint8_t>> payload = parse_payload_hex(E_Payload->text().toStdString());
    if (!payload) {
        MessageBox::error(this, ctx_.text(Txt_Payload_Not_Hex));
        E_Payload->setFocus(Qt::OtherFocusReason);
        return;
    }
    // One outcome per rule, in rule order, each with its reason and the writes it makes.
    const std::vector<UplinkOutcome> outcomes = simulate_uplink(device_, port, *payload);
    std::vector<std::array<QString, 3>> rows;
    for (const UplinkOutcome& o : outcomes) {
        // Each write becomes "position: hex", and all of a rule's writes are joined with commas
        // into one cell.
        QStringList writes;
        for (const MemoryWrite& w : o.writes)
            writes << QStringLiteral("%1: %2").arg(w.position).arg(hex(w.bytes));
        rows.push_back({QString::number(o.rule), QString::fromStdString(o.reason.format(ctx_.table)),
                        writes.join(QStringLiteral(", "))});
    }
    show_rows(rows);
    // The writes go into memory_ so later downlink tests read them. known_ is filled separately so
    // the map can show which bytes the tests set.
    apply_writes(outcomes, memory_);
    // Resizing keeps the existing entries and only adds empty ones, so bytes set by earlier tests
    // stay marked.
    known_.resize(LoRaWAN_Memory_Size);
    // A write of 3 bytes at position 10 marks entries 10, 11 and 12 with those byte values.
    for (const UplinkOutcome& o : outcomes)
        for (const MemoryWrite& w : o.writes)
            for (size_t i = 0; i < w.bytes.size(); ++i)
                known_[static_cast<size_t>(w.position) + i] = w.bytes[i];
    show_memory();
}

void TFPayload_Tester::Btn_Test_DownlinkClick() {
    const QString from_text = E_From->text().trimmed();
    // An empty field means offset 0. Any other unreadable text becomes -1 and fails the range
    // check.
    const int32_t from = from_text.isEmpty() ? 0 : read_whole_number(from_text.toStdString(), -1);
    if (from < 0 || from >= LoRaWAN_Memory_Size) {
        MessageBox::error(this,
                          ctx_.format(5563, {ctx_.table.text(Txt_From), "0", std::to_string(LoRaWAN_Memory_Size - 1)}));
        E_From->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<std::vector<uint8_t>> typed = parse_payload_hex(E_Memory->text().toStdString());
    // The offset plus the byte count must not exceed LoRaWAN_Memory_Size. For example, 4 bytes
    // typed at offset 10 fill offsets 10 to 13.
    if (!typed || from + typed->size() > static_cast<size_t>(LoRaWAN_Memory_Size)) {
        // One message covers both failures: for hex text it gives the byte count, offset and
        // memory size; otherwise it gives the not-hex text.
        MessageBox::error(this,
                          typed ? ctx_.format(Txt_Past_Memory_End, {std::to_string(typed->size()), std::to_string(from),
                                                                    std::to_string(LoRaWAN_Memory_Size)})
                                : ctx_.text(Txt_Payload_Not_Hex));
        E_Memory->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Typed bytes go into the memory the uplink tests filled; nothing typed sends from that memory as it is.
    known_.resize(LoRaWAN_Memory_Size);
    // Typed bytes change memory_ and are marked in known_, the same way uplink writes are.
    for (size_t i = 0; i < typed->size(); ++i) {
        memory_[static_cast<size_t>(from) + i] = (*typed)[i];
        known_[static_cast<size_t>(from) + i] = (*typed)[i];
    }
    std::vector<std::array<QString, 3>> rows;
    // Every rule gets a row; the bytes cell stays empty for rules that send nothing.
    for (const DownlinkFrame& f : simulate_downlink(device_, memory_))
        rows.push_back({QString::number(f.rule), QString::fromStdString(f.reason.format(ctx_.table)),
                        f.sent ? hex(f.payload) : QString()});
    show_rows(rows);
    show_memory();
}

} // namespace tessera::gui
