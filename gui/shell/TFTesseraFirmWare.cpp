/*
 * Builds the main window: a header with the software code, an update link and three glyph buttons,
 * and a grid of numbered steps. The step buttons open the editing dialogs, compile and write the
 * bank files, or save a report for the active configuration. Construction lays out the widgets,
 * runs start_up on the shared context and sets up the periodic update check. The child dialogs are
 * made at once or after the first paint, and each action calls create_windows first.
 * Change_Language, installed in ctx_, re-labels every window, and closing saves the settings.
 */
#include "gui/shell/TFTesseraFirmWare.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/lang/StringTable.h"
#include "core/report/Report.h"
#include "core/shell/Configurations.h"
#include "core/shell/SettingsFile.h"
#include "core/shell/UpdateCheck.h"
#include "gui/common/Accessibility.h"
#include "gui/common/Browser.h"
#include "gui/common/FileDialog.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/ToolkitTranslation.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/memory/TFMemory_Map.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/settings/TFParGen.h"
#include "gui/shell/TFAbout.h"
#include "gui/shell/TFNew_Project.h"
#include "gui/shell/ReportFile.h"
#include "gui/shell/TFOpenConf.h"
#include "gui/shell/TFSoftOptions.h"
#include "gui/shell/VersionCheck.h"
#include "gui/update/TFBoot.h"

namespace tessera::gui {
namespace {

// Indices into the string table, read through ctx_.text and ctx_.table.text.
constexpr int Msg_Configuration_Folder_Missing = 83;
// The window's title and the model's description under the software code.
constexpr int Txt_Main_Title = 84;
constexpr int Txt_SW_Description = 85;
constexpr int Txt_Report_Button = 92;
constexpr int Txt_Report_Button_Hint = 97;
constexpr int Txt_Report_Save_Caption = 1503;
constexpr int Txt_Report_Pdf_Filter = 1504;
constexpr int Txt_Report_Html_Filter = 1505;
constexpr int Msg_Report_Show_Keys = 1567;
constexpr int Msg_Report_Open = 1568;
constexpr int Msg_Report_Not_Saved = 1569;
// Every step button has this fixed size in pixels, which also sets the configuration box's minimum
// width.
constexpr int Step_Button_Width = 210;
constexpr int Step_Button_Height = 30;

QPushButton* make_step_button(QWidget* parent, const char* object_name) {
    QPushButton* b = make_button(parent, object_name);
    b->setFixedSize(Step_Button_Width, Step_Button_Height);
    return b;
}

// Glyph buttons take focus from Tab only, not from a mouse click.
QPushButton* make_glyph_button(QWidget* parent, const char* object_name, Glyph glyph) {
    QPushButton* b = make_button(parent, object_name);
    b->setIcon(make_glyph(glyph));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(34, 34);
    b->setFlat(true);
    b->setFocusPolicy(Qt::TabFocus);
    // Flat glyph buttons draw no focus of their own: a frame in the highlight colour shows where Tab went.
    b->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 4px; }"
                                    "QPushButton:hover { background: palette(midlight); }"
                                    "QPushButton:focus { border-color: palette(highlight); }"));
    return b;
}

} // namespace

TFTesseraFirmWare::TFTesseraFirmWare(GuiContext& ctx, Windows windows, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("TFTesseraFirmWare");
    FormCreate();
    // Windows::Now makes the child dialogs before the constructor returns. Otherwise they wait for
    // the first paint, and a click that comes earlier creates them itself through create_windows.
    if (windows == Windows::Now)
        create_windows();
    else
        after_first_paint(this, [this] { create_windows(); });
}

TFTesseraFirmWare::~TFTesseraFirmWare() {
    // The hook captures this window; clearing it keeps a later call through ctx_ from reaching a
    // destroyed window.
    ctx_.Change_Language = nullptr;
}

void TFTesseraFirmWare::FormCreate() {
    // The string table exists (empty) in ctx_ before anything else; then the layout and the start-up steps.
    build_layout();
    // build_layout first makes the widgets and Timer_Update that the later steps touch. start_up
    // then runs on the app values, string table and workspace before the language, timer rule and
    // texts are taken from them.
    start_up(ctx_.app, ctx_.table, ctx_.workspace);
    use_toolkit_language(ctx_.app.Language);
    apply_timer_rule();
    L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    Set_Lang();
    Set_Files();
    // Installed last, so no language change can reach this window before its widgets and texts
    // exist.
    ctx_.Change_Language = [this] { Change_Language(); };
}

void TFTesseraFirmWare::build_layout() {
    // Header: software code and description, the update link, then the three glyph buttons.
    L_SW_Code = make_label(this, "L_SW_Code");
    QFont code_font = L_SW_Code->font();
    // The code is shown at 2.2 times the default point size, bold and mid-grey (128, 128, 128).
    code_font.setPointSizeF(code_font.pointSizeF() * 2.2);
    code_font.setBold(true);
    L_SW_Code->setFont(code_font);
    QPalette grey = L_SW_Code->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    L_SW_Code->setPalette(grey);
    L_SW_Desc = make_label(this, "L_SW_Desc");
    QFont bold = L_SW_Desc->font();
    bold.setBold(true);
    L_SW_Desc->setFont(bold);
    LL_Update = make_label(this, "LL_Update");
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Update->setOpenExternalLinks(false);
    // Hidden until a timed check reports a newer version.
    LL_Update->hide();
    Btn_Info = make_glyph_button(this, "Btn_Info", Glyph::Info);
    Btn_Opz = make_glyph_button(this, "Btn_Opz", Glyph::Options);
    Btn_Close = make_glyph_button(this, "Btn_Close", Glyph::Close);

    auto* header_text = new QVBoxLayout;
    header_text->setSpacing(2);
    header_text->addWidget(L_SW_Code);
    header_text->addWidget(L_SW_Desc);
    header_text->addWidget(LL_Update);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addLayout(header_text, 1);
    header->addWidget(Btn_Info, 0, Qt::AlignTop);
    header->addWidget(Btn_Opz, 0, Qt::AlignTop);
    header->addWidget(Btn_Close, 0, Qt::AlignTop);

    auto* header_rule = new QFrame(this);
    header_rule->setFrameShape(QFrame::HLine);
    header_rule->setFrameShadow(QFrame::Sunken);

    // The configuration box and the steps share one grid so every row label and button lines up.
    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(16);
    steps->setVerticalSpacing(10);
    steps->setColumnMinimumWidth(0, 70);

    L_Begin = make_label(this, "L_Begin");
    L_Begin->setFont(bold);
    P_Conf = new QFrame(this);
    P_Conf->setObjectName("P_Conf");
    P_Conf->setFrameShape(QFrame::StyledPanel);
    P_Conf->setFrameShadow(QFrame::Sunken);
    L_Name_Conf = make_label(P_Conf, "L_Name_Conf");
    L_Name_Conf_L2 = make_label(P_Conf, "L_Name_Conf_L2");
    L_Name_Conf_L2->setFont(bold);
    L_Name_Conf_L2->setTextFormat(Qt::PlainText);
    auto* conf_lines = new QVBoxLayout(P_Conf);
    conf_lines->setContentsMargins(10, 6, 10, 6);
    conf_lines->setSpacing(2);
    conf_lines->addWidget(L_Name_Conf);
    conf_lines->addWidget(L_Name_Conf_L2);
    // 2 × 210 + 10 = 430 pixels, about the width of two step buttons.
    P_Conf->setMinimumWidth(2 * Step_Button_Width + 10);
    steps->addWidget(L_Begin, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The box spans columns 1 to 3, over both button columns and the stretching last column.
    steps->addWidget(P_Conf, 0, 1, 1, 3);

    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "L_Step_" + QByteArray::number(i + 1);
        L_Step[i] = make_label(this, name.constData());
        L_Step[i]->setFont(bold);
        // Eight step labels are made and translated, but only the first five are placed in the
        // grid and shown.
        L_Step[i]->setVisible(i < 5);
    }
    Btn_New = make_step_button(this, "Btn_New");
    Btn_Open = make_step_button(this, "Btn_Open");
    Btn_Prm_Gen = make_step_button(this, "Btn_Prm_Gen");
    Btn_LoRaWAN_Access = make_step_button(this, "Btn_LoRaWAN_Access");
    Btn_S7_Protocol_Access = make_step_button(this, "Btn_S7_Protocol_Access");
    Btn_Memory_Map = make_step_button(this, "Btn_Memory_Map");
    Btn_CreateBin = make_step_button(this, "Btn_CreateBin");
    Btn_Report = make_step_button(this, "Btn_Report");
    L_Norvane = new ClickableLabel(this);
    L_Norvane->setObjectName("L_Norvane");
    L_Norvane->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(QLatin1String(Maker_Host)));
    L_Norvane->setTextInteractionFlags(Qt::NoTextInteraction);

    // Row i of this table is step i + 1. The first button goes in column 1, and the second, where
    // not null, in column 2.
    QPushButton* row_buttons[5][2] = {{Btn_New, Btn_Open},
                                      {Btn_Prm_Gen, nullptr},
                                      {Btn_LoRaWAN_Access, nullptr},
                                      {Btn_S7_Protocol_Access, Btn_Memory_Map},
                                      {Btn_CreateBin, Btn_Report}};
    for (int i = 0; i < 5; ++i) {
        steps->addWidget(L_Step[i], i + 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        steps->addWidget(row_buttons[i][0], i + 1, 1);
        if (row_buttons[i][1])
            steps->addWidget(row_buttons[i][1], i + 1, 2);
    }
    // The maker link shares grid row 5 with the last step; the stretch on column 3 pushes it to
    // the right.
    steps->addWidget(L_Norvane, 5, 3, Qt::AlignRight | Qt::AlignVCenter);
    steps->setColumnStretch(3, 1);

    auto* closing_rule = new QFrame(this);
    closing_rule->setFrameShape(QFrame::HLine);
    closing_rule->setFrameShadow(QFrame::Sunken);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(header_rule);
    column->addLayout(steps);
    column->addWidget(closing_rule);
    // The window takes the size its layout asks for and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // With CustomizeWindowHint only the listed parts appear: a title, the system menu and a close
    // button, with no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    for (QPushButton* b : {Btn_New, Btn_Open, Btn_Close, Btn_Info, Btn_Opz, Btn_Prm_Gen, Btn_LoRaWAN_Access,
                           Btn_S7_Protocol_Access, Btn_Memory_Map, Btn_CreateBin, Btn_Report})
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
    connect(L_Norvane, &ClickableLabel::clicked, this, &TFTesseraFirmWare::L_NorvaneClick);
    connect(LL_Update, &QLabel::linkActivated, this, [](const QString& link) { open_url(QUrl(link)); });

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName("Timer_Update");
    // The first check waits Update_First_Interval_ms; Timer_UpdateTimer switches to the later
    // interval for every check after that.
    Timer_Update->setInterval(Update_First_Interval_ms);
    connect(Timer_Update, &QTimer::timeout, this, &TFTesseraFirmWare::Timer_UpdateTimer);
    version_check = new VersionCheck(ctx_, this);
    connect(version_check, &VersionCheck::finished, this, &TFTesseraFirmWare::show_timer_check_result);
}

void TFTesseraFirmWare::create_windows() {
    // FLoRaWAN_Gateway is made first and marks that all of these exist, so repeated calls do
    // nothing.
    if (FLoRaWAN_Gateway != nullptr)
        return;
    FLoRaWAN_Gateway = new TFLoRaWAN_Gateway(ctx_, this);
    FNew_Project = new TFNew_Project(ctx_, this);
    FOpenConf = new TFOpenConf(ctx_, this);
    FAbout = new TFAbout(this);
    FSoftOptions = new TFSoftOptions(ctx_, this);
    FBoot = new TFBoot(ctx_, this);
    FParGen = new TFParGen(ctx_, this);
    FS7_Protocol_Set_Access = new TFS7_Protocol_Set_Access(ctx_, this);
}

void TFTesseraFirmWare::Set_Lang() {
    setWindowTitle(ctx_.text(Txt_Main_Title));
    L_SW_Desc->setText(ctx_.text(Txt_SW_Description));
    L_Begin->setText(ctx_.text(0));
    for (int i = 0; i < 8; ++i)
        L_Step[i]->setText(ctx_.text(i + 1));
    // The configuration box holds translated texts too, so it is refreshed with the rest.
    show_configuration_box();
    Btn_Info->setToolTip(ctx_.text(12));
    Btn_Opz->setToolTip(ctx_.text(13));
    Btn_Close->setToolTip(ctx_.text(14));
    Btn_New->setText(ctx_.text(15));
    Btn_New->setToolTip(ctx_.text(22));
    Btn_Open->setText(ctx_.text(16));
    Btn_Open->setToolTip(ctx_.text(23));
    Btn_CreateBin->setText(ctx_.text(17));
    Btn_CreateBin->setToolTip(ctx_.text(26));
    Btn_Report->setText(ctx_.text(Txt_Report_Button));
    Btn_Report->setToolTip(ctx_.text(Txt_Report_Button_Hint));
    Btn_Prm_Gen->setText(ctx_.text(20));
    Btn_Prm_Gen->setToolTip(ctx_.text(24));
    Btn_LoRaWAN_Access->setText(ctx_.text(21));
    Btn_LoRaWAN_Access->setToolTip(ctx_.text(25));
    Btn_S7_Protocol_Access->setText(ctx_.text(77));
    Btn_S7_Protocol_Access->setToolTip(ctx_.text(78));
    Btn_Memory_Map->setText(ctx_.text(90));
    Btn_Memory_Map->setToolTip(ctx_.text(91));
    name_controls(this);
}

void TFTesseraFirmWare::show_configuration_box() {
    // With an active project the box shows a caption and the project name; otherwise it shows two
    // fixed texts.
    if (ctx_.app.project_active()) {
        L_Name_Conf->setText(ctx_.text(11));
        L_Name_Conf_L2->setText(QString::fromStdString(ctx_.app.Name_Project));
    } else {
        L_Name_Conf->setText(ctx_.text(9));
        L_Name_Conf_L2->setText(ctx_.text(10));
    }
}

void TFTesseraFirmWare::Set_Files() {
    ctx_.app.Set_Files();
}

void TFTesseraFirmWare::Save_Setting() {
    try {
        // Any std::exception from saving is shown to the user and not passed on, so a close still
        // goes ahead.
        tessera::Save_Setting(ctx_.app, settings_file_path(ctx_.app));
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
}

void TFTesseraFirmWare::Change_Language() {
    Set_Lang();
    // Windows created later read the language in use then.
    if (FLoRaWAN_Gateway == nullptr)
        return;
    FNew_Project->Set_Lang();
    FOpenConf->Set_Lang();
    FSoftOptions->Set_Lang();
    FBoot->Set_Lang();
    FParGen->Set_Lang();
    FS7_Protocol_Set_Access->Set_Lang();
    FLoRaWAN_Gateway->Set_Lang();
    // create_windows does not make FMemory_Map, so it may still be null here.
    if (FMemory_Map != nullptr)
        FMemory_Map->Set_Lang();
}

void TFTesseraFirmWare::Btn_Click(QPushButton* sender) {
    // Makes the dialogs first in case they are still waiting for the first paint.
    create_windows();
    if (sender == Btn_New) {
        Create_New_Project();
    } else if (sender == Btn_Open) {
        Open_Project();
    } else if (sender == Btn_Close) {
        close();
    } else if (sender == Btn_Info) {
        FAbout->exec();
    } else if (sender == Btn_Opz) {
        // Settings are saved and the timer rule re-applied only on OK, since only Btn_OKClick
        // writes the options into ctx_.app.
        if (FSoftOptions->exec() == QDialog::Accepted) {
            Save_Setting();
            apply_timer_rule();
        }
    } else if (!ctx_.app.project_active()) {
        MessageBox::error(this, ctx_.text(18));
    } else if (sender == Btn_Prm_Gen) {
        FParGen->exec();
    } else if (sender == Btn_LoRaWAN_Access) {
        FLoRaWAN_Gateway->exec();
    } else if (sender == Btn_S7_Protocol_Access) {
        FS7_Protocol_Set_Access->exec();
    } else if (sender == Btn_Memory_Map) {
        Show_Memory_Map();
    } else if (sender == Btn_CreateBin) {
        Update_Device();
    } else if (sender == Btn_Report) {
        Save_Report();
    }
}

void TFTesseraFirmWare::Create_New_Project() {
    create_windows();
    if (FNew_Project->exec() == QDialog::Accepted)
        show_configuration_box();
}

void TFTesseraFirmWare::Open_Project() {
    create_windows();
    if (FOpenConf->exec() != QDialog::Accepted)
        return;
    // Name_Conf holds the entry that was highlighted when OK was pressed.
    open_configuration(ctx_.app, FOpenConf->Name_Conf);
    show_configuration_box();
}

void TFTesseraFirmWare::Update_Device() {
    create_windows();
    // A failure of either stage is an exception: it ends the action in the general error report, and the
    // update window is not shown.
    const AppValues& app = ctx_.app;
    // A folder removed outside the program must not come back as a configuration of defaults.
    std::error_code ec;
    // With ec the check reports a problem as false instead of throwing, so an unreadable path also
    // counts as missing.
    if (!std::filesystem::is_directory(app.Dir_Project, ec)) {
        MessageBox::error(this, QString::fromStdString(format_text(ctx_.table.text(Msg_Configuration_Folder_Missing),
                                                                   {app.Dir_Project.string()})));
        return;
    }
    // Compiles the configuration from its three project files; the compiler then holds Bank1 and
    // Bank2 for the steps below.
    ctx_.compiler.Compile_Configuration(ProjectFiles{app.File_ParGen, app.File_S7_Protocol, app.File_LoRaWAN_Gateway});
    // A configuration folder made outside the program may lack its bin folder.
    std::filesystem::create_directory(app.Dir_Project / "bin");
    ctx_.compiler.Write_Bank_Files(app.Dir_Project / "bin");
    // FBoot receives the sizes of both banks before it is shown.
    FBoot->Show_Bank_Sizes(ctx_.compiler.Bank1().size(), ctx_.compiler.Bank2().size());
    FBoot->Form_Type = 1;
    FBoot->exec();
}

void TFTesseraFirmWare::Save_Report() {
    const AppValues& app = ctx_.app;
    std::error_code ec;
    // Same folder check as Update_Device, made before a file dialog is even offered.
    if (!std::filesystem::is_directory(app.Dir_Project, ec)) {
        MessageBox::error(this, QString::fromStdString(format_text(ctx_.table.text(Msg_Configuration_Folder_Missing),
                                                                   {app.Dir_Project.string()})));
        return;
    }
    // The suggested name is the translated report title, " - ", the configuration name and ".pdf",
    // inside the configuration folder.
    const QString suggested =
        to_qstring(app.Dir_Project / (ctx_.table.text(Txt_Report_Title) + " - " + app.Name_Project + ".pdf"));
    const FileDialog::Answer answer =
        FileDialog::save_file(this, ctx_.text(Txt_Report_Save_Caption), suggested,
                              {ctx_.text(Txt_Report_Pdf_Filter), ctx_.text(Txt_Report_Html_Filter)});
    if (answer.path.isEmpty())
        return;
    // The suffix decides the kind; a name without one takes the chosen filter's.
    QString path = answer.path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Examples: "Plant.HTM" is written as HTML and "Plant.pdf" as PDF. "Plant" with the second
    // filter (index 1) becomes "Plant.html", and with the first becomes "Plant.pdf".
    bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    if (suffix.isEmpty()) {
        html = answer.filter == 1;
        path += html ? QStringLiteral(".html") : QStringLiteral(".pdf");
    }
    // may_write asks before an existing file is replaced, using the formatted replace message;
    // declining ends the action.
    if (!FileDialog::may_write(this, answer, path, ctx_.format(Txt_Replace_File, {path.toStdString()})))
        return;
    // Asked before the work starts, and passed to both report kinds.
    const bool show_keys = MessageBox::question(this, ctx_.text(Msg_Report_Show_Keys));
    try {
        if (html) {
            ReportOptions options;
            options.show_keys = show_keys;
            write_file_atomically(to_path(path), Report_Html(app.Dir_Project, ctx_.table, options));
        } else {
            // Laying out a full project's pages takes a while: a dialog shows how far it got and can stop it,
            // and then nothing is written.
            const std::optional<QByteArray> pdf = report_pdf_with_progress(this, ctx_, app.Dir_Project, show_keys);
            if (!pdf)
                return;
            write_file_atomically(to_path(path), std::string_view(pdf->constData(), static_cast<size_t>(pdf->size())));
        }
    } catch (const std::exception& e) {
        // A failed write is reported, and the offer to open the file is skipped.
        MessageBox::error(this, ctx_.format(Msg_Report_Not_Saved, {e.what()}));
        return;
    }
    // The finished report opens only if the user agrees, through the system's handler for local
    // files.
    if (MessageBox::question(this, ctx_.format(Msg_Report_Open, {path.toStdString()})))
        open_url(QUrl::fromLocalFile(path));
}

void TFTesseraFirmWare::apply_timer_rule() {
    // Example: internet on but updates off stops the timer. With both on, it restarts unless it is
    // already counting or a check is running; in that case show_timer_check_result re-applies this
    // rule later.
    const bool on = ctx_.app.Enable_Internet && ctx_.app.Enable_Update;
    if (!on)
        Timer_Update->stop();
    else if (!Timer_Update->isActive() && !version_check->running())
        Timer_Update->start();
}

void TFTesseraFirmWare::Timer_UpdateTimer() {
    // Stopping the timer during the check means only one check runs at a time. apply_timer_rule
    // starts it again, with the later interval, after the result.
    Timer_Update->stop();
    Timer_Update->setInterval(Update_Later_Interval_ms);
    version_check->start();
}

void TFTesseraFirmWare::show_timer_check_result(bool newer) {
    if (newer) {
        // A newer version shows the download link in the header; otherwise any earlier link is
        // hidden.
        LL_Update->setText(link_html(download_page_url(), ctx_.text(19)));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    // The user may have switched the check off while the request was under way.
    apply_timer_rule();
    // Emitted after the label changes, so listeners see the outcome already shown.
    emit update_check_shown(newer);
}

void TFTesseraFirmWare::L_NorvaneClick() {
    open_url(home_page_url());
}

void TFTesseraFirmWare::closeEvent(QCloseEvent* event) {
    // Settings are saved on every close, whether it comes from the close glyph or the title bar. A
    // save failure is shown but does not stop the close.
    Save_Setting();
    QWidget::closeEvent(event);
}

} // namespace tessera::gui
