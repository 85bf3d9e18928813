#include "gui/common/CsvTransfer.h"

#include <QFileInfo>
#include <QStringList>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/common/AtomicFile.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/FileDialog.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/WindowParts.h"

#include <algorithm>

namespace tessera::gui {
namespace {

constexpr int Txt_Open_Caption = 1540;
constexpr int Txt_Save_Caption = 1541;
constexpr int Txt_Filter_Semicolon = 1542; // then comma, then TAB
constexpr int Txt_Preview_Title = 1545;
constexpr int Txt_Table = 1546;
constexpr int Txt_File = 1547;
constexpr int Txt_Append = 1548;
constexpr int Txt_Replace = 1549;
constexpr int Txt_Added = 1550;
constexpr int Txt_Refused = 1551;
constexpr int Txt_Refused_Line = 1552;
constexpr int Txt_Import = 1553;
constexpr int Txt_Cancel = 1554;

QStringList csv_filters(const GuiContext& ctx) {
    return {ctx.text(Txt_Filter_Semicolon), ctx.text(Txt_Filter_Semicolon + 1), ctx.text(Txt_Filter_Semicolon + 2)};
}

QString formatted(const GuiContext& ctx, int index, const std::vector<std::string>& args) {
    return QString::fromStdString(format_text(ctx.table.text(index), args));
}

QString start_folder(const GuiContext& ctx) {
    return to_qstring(ctx.app.Dir_Project);
}

} // namespace

CsvImportDialog::CsvImportDialog(GuiContext& ctx, const QString& table_caption, const QString& file,
                                 const CsvDocument& csv, PrepareImport prepare, QWidget* parent)
    : QDialog(parent), ctx_(ctx), csv_(csv), prepare_(std::move(prepare)) {
    setObjectName("CsvImportDialog");
    setWindowTitle(ctx.text(Txt_Preview_Title));
    L_Table = new QLabel(formatted(ctx, Txt_Table, {table_caption.toStdString()}), this);
    L_Table->setObjectName("L_Table");
    L_File = new QLabel(formatted(ctx, Txt_File, {QFileInfo(file).fileName().toStdString()}), this);
    L_File->setObjectName("L_File");
    L_File->setToolTip(file);
    RB_Append = new QRadioButton(ctx.text(Txt_Append), this);
    RB_Append->setObjectName("RB_Append");
    RB_Append->setChecked(true);
    RB_Replace = new QRadioButton(ctx.text(Txt_Replace), this);
    RB_Replace->setObjectName("RB_Replace");
    L_Added = new QLabel(this);
    L_Added->setObjectName("L_Added");
    L_Refused = new QLabel(this);
    L_Refused->setObjectName("L_Refused");
    LB_Refused = new QListWidget(this);
    LB_Refused->setObjectName("LB_Refused");
    LB_Refused->setMinimumSize(520, 160);
    Btn_Import = make_button(this, "Btn_Import");
    Btn_Import->setText(ctx.text(Txt_Import));
    Btn_Import->setDefault(true);
    Btn_Cancel = make_button(this, "Btn_Cancel");
    Btn_Cancel->setText(ctx.text(Txt_Cancel));

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{L_Table, L_File, RB_Append, RB_Replace, L_Added, L_Refused,
                                                      LB_Refused})
        layout->addWidget(w);
    layout->addWidget(make_button_panel(this, {Btn_Import, Btn_Cancel}));

    connect(RB_Replace, &QRadioButton::toggled, this, &CsvImportDialog::refresh);
    connect(Btn_Import, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

ImportMode CsvImportDialog::mode() const {
    return RB_Replace->isChecked() ? ImportMode::Replace : ImportMode::Append;
}

void CsvImportDialog::refresh() {
    const PreparedImport prepared = prepare_(csv_, mode());
    const ImportPreview& p = prepared.preview;
    L_Added->setText(formatted(ctx_, Txt_Added, {std::to_string(p.added)}));
    L_Refused->setText(formatted(ctx_, Txt_Refused, {std::to_string(p.refused.size())}));
    // The list has no caption of its own: the count above it names it.
    LB_Refused->setAccessibleName(L_Refused->text());
    LB_Refused->clear();
    for (const ImportRefusal& r : p.refused)
        LB_Refused->addItem(formatted(ctx_, Txt_Refused_Line, {std::to_string(r.line), r.format(ctx_.table)}));
    // Appending nothing would change nothing; replacing by nothing empties the table, which may be meant.
    Btn_Import->setEnabled(p.added > 0 || mode() == ImportMode::Replace);
}

bool import_csv_table(QWidget* parent, GuiContext& ctx, const QString& table_caption, const PrepareImport& prepare) {
    const QString file = FileDialog::open_file(parent, ctx.text(Txt_Open_Caption), start_folder(ctx),
                                               csv_filters(ctx) << QStringLiteral("*"));
    if (file.isEmpty())
        return false;
    CsvParse parse;
    try {
        parse = parse_csv(read_file_bytes(to_path(file)));
    } catch (...) {
        report_current_exception();
        return false;
    }
    if (parse.error) {
        MessageBox::error(parent, QString::fromStdString(format_message(ctx.table, *parse.error)));
        return false;
    }
    if (const PreparedImport first = prepare(parse.document, ImportMode::Append); first.error) {
        MessageBox::error(parent, QString::fromStdString(format_message(ctx.table, *first.error)));
        return false;
    }
    CsvImportDialog dialog(ctx, table_caption, file, parse.document, prepare, parent);
    return dialog.exec() == QDialog::Accepted;
}

void export_csv_table(QWidget* parent, GuiContext& ctx, const std::function<std::string(char)>& make_csv) {
    const FileDialog::Answer answer =
        FileDialog::save_file(parent, ctx.text(Txt_Save_Caption), start_folder(ctx), csv_filters(ctx));
    if (answer.path.isEmpty())
        return;
    static constexpr char Delimiters[] = {';', ',', '\t'};
    const int filter = std::clamp(answer.filter, 0, 2);
    QString path = answer.path;
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == 2 ? QStringLiteral(".txt") : QStringLiteral(".csv");
    try {
        write_file_atomically(to_path(path), make_csv(Delimiters[filter]));
    } catch (...) {
        report_current_exception();
    }
}

} // namespace tessera::gui
