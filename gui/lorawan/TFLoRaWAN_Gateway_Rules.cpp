// The device table's rule copying: a device's or a profile's rules placed on the selected devices, and profiles
// saved from a device.
#include "gui/lorawan/TFLoRaWAN_Gateway.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/common/AtomicFile.h"
#include "core/editing/CsvImport.h"
#include "core/common/Text.h"
#include "core/memory/RuleProfile.h"
#include "gui/common/FileDialog.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableUndo.h"
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/RulePlacementDialog.h"

namespace tessera::gui {
namespace {

constexpr int Txt_Apply_Device_Rules = 5527;
constexpr int Txt_Save_Profile = 5528;
constexpr int Txt_Apply_Profile = 5529;
constexpr int Txt_Filter_Semicolon = 1542; // then comma, then TAB
constexpr int Txt_Refused_Line = 1552;
// Indexed by the save dialog's filter index, in the same order as the three filter texts: 0 is
// semicolon, 1 is comma and 2 is TAB.
constexpr char Delimiters[] = {';', ',', '\t'};

// The filter texts use consecutive ids from Txt_Filter_Semicolon (1542, 1543, 1544), so filter i
// matches Delimiters[i].
QStringList csv_filters(const GuiContext& ctx) {
    QStringList filters;
    for (int i = 0; i < 3; ++i)
        filters << ctx.text(Txt_Filter_Semicolon + i);
    return filters;
}

// A device with at least one uplink or one downlink rule can serve as a source, or be saved as a
// profile.
bool has_rules(const TDeviceLoRa& d) {
    return !d.UpLinkRules.empty() || !d.DownLinkRules.empty();
}

// A file name made of the device's name (else its EUI): letters, digits, blanks, '-' and '_' kept.
std::string profile_file_name(const TDeviceLoRa& d) {
    // Other characters become '_', while bytes with the high bit set are kept so that UTF-8 names
    // survive. For example, "Pump #3/A" becomes "Pump _3_A.csv".
    std::string name = trim(d.FDeviceName.empty() ? d.FDeviceEUI : d.FDeviceName);
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_' || (c & 0x80)))
            c = '_';
    return name + ".csv";
}

} // namespace

std::filesystem::path TFLoRaWAN_Gateway::profiles_dir() const {
    const std::filesystem::path dir = ctx_.app.Dir_Workspace / Profiles_Folder_Name;
    std::error_code ignored; // a folder that cannot be made shows as an error of the file dialog or the write
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

// `rows` are 1-based table rows, hence row - 1. Only devices with a non-blank EUI count as
// targets. Applying device rules needs a target and some device in the list with rules; saving a
// profile depends only on the clicked row.
void TFLoRaWAN_Gateway::add_rule_actions(QMenu& menu, const QList<int>& rows, int clicked_row) {
    std::vector<int> targets;
    for (const int row : rows)
        if (!trim_view(DeviceList_[row - 1].FDeviceEUI).empty())
            targets.push_back(row - 1);
    const bool any_source = std::any_of(DeviceList_.devices().begin(), DeviceList_.devices().end(),
                                        [](const TDeviceLoRa& d) { return has_rules(d); });
    // The separator is added only when earlier items exist, so the rule actions never start with a
    // line.
    if (!menu.isEmpty())
        menu.addSeparator();
    QAction* apply_device = menu.addAction(ctx_.text(Txt_Apply_Device_Rules));
    apply_device->setObjectName("MI_Apply_Device_Rules");
    apply_device->setEnabled(!targets.empty() && any_source);
    // `rows` is captured by value because the action fires after this function has returned.
    connect(apply_device, &QAction::triggered, this, [this, rows] { Apply_Device_Rules(rows); });
    QAction* save_profile = menu.addAction(ctx_.text(Txt_Save_Profile));
    save_profile->setObjectName("MI_Save_Profile");
    save_profile->setEnabled(has_rules(DeviceList_[clicked_row - 1]));
    connect(save_profile, &QAction::triggered, this, [this, clicked_row] { Save_Rules_Profile(clicked_row); });
    QAction* apply_profile = menu.addAction(ctx_.text(Txt_Apply_Profile));
    apply_profile->setObjectName("MI_Apply_Profile");
    apply_profile->setEnabled(!targets.empty());
    connect(apply_profile, &QAction::triggered, this, [this, rows] { Apply_Profile(rows); });
}

// The device table's open editor is committed first, so a value still being typed is in the grid
// before Grid_Exit takes each table into the list.
void TFLoRaWAN_Gateway::take_all_into_list() {
    ASG_LoRaWAN_Device_List->commit_open_editor();
    for (const int grid : {Grid_Devices, Grid_Uplink, Grid_Downlink})
        Grid_Exit(grid);
}

// Sources are the devices outside the selection that have an EUI and rules. `i` counts from 0 and
// rows from 1, hence i + 1. With no source, no dialog opens.
void TFLoRaWAN_Gateway::Apply_Device_Rules(const QList<int>& rows) {
    take_all_into_list();
    std::vector<int> sources;
    for (int i = 0; i < LoRaWANDeviceList::Size; ++i)
        if (!rows.contains(i + 1) && !trim_view(DeviceList_[i].FDeviceEUI).empty() && has_rules(DeviceList_[i]))
            sources.push_back(i);
    if (!sources.empty())
        place_rules_on(rows, std::move(sources), {}, {});
}

void TFLoRaWAN_Gateway::Apply_Profile(const QList<int>& rows) {
    take_all_into_list();
    // "*" is appended to the filters so that a profile with any file name can be chosen.
    const QString path = FileDialog::open_file(this, ctx_.text(Txt_Apply_Profile), to_qstring(profiles_dir()),
                                               csv_filters(ctx_) << QStringLiteral("*"));
    if (path.isEmpty())
        return;
    ProfileRead read;
    try {
        // Exceptions from reading the file are shown with their own text; CSV and profile errors
        // are formatted from the message table.
        const CsvParse parse = parse_csv(read_file_bytes(to_path(path)));
        if (parse.error) {
            MessageBox::error(this, QString::fromStdString(format_message(ctx_.table, *parse.error)));
            return;
        }
        read = read_rule_profile(parse.document);
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
        return;
    }
    if (read.error) {
        MessageBox::error(this, QString::fromStdString(format_message(ctx_.table, *read.error)));
        return;
    }
    // One refused line stops the whole apply, and every refused line is listed with its number and
    // reason.
    if (!read.refused.empty()) {
        QStringList lines;
        for (const ImportRefusal& r : read.refused)
            lines << ctx_.format(Txt_Refused_Line, {std::to_string(r.line), r.format(ctx_.table)});
        MessageBox::error(this, lines.join('\n'));
        return;
    }
    // Only the file name, without its folder, names the profile in the placement dialog.
    place_rules_on(rows, {}, std::move(read.rules), QFileInfo(path).fileName());
}

// Either `sources` or `profile` is filled, depending on the caller. Targets are gathered again
// here, dropping rows with a blank EUI.
void TFLoRaWAN_Gateway::place_rules_on(const QList<int>& rows, std::vector<int> sources, RuleSet profile,
                                       const QString& profile_name) {
    std::vector<int> targets;
    for (const int row : rows)
        if (!trim_view(DeviceList_[row - 1].FDeviceEUI).empty())
            targets.push_back(row - 1);
    if (targets.empty())
        return;
    RulePlacementDialog dialog(ctx_, DeviceList_, std::move(targets), std::move(sources), std::move(profile),
                               profile_name, this);
    // A cancelled dialog or a placement carrying a refusal leaves the list untouched and pushes no
    // undo step.
    if (dialog.exec() != QDialog::Accepted || dialog.placement().refusal)
        return;
    // One step: the rule tables go into the list before the lists change and show them again after.
    window_undo_stack(this)->push(new RulesPlacedCommand(
        DeviceList_, dialog.placement(),
        [this] {
            Grid_Exit(Grid_Uplink);
            Grid_Exit(Grid_Downlink);
        },
        [this] {
            Show_Rules_Data();
            // The bank-2 timer restarts, so the figure beside the buttons follows the placed rules
            // on both undo and redo.
            bank2_timer_->start();
        }));
}

void TFLoRaWAN_Gateway::Save_Rules_Profile(int row) {
    take_all_into_list();
    const TDeviceLoRa& device = DeviceList_[row - 1];
    const FileDialog::Answer answer = FileDialog::save_file(
        this, ctx_.text(Txt_Save_Profile), to_qstring(profiles_dir() / profile_file_name(device)), csv_filters(ctx_));
    if (answer.path.isEmpty())
        return;
    // The clamp keeps the index inside Delimiters even if the dialog reports a filter outside 0 to
    // 2.
    const int filter = std::clamp(answer.filter, 0, 2);
    QString path = answer.path;
    // An extension is added only when the user typed none: ".txt" for the TAB filter, ".csv"
    // otherwise. may_write then asks about replacing the final path, extension included.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == 2 ? QStringLiteral(".txt") : QStringLiteral(".csv");
    if (!FileDialog::may_write(this, answer, path, ctx_.format(Txt_Replace_File, {path.toStdString()})))
        return;
    try {
        // The profile holds the device's rules relative to its block's start, written with the
        // delimiter of the chosen filter. A failure is only reported, and the list is never
        // changed here.
        write_file_atomically(to_path(path), write_rule_profile(relative_rules(device), Delimiters[filter]));
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
}

} // namespace tessera::gui
