/*
 * Runs the program options dialog: a paged picker over the available language files, the internet
 * and update-check switches with a manual check, and two table behaviour switches. Opening the
 * dialog copies the current settings from ctx_.app into the controls and into Language_In_Use. A
 * language click loads that language at once through apply_language, so every window re-labels.
 * Btn_OKClick writes all choices back to ctx_.app, and reject restores the stored language. The
 * language pages rest on SL_Languages and Show_Page: Create_Lang_List fills and sorts,
 * Update_Lang_Page maps a page onto the six slots, and LangClick maps a slot back to an entry.
 */
#include "gui/shell/TFSoftOptions.h"

#include <QShowEvent>
#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "gui/common/Accessibility.h"
#include "gui/common/Browser.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/ToolkitTranslation.h"
#include "gui/shell/VersionCheck.h"

namespace tessera::gui {
namespace {

// Size in pixels of each flag picture; setScaledContents stretches the loaded image to fit it.
constexpr int Flag_Width = 48;
constexpr int Flag_Height = 32;

QWidget* make_page(QTabWidget* tabs, const char* object_name) {
    auto* page = new QWidget(tabs);
    page->setObjectName(object_name);
    return page;
}

// A hidden slot or paging button keeps its space, so the layout does not shift when a page has
// fewer than six languages or when Prev or Next is hidden.
void keep_place_when_hidden(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

} // namespace

TFSoftOptions::TFSoftOptions(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFSoftOptions");
    title = make_title_panel(this);
    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName("PC_Options");

    // Language page: the selected language, six slots in two columns, then paging.
    TS_Language = make_page(PC_Options, "TS_Language");
    L_Sel_Lang = make_label(TS_Language, "L_Sel_Lang");
    QFont bold = L_Sel_Lang->font();
    bold.setBold(true);
    L_Sel_Lang->setFont(bold);
    auto* slots_grid = new QGridLayout;
    slots_grid->setHorizontalSpacing(24);
    slots_grid->setVerticalSpacing(10);
    // Slot k goes to row k / 2 and column k % 2, so slot 3 lands in row 1, column 1. Slots fill
    // left to right, then down, over three rows.
    for (int k = 0; k < Slots; ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        I_L[k] = new ClickableLabel(TS_Language);
        I_L[k]->setObjectName("I_L" + n);
        I_L[k]->setFixedSize(Flag_Width, Flag_Height);
        I_L[k]->setScaledContents(true);
        keep_place_when_hidden(I_L[k]);
        L_L[k] = new ClickableLabel(TS_Language);
        L_L[k]->setObjectName("L_L" + n);
        L_L[k]->setMinimumWidth(150);
        // A Tab stop each, picked with Space or Enter, framed while it has the focus.
        L_L[k]->setFocusPolicy(Qt::StrongFocus);
        L_L[k]->setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; padding: 2px; }"
                                             "QLabel:focus { border-color: palette(highlight); }"));
        keep_place_when_hidden(L_L[k]);
        auto* slot_row = new QHBoxLayout;
        slot_row->setSpacing(10);
        slot_row->addWidget(I_L[k]);
        slot_row->addWidget(L_L[k], 1);
        slots_grid->addLayout(slot_row, k / 2, k % 2);
        // The flag and the name both pick the same slot; which language that means is worked out
        // only at click time, in LangClick.
        connect(I_L[k], &ClickableLabel::clicked, this, [this, k] { LangClick(k); });
        connect(L_L[k], &ClickableLabel::clicked, this, [this, k] { LangClick(k); });
    }
    Btn_Prev = make_button(TS_Language, "Btn_Prev");
    Btn_Next = make_button(TS_Language, "Btn_Next");
    keep_place_when_hidden(Btn_Prev);
    keep_place_when_hidden(Btn_Next);
    L_Page_Lang = make_label(TS_Language, "L_Page_Lang");
    L_Page_Lang->setAlignment(Qt::AlignCenter);
    auto* paging = new QHBoxLayout;
    paging->addWidget(Btn_Prev);
    paging->addWidget(L_Page_Lang, 1);
    paging->addWidget(Btn_Next);
    auto* lang_column = new QVBoxLayout(TS_Language);
    lang_column->setContentsMargins(16, 16, 16, 12);
    lang_column->setSpacing(14);
    lang_column->addWidget(L_Sel_Lang);
    lang_column->addLayout(slots_grid);
    lang_column->addStretch(1);
    lang_column->addLayout(paging);

    // Connection page.
    TS_Con_Options = make_page(PC_Options, "TS_Con_Options");
    CB_En_Con = new QCheckBox(TS_Con_Options);
    CB_En_Con->setObjectName("CB_En_Con");
    CB_Update = new QCheckBox(TS_Con_Options);
    CB_Update->setObjectName("CB_Update");
    Btn_Check_Update = make_button(TS_Con_Options, "Btn_Check_Update");
    LL_Check_Update = make_label(TS_Con_Options, "LL_Check_Update");
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Links go through linkActivated below and open_url instead of being opened by the label.
    LL_Check_Update->setOpenExternalLinks(false);
    auto* check_row = new QHBoxLayout;
    check_row->setSpacing(12);
    check_row->addWidget(Btn_Check_Update);
    check_row->addWidget(LL_Check_Update, 1);
    auto* con_column = new QVBoxLayout(TS_Con_Options);
    con_column->setContentsMargins(16, 16, 16, 12);
    con_column->setSpacing(10);
    con_column->addWidget(CB_En_Con);
    con_column->addWidget(CB_Update);
    con_column->addSpacing(6);
    con_column->addLayout(check_row);
    con_column->addStretch(1);

    // Table behaviour page.
    TS_Soft_Settings = make_page(PC_Options, "TS_Soft_Settings");
    CB_Soft_Set_Jump_Table = new QCheckBox(TS_Soft_Settings);
    CB_Soft_Set_Jump_Table->setObjectName("CB_Soft_Set_Jump_Table");
    CB_DoubleClick_Auto_Size = new QCheckBox(TS_Soft_Settings);
    CB_DoubleClick_Auto_Size->setObjectName("CB_DoubleClick_Auto_Size");
    auto* soft_column = new QVBoxLayout(TS_Soft_Settings);
    soft_column->setContentsMargins(16, 16, 16, 12);
    soft_column->setSpacing(10);
    soft_column->addWidget(CB_Soft_Set_Jump_Table);
    soft_column->addWidget(CB_DoubleClick_Auto_Size);
    soft_column->addStretch(1);
    L_Workspace = make_label(TS_Soft_Settings, "L_Workspace");
    L_Workspace->setWordWrap(true);
    L_Workspace->setTextFormat(Qt::PlainText);
    // The workspace path is plain text, so characters in it are not read as markup, and it is
    // selectable so it can be copied.
    L_Workspace->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    soft_column->addWidget(L_Workspace);

    // Tab titles are set in Set_Lang, so a language change renames them too.
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    PC_Options->addTab(TS_Soft_Settings, QString());
    PC_Options->setMinimumSize(520, 300);

    Btn_OK = make_button(this, "Btn_OK");
    Btn_Cancel = make_button(this, "Btn_Cancel");
    Btn_OK->setDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 4);
    body->addWidget(PC_Options);
    lay_out_dialog(this, title.P_Title, body, make_button_panel(this, {Btn_OK, Btn_Cancel}), 12);
    set_fixed_dialog_frame(this);

    // The check runs in the background; finished delivers its answer to show_check_result.
    version_check = new VersionCheck(ctx_, this);
    connect(version_check, &VersionCheck::finished, this, &TFSoftOptions::show_check_result);
    // Both paging buttons share Btn_NextClick, which tells them apart by the pointer it is given.
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });
    // Every switch re-runs Update_CheckBox, so the dependent controls follow at once.
    for (QCheckBox* cb : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(cb, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update, &QLabel::linkActivated, this, [](const QString& link) { open_url(QUrl(link)); });
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // showEvent always turns to the language page, so this choice holds only until the dialog is
    // first shown.
    PC_Options->setCurrentWidget(TS_Con_Options);
    // Set_Lang runs last because it touches every widget made above.
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    setWindowTitle(ctx_.text(300));
    title.L_SW_Desc->setText(ctx_.text(301));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), ctx_.text(302));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), ctx_.text(303));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), ctx_.text(319));
    L_Sel_Lang->setText(ctx_.text(304));
    // Placeholder page line; Update_Lang_Page writes the real numbers once the list is built, and
    // LangClick restores them after a language change.
    L_Page_Lang->setText(ctx_.text(305) + QStringLiteral("1") + ctx_.text(306) + QStringLiteral("1"));
    Btn_Prev->setText(ctx_.text(307));
    Btn_Next->setText(ctx_.text(308));
    CB_En_Con->setText(ctx_.text(309));
    CB_Update->setText(ctx_.text(310));
    Btn_Check_Update->setText(ctx_.text(311));
    Btn_OK->setText(ctx_.text(312));
    Btn_Cancel->setText(ctx_.text(313));
    CB_Soft_Set_Jump_Table->setText(ctx_.text(320));
    CB_DoubleClick_Auto_Size->setText(ctx_.text(321));
    // The path is appended to the translated caption, and the accessible name repeats the whole
    // text for assistive tools.
    L_Workspace->setText(ctx_.text(322) + to_qstring(ctx_.app.Dir_Workspace));
    L_Workspace->setAccessibleName(L_Workspace->text());
    name_controls(this);
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    // Only when the program opens the window, not when the window system shows it again after minimising.
    if (!event->spontaneous()) {
        // Language_In_Use starts from the stored language, so reject can tell whether another one
        // was applied meanwhile.
        Language_In_Use = ctx_.app.Language;
        Create_Lang_List();
        Update_CheckBox();
        // A check result from an earlier opening is not kept on screen.
        LL_Check_Update->hide();
        PC_Options->setCurrentWidget(TS_Language);
        CB_En_Con->setChecked(ctx_.app.Enable_Internet);
        CB_Update->setChecked(ctx_.app.Enable_Update);
        CB_Soft_Set_Jump_Table->setChecked(ctx_.app.Enable_Jump_Field_Tables);
        CB_DoubleClick_Auto_Size->setChecked(ctx_.app.Double_Click_Auto_Size);
        // setChecked emits toggled only when the value changes, so this call brings the enabling
        // up to date in every case.
        Update_CheckBox();
    }
    QDialog::showEvent(event);
}

void TFSoftOptions::Create_Lang_List() {
    // The workspace's languages and those shipped with an installed program, each name once.
    SL_Languages = ctx_.app.language_folders().lng_file_names();
    // Names are compared case-insensitively in the collator's locale order; stable_sort keeps the
    // incoming order of names that compare equal.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(SL_Languages.begin(), SL_Languages.end(), [&](const std::string& a, const std::string& b) {
        return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
    // A rebuilt list always starts on page 1.
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

// Drops the last four characters of the file name, so "Deutsch.lng" gives "Deutsch". entry must be
// a valid index into SL_Languages.
QString TFSoftOptions::language_name(int entry) const {
    const QString file = QString::fromStdString(SL_Languages[static_cast<std::size_t>(entry)]);
    return file.left(file.size() - 4);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const int pages = page_count();
    L_Sel_Lang->setText(ctx_.text(304) + QString::fromStdString(Language_In_Use));
    // With no language file at all there is no page to number.
    const int shown_page = pages == 0 ? 0 : Num_Page;
    L_Page_Lang->setText(ctx_.text(305) + QString::number(shown_page) + ctx_.text(306) + QString::number(pages));
    // Prev shows from page 2 on and Next before the last page; with zero pages both stay hidden.
    Btn_Prev->setVisible(Num_Page > 1);
    Btn_Next->setVisible(Num_Page < pages);

    // Example: 13 languages make page_count() equal (13 + 5) / 6 = 3. For page 3, first is 12 and
    // n is clamp(13 - 12, 0, 6) = 1, so slot 0 shows the thirteenth language and slots 1 to 5
    // hide. With no languages, n is 0 and every slot hides.
    const int first = (Num_Page - 1) * Slots;
    const int n = std::clamp(static_cast<int>(SL_Languages.size()) - first, 0, Slots);
    for (int k = 0; k < Slots; ++k) {
        if (k >= n) {
            I_L[k]->hide();
            L_L[k]->hide();
            continue;
        }
        const QString name = language_name(first + k);
        L_L[k]->setText(name);
        L_L[k]->show();
        const LanguageFolders folders = ctx_.app.language_folders();
        // A picture named after the language is preferred, then the shared default picture. If
        // neither is found, the flag hides while the name stays.
        std::filesystem::path flag = folders.find(name.toStdString() + ".bmp");
        if (flag.empty())
            flag = folders.find("DefaultFlag.bmp");
        const QString picture = flag.empty() ? QString() : to_qstring(flag);
        if (picture.isEmpty()) {
            I_L[k]->clear();
            I_L[k]->hide();
        } else {
            // A picture that cannot be loaded leaves the slot's image empty.
            I_L[k]->setPixmap(QPixmap(picture));
            I_L[k]->show();
        }
    }
}

void TFSoftOptions::Btn_NextClick(QPushButton* sender) {
    // Next moves only while another page exists and Prev only above page 1, so Show_Page stays
    // between 1 and page_count() once there is a page. The page is redrawn either way.
    if (sender == Btn_Next) {
        if (page_count() >= Show_Page + 1)
            ++Show_Page;
    } else if (Show_Page > 1) {
        --Show_Page;
    }
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    // Example: page 2, slot 1 gives entry 7. A slot past the end of the last page finds no entry,
    // and the click is ignored.
    const int entry = (Show_Page - 1) * Slots + slot;
    if (slot < 0 || slot >= Slots || entry < 0 || entry >= static_cast<int>(SL_Languages.size()))
        return;
    const QString name = language_name(entry);
    const QString question =
        ctx_.text(316) + QString::fromStdString(Language_In_Use) + ctx_.text(317) + name + ctx_.text(318);
    // The user confirms the switch; answering no leaves everything as it was.
    if (!MessageBox::question(this, question))
        return;
    Language_In_Use = name.toStdString();
    // The texts change now; the remembered language with OK, or Cancel switches back.
    apply_language(Language_In_Use);
    // Set_Lang, run by the language change, resets these two labels to their captions and
    // placeholder, so the chosen name and real page numbers are written again.
    L_Sel_Lang->setText(ctx_.text(304) + QString::fromStdString(Language_In_Use));
    L_Page_Lang->setText(ctx_.text(305) + QString::number(Show_Page) + ctx_.text(306) + QString::number(page_count()));
}

void TFSoftOptions::Update_CheckBox() {
    // The update switch counts only while internet use is on. A manual check is offered only when
    // updates are on and no check is under way.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked() && !version_check->running());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    // Update_CheckBox then reads running(), which greys the button while this check is under way.
    version_check->start();
    Update_CheckBox();
}

void TFSoftOptions::show_check_result(bool newer) {
    // A newer version shows a link to the download page, which is why rich text is turned on only
    // here; otherwise a plain message is shown.
    if (newer) {
        LL_Check_Update->setTextFormat(Qt::RichText);
        LL_Check_Update->setText(link_html(download_page_url(), ctx_.text(314)));
    } else {
        LL_Check_Update->setTextFormat(Qt::PlainText);
        LL_Check_Update->setText(ctx_.text(315));
    }
    LL_Check_Update->show();
    Update_CheckBox();
    // Emitted after the label changes, so a listener sees the outcome already shown.
    emit check_shown(newer);
}

void TFSoftOptions::apply_language(const std::string& name) {
    // The copy is what Load_Language is given and what use_toolkit_language then receives, leaving
    // name itself untouched.
    std::string language = name;
    Load_Language(ctx_.table, ctx_.app.language_folders(), language);
    use_toolkit_language(language);
    // When the main window has installed its hook, it re-labels every window, this one included;
    // without the hook only this dialog changes.
    if (ctx_.Change_Language)
        ctx_.Change_Language();
    else
        Set_Lang();
}

void TFSoftOptions::reject() {
    // Nothing is reloaded when no other language was picked.
    if (Language_In_Use != ctx_.app.Language) {
        Language_In_Use = ctx_.app.Language;
        apply_language(Language_In_Use);
    }
    QDialog::reject();
}

void TFSoftOptions::Btn_OKClick() {
    // Choices reach ctx_.app only here; the main window saves them to the settings file when exec
    // returns Accepted.
    ctx_.app.Language = Language_In_Use;
    ctx_.app.Enable_Internet = CB_En_Con->isChecked();
    ctx_.app.Enable_Update = CB_Update->isChecked();
    ctx_.app.Enable_Jump_Field_Tables = CB_Soft_Set_Jump_Table->isChecked();
    ctx_.app.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

} // namespace tessera::gui
