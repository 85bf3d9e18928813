/*
 * Previews placing one rule set into target devices and applies or undoes the result. The rule set
 * is another device's rules, or the given profile when there are no source devices. The
 * constructor builds the controls and the preview rows, connects each control to refresh, and ends
 * with source_changed, which sets the stride from the source's span and calls refresh. refresh
 * computes placement_ with place_rules from the current options, shows each target's blocks or the
 * refusal, and enables OK only without one. RulesPlacedCommand keeps each placed device's lists
 * from before and after so apply can go either way.
 */
#include "gui/lorawan/RulePlacementDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/editing/CsvImport.h"
#include "core/common/Text.h"
#include "gui/common/Accessibility.h"
#include "gui/common/GuiContext.h"
#include "gui/common/WindowParts.h"

namespace tessera::gui {
namespace {

// Text numbers looked up through ctx.text and ctx.format.
constexpr int Txt_Title = 5530;
constexpr int Txt_Source = 5531;
constexpr int Txt_After_Used = 5532;
constexpr int Txt_From_Position = 5533;
constexpr int Txt_Stride = 5534;
constexpr int Txt_Keep = 5573;
constexpr int Txt_Block = 5574;
constexpr int Txt_Nothing_Changes = 5582;
constexpr int Txt_Profile = 5584;
// Column titles of the device and rule tables: N, Device EUI, Device Name, Uplink Rules, Downlink Rules.
constexpr int Preview_Titles[] = {5418, 5420, 5422, 5416, 5417};
constexpr int Txt_OK = 5402;
constexpr int Txt_Cancel = 5403;

// Limits the start spin box to 0..1535 and the stride to 1..1536.
constexpr int Memory_Last_Byte = 1535;

// Caption of list entry index: its 1-based number, its trimmed EUI, then its name unless the name
// is blank.
QString device_caption(const LoRaWANDeviceList& list, int index) {
    const TDeviceLoRa& d = list[index];
    QString text = QString::number(index + 1) + QStringLiteral(" – ") + QString::fromStdString(trim(d.FDeviceEUI));
    if (!trim_view(d.FDeviceName).empty())
        text += QStringLiteral(" – ") + QString::fromStdString(d.FDeviceName);
    return text;
}

} // namespace

RulePlacementDialog::RulePlacementDialog(GuiContext& ctx, const LoRaWANDeviceList& list, std::vector<int> targets,
                                         std::vector<int> sources, RuleSet profile, const QString& profile_name,
                                         QWidget* parent)
    : QDialog(parent), ctx_(ctx), list_(list), targets_(std::move(targets)), sources_(std::move(sources)),
      profile_(std::move(profile)) {
    setObjectName("RulePlacementDialog");
    setWindowTitle(ctx.text(Txt_Title));
    L_Source = make_label(this, "L_Source");
    CB_Source = new QComboBox(this);
    CB_Source->setObjectName("CB_Source");
    // Without source devices the label names the profile and the combo box is hidden, so
    // source_index gives -1.
    if (sources_.empty()) {
        L_Source->setText(ctx.format(Txt_Profile, {profile_name.toStdString()}));
        CB_Source->hide();
    } else {
        L_Source->setText(ctx.text(Txt_Source));
        L_Source->setBuddy(CB_Source);
        for (const int i : sources_)
            CB_Source->addItem(device_caption(list_, i));
    }
    RB_After_Used = new QRadioButton(ctx.text(Txt_After_Used), this);
    RB_After_Used->setObjectName("RB_After_Used");
    RB_After_Used->setChecked(true);
    RB_From_Position = new QRadioButton(ctx.text(Txt_From_Position), this);
    RB_From_Position->setObjectName("RB_From_Position");
    SE_Start = new QSpinBox(this);
    SE_Start->setObjectName("SE_Start");
    SE_Start->setRange(0, Memory_Last_Byte);
    SE_Start->setAccessibleName(RB_From_Position->text());
    L_Stride = make_label(this, "L_Stride");
    L_Stride->setText(ctx.text(Txt_Stride));
    SE_Stride = new QSpinBox(this);
    SE_Stride->setObjectName("SE_Stride");
    SE_Stride->setRange(1, Memory_Last_Byte + 1);
    L_Stride->setBuddy(SE_Stride);
    CB_Keep = new QCheckBox(ctx.text(Txt_Keep), this);
    CB_Keep->setObjectName("CB_Keep");
    // Rules the devices already have are dropped only when the user asks for it.
    CB_Keep->setChecked(std::any_of(targets_.begin(), targets_.end(), [this](int t) {
        return !list_[t].UpLinkRules.empty() || !list_[t].DownLinkRules.empty();
    }));

    // One row per target and one column per title. The first three columns are filled here;
    // columns 3 and 4 are rewritten by each refresh.
    SG_Preview = new QTableWidget(static_cast<int>(targets_.size()), std::size(Preview_Titles), this);
    SG_Preview->setObjectName("SG_Preview");
    SG_Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_Preview->verticalHeader()->hide();
    SG_Preview->horizontalHeader()->setStretchLastSection(true);
    QStringList titles;
    for (const int index : Preview_Titles)
        titles << ctx.text(index);
    SG_Preview->setHorizontalHeaderLabels(titles);
    SG_Preview->setAccessibleName(windowTitle());
    for (int r = 0; r < SG_Preview->rowCount(); ++r) {
        const TDeviceLoRa& d = list_[targets_[static_cast<size_t>(r)]];
        // Column 0 shows the device's 1-based place in the list, not the row number.
        const QString cells[] = {QString::number(targets_[static_cast<size_t>(r)] + 1),
                                 QString::fromStdString(d.FDeviceEUI), QString::fromStdString(d.FDeviceName)};
        for (int c = 0; c < 3; ++c)
            SG_Preview->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    L_Refusal = make_label(this, "L_Refusal");
    L_Refusal->setWordWrap(true);
    QPalette warn = L_Refusal->palette();
    warn.setColor(QPalette::WindowText, QColor(0xC0, 0x39, 0x2B));
    L_Refusal->setPalette(warn);

    Btn_OK = make_button(this, "Btn_OK");
    Btn_OK->setText(ctx.text(Txt_OK));
    Btn_OK->setDefault(true);
    Btn_Cancel = make_button(this, "Btn_Cancel");
    Btn_Cancel->setText(ctx.text(Txt_Cancel));

    auto* form = new QGridLayout;
    form->addWidget(L_Source, 0, 0);
    form->addWidget(CB_Source, 0, 1, 1, 3);
    form->addWidget(RB_After_Used, 1, 0, 1, 4);
    form->addWidget(RB_From_Position, 2, 0);
    form->addWidget(SE_Start, 2, 1);
    form->addWidget(L_Stride, 2, 2);
    form->addWidget(SE_Stride, 2, 3);
    form->addWidget(CB_Keep, 3, 0, 1, 4);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(SG_Preview, 1);
    column->addWidget(L_Refusal);
    column->addLayout(buttons);

    // Changing the source resets the stride through source_changed; every other control only calls
    // refresh.
    connect(CB_Source, &QComboBox::currentIndexChanged, this, &RulePlacementDialog::source_changed);
    for (QRadioButton* b : {RB_After_Used, RB_From_Position})
        connect(b, &QRadioButton::toggled, this, &RulePlacementDialog::refresh);
    for (QSpinBox* s : {SE_Start, SE_Stride})
        connect(s, &QSpinBox::valueChanged, this, &RulePlacementDialog::refresh);
    connect(CB_Keep, &QCheckBox::toggled, this, &RulePlacementDialog::refresh);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    name_controls(this);
    resize(760, 460);
    // Runs once here so the stride, the preview and OK's state are right before the dialog is
    // shown.
    source_changed();
}

// The list index of the chosen source device, or -1 when the profile is the source or no item is
// current.
int RulePlacementDialog::source_index() const {
    const int at = CB_Source->currentIndex();
    return sources_.empty() || at < 0 ? -1 : sources_[static_cast<size_t>(at)];
}

// The profile when there is no source device; otherwise a copy of that device's uplink and
// downlink rules.
RuleSet RulePlacementDialog::source_rules() const {
    const int source = source_index();
    if (source < 0)
        return profile_;
    return {list_[source].UpLinkRules, list_[source].DownLinkRules};
}

void RulePlacementDialog::source_changed() {
    // One block after the other unless the user asks for room between them.
    const QSignalBlocker block(SE_Stride);
    // The span is kept at least 1 to stay within the spin box's range; an empty source with span 0
    // gives stride 1.
    SE_Stride->setValue(std::max(1, rules_span(source_rules())));
    refresh();
}

void RulePlacementDialog::refresh() {
    const bool fixed = RB_From_Position->isChecked();
    SE_Start->setEnabled(fixed);
    SE_Stride->setEnabled(fixed);
    L_Stride->setEnabled(fixed);
    // Start and stride are set only for a fixed position; "after used" leaves PlacementOptions'
    // own defaults.
    PlacementOptions options;
    if (fixed) {
        options.start = SE_Start->value();
        options.stride = SE_Stride->value();
    }
    options.keep = CB_Keep->isChecked();
    placement_ = place_rules(list_, source_rules(), targets_, options, source_index());
    // Columns 3 and 4 get fresh empty items in every row first, so the loop below can look them up
    // with item() and rows without a block stay blank.
    for (int r = 0; r < SG_Preview->rowCount(); ++r)
        for (int c = 3; c < 5; ++c)
            SG_Preview->setItem(r, c, new QTableWidgetItem());
    // Row r of the table shows placement_.devices[r].
    for (size_t r = 0; r < placement_.devices.size(); ++r) {
        const DeviceBlock& b = placement_.devices[r];
        int c = 3;
        for (const LinkBlock* block : {&b.uplink, &b.downlink}) {
            // A block without bytes shows only its rule count; one with bytes shows its first and
            // last byte and the count.
            const QString text = !block->has_bytes() ? QString::number(block->rules)
                                                     : ctx_.format(Txt_Block, {std::to_string(block->first),
                                                                               std::to_string(block->last),
                                                                               std::to_string(block->rules)});
            SG_Preview->item(static_cast<int>(r), c++)->setText(text);
        }
    }
    SG_Preview->resizeColumnsToContents();
    L_Refusal->setText(placement_.refusal
                           ? ctx_.format(Txt_Nothing_Changes, {format_message(ctx_.table, *placement_.refusal)})
                           : QString());
    L_Refusal->setVisible(placement_.refusal.has_value());
    // OK is disabled exactly while place_rules reports a refusal.
    Btn_OK->setEnabled(!placement_.refusal);
}

// Records each placed device's present lists as the before state and the placement's lists as the
// after state, so it must be built before the list is changed.
RulesPlacedCommand::RulesPlacedCommand(LoRaWANDeviceList& list, const Placement& placement,
                                       std::function<void()> before_change, std::function<void()> after_change)
    : list_(list), before_(std::move(before_change)), after_(std::move(after_change)) {
    for (const DeviceBlock& b : placement.devices)
        devices_.push_back({b.device, list[b.device].UpLinkRules, list[b.device].DownLinkRules, b.uplink_rules,
                            b.downlink_rules});
}

// Forward writes the after lists, backward the before lists. The before_ and after_ callbacks run
// around the change, whichever way it goes.
void RulesPlacedCommand::apply(bool forward) {
    before_();
    for (const Lists& lists : devices_) {
        list_[lists.device].UpLinkRules = forward ? lists.up_after : lists.up_before;
        list_[lists.device].DownLinkRules = forward ? lists.down_after : lists.down_before;
    }
    after_();
}

} // namespace tessera::gui
