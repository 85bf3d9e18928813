/*
 * Runs the CSV import and export of a window's table through the platform file dialogs. Import
 * reads and parses the chosen file, and stops with an error box on a read failure, a parse error
 * or an error from a trial prepare call. Otherwise it opens CsvImportDialog on the parsed
 * document. The dialog calls the caller's prepare function again whenever the mode or start
 * address changes, and rebuilds its lists, preview table and Import button from the preview that
 * comes back. Export maps the chosen filter to a delimiter, adds an extension when the name has
 * none, and writes the caller's bytes atomically.
 */
#include "gui/common/CsvTransfer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/common/AtomicFile.h"
#include "core/lorawan/DeviceAddresses.h"
#include "gui/common/Accessibility.h"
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
constexpr int Txt_Columns = 1584;
constexpr int Txt_Column_Goes = 1585;
constexpr int Txt_Column_Ignored = 1586;
constexpr int Txt_Column_Filled = 1587;
constexpr int Txt_First_Rows = 1588;
constexpr int Txt_Notes = 1589;
constexpr int Txt_Address_From = 1590;

// The three filter texts sit at consecutive indices in semicolon, comma, TAB order;
// export_csv_table depends on that order, because the chosen filter's index picks the delimiter
// from its own array in the same order.
QStringList csv_filters(const GuiContext& ctx) {
    return {ctx.text(Txt_Filter_Semicolon), ctx.text(Txt_Filter_Semicolon + 1), ctx.text(Txt_Filter_Semicolon + 2)};
}

// Formats the table text at `index` with `args` through format_text and converts the result to a
// QString.
QString formatted(const GuiContext& ctx, int index, const std::vector<std::string>& args) {
    return QString::fromStdString(format_text(ctx.table.text(index), args));
}

// Both dialogs open in the project folder taken from ctx.app.Dir_Project.
QString start_folder(const GuiContext& ctx) {
    return to_qstring(ctx.app.Dir_Project);
}

// The preview's three lists are built here, each with an object name and a minimum height in
// pixels.
QListWidget* make_list(QWidget* parent, const char* name, int height) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setMinimumHeight(height);
    return list;
}

// Each entry as "Line n: text".
void fill_lines(QListWidget* list, const GuiContext& ctx, const std::vector<ImportRefusal>& entries) {
    // Cleared first because refresh fills the same list again on every mode or address change; the
    // line number goes in as decimal text.
    list->clear();
    for (const ImportRefusal& r : entries)
        list->addItem(formatted(ctx, Txt_Refused_Line, {std::to_string(r.line), r.format(ctx.table)}));
}

} // namespace

// csv_ is a const reference, so the document must outlive the dialog; import_csv_table keeps
// parse.document alive until exec() returns. Every widget gets `this` as parent, so Qt deletes it
// with the dialog.
CsvImportDialog::CsvImportDialog(GuiContext& ctx, const ImportTarget& target, const QString& file,
                                 const CsvDocument& csv, PrepareImport prepare, QWidget* parent)
    : QDialog(parent), ctx_(ctx), target_(target), csv_(csv), prepare_(std::move(prepare)) {
    setObjectName("CsvImportDialog");
    setWindowTitle(ctx.text(Txt_Preview_Title));
    L_Table = new QLabel(formatted(ctx, Txt_Table, {target.caption.toStdString()}), this);
    L_Table->setObjectName("L_Table");
    L_File = new QLabel(formatted(ctx, Txt_File, {QFileInfo(file).fileName().toStdString()}), this);
    L_File->setObjectName("L_File");
    L_File->setToolTip(file);
    RB_Append = new QRadioButton(ctx.text(Txt_Append), this);
    RB_Append->setObjectName("RB_Append");
    // Append is the starting mode, matching the trial call import_csv_table made before opening
    // the dialog; the two radio buttons share a parent, so checking one unchecks the other.
    RB_Append->setChecked(true);
    RB_Replace = new QRadioButton(ctx.text(Txt_Replace), this);
    RB_Replace->setObjectName("RB_Replace");
    L_Address_From = new QLabel(ctx.text(Txt_Address_From), this);
    L_Address_From->setObjectName("L_Address_From");
    E_Address_From = new QLineEdit(QString::fromStdString(device_address_text(Default_Address_From)), this);
    E_Address_From->setObjectName("E_Address_From");
    // Eight hex digits at most, so any accepted text fits the 32-bit value address_from returns;
    // the validator below allows zero to eight digits, so the field may be empty.
    E_Address_From->setMaxLength(8);
    // Wide enough for ten '0' characters plus 16 pixels, a little more than the eight digits
    // allowed.
    E_Address_From->setMaximumWidth(E_Address_From->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    E_Address_From->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), E_Address_From));
    L_Address_From->setBuddy(E_Address_From);
    L_Columns = new QLabel(ctx.text(Txt_Columns), this);
    L_Columns->setObjectName("L_Columns");
    LB_Columns = make_list(this, "LB_Columns", 72);
    L_Columns->setBuddy(LB_Columns);
    L_First_Rows = new QLabel(ctx.text(Txt_First_Rows), this);
    L_First_Rows->setObjectName("L_First_Rows");
    TW_First_Rows = new QTableWidget(this);
    TW_First_Rows->setObjectName("TW_First_Rows");
    TW_First_Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW_First_Rows->setWordWrap(false);
    TW_First_Rows->setMinimumHeight(120);
    L_First_Rows->setBuddy(TW_First_Rows);
    L_Added = new QLabel(this);
    L_Added->setObjectName("L_Added");
    L_Refused = new QLabel(this);
    L_Refused->setObjectName("L_Refused");
    LB_Refused = make_list(this, "LB_Refused", 72);
    LB_Refused->setMinimumWidth(640);
    L_Refused->setBuddy(LB_Refused);
    L_Notes = new QLabel(this);
    L_Notes->setObjectName("L_Notes");
    LB_Notes = make_list(this, "LB_Notes", 56);
    L_Notes->setBuddy(LB_Notes);
    L_Nothing = new QLabel(ctx.text(Msg_Import_Nothing), this);
    L_Nothing->setObjectName("L_Nothing");
    Btn_Import = make_button(this, "Btn_Import");
    Btn_Import->setText(ctx.text(Txt_Import));
    Btn_Import->setDefault(true);
    Btn_Cancel = make_button(this, "Btn_Cancel");
    Btn_Cancel->setText(ctx.text(Txt_Cancel));

    auto* address = new QHBoxLayout;
    address->addWidget(L_Address_From);
    address->addWidget(E_Address_From);
    address->addStretch();
    // For targets that do not assign addresses the row is hidden, but address_from still reads the
    // hidden field, which keeps its starting text.
    L_Address_From->setVisible(target.assigns_addresses);
    E_Address_From->setVisible(target.assigns_addresses);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{L_Table, L_File, RB_Append, RB_Replace})
        layout->addWidget(w);
    layout->addLayout(address);
    for (QWidget* w : std::initializer_list<QWidget*>{L_Columns, LB_Columns, L_First_Rows, TW_First_Rows, L_Added,
                                                      L_Refused, LB_Refused, L_Notes, LB_Notes, L_Nothing})
        layout->addWidget(w);
    layout->addWidget(make_button_panel(this, {Btn_Import, Btn_Cancel}));

    // toggled fires both when RB_Replace is checked and when it is unchecked, so this one
    // connection covers a switch in either direction.
    connect(RB_Replace, &QRadioButton::toggled, this, &CsvImportDialog::refresh);
    // textChanged fires on every keystroke, so each edit prepares the whole import again; an empty
    // field still works because address_from then falls back to the default.
    connect(E_Address_From, &QLineEdit::textChanged, this, &CsvImportDialog::refresh);
    connect(Btn_Import, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first refresh fills the preview before the dialog is shown, so every widget must already
    // exist at this point.
    refresh();
}

ImportMode CsvImportDialog::mode() const {
    return RB_Replace->isChecked() ? ImportMode::Replace : ImportMode::Append;
}

uint32_t CsvImportDialog::address_from() const {
    bool ok = false;
    // Base 16 reads the validator-limited text: "FF" gives 255, while an empty field fails to
    // convert and gives Default_Address_From.
    const uint32_t value = E_Address_From->text().toUInt(&ok, 16);
    return ok ? value : Default_Address_From;
}

void CsvImportDialog::refresh() {
    // Each refresh calls prepare_ afresh with the current mode and address, so once Import is
    // pressed the most recent call matches the settings shown.
    const PreparedImport prepared = prepare_(csv_, mode(), address_from());
    const ImportPreview& p = prepared.preview;
    // An index outside titles gives an empty name instead of reading past the list.
    const auto title = [this](int column) {
        return column >= 0 && column < target_.titles.size() ? target_.titles[column] : QString();
    };

    LB_Columns->clear();
    for (size_t h = 0; h < csv_.header.size(); ++h) {
        // A header with no entry in matches, or a negative one, is listed as ignored. Example:
        // headers {a, b, c} with matches {2, -1} give "a goes into titles[2]", then "b ignored"
        // and "c ignored".
        const int column = h < p.matches.size() ? p.matches[h] : -1;
        LB_Columns->addItem(column >= 0
                                ? formatted(ctx_, Txt_Column_Goes, {csv_.header[h], title(column).toStdString()})
                                : formatted(ctx_, Txt_Column_Ignored, {csv_.header[h]}));
    }
    // After all file columns comes one entry for each target column that the preview fills with a
    // value of its own.
    for (const auto& [column, value] : p.filled)
        LB_Columns->addItem(formatted(ctx_, Txt_Column_Filled, {title(column).toStdString(), value}));

    // clear() removes the items and header labels but keeps the counts, so the column count,
    // labels and row count are all set again below.
    TW_First_Rows->clear();
    TW_First_Rows->setColumnCount(static_cast<int>(target_.titles.size()));
    TW_First_Rows->setHorizontalHeaderLabels(target_.titles);
    TW_First_Rows->setRowCount(static_cast<int>(p.first_rows.size()));
    for (int r = 0; r < static_cast<int>(p.first_rows.size()); ++r) {
        const auto& cells = p.first_rows[static_cast<size_t>(r)];
        // Cells beyond the target's column count are dropped and missing cells stay empty, so a
        // short or long file row still fits the table.
        for (int c = 0; c < static_cast<int>(cells.size()) && c < TW_First_Rows->columnCount(); ++c)
            TW_First_Rows->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[static_cast<size_t>(c)])));
    }
    TW_First_Rows->resizeColumnsToContents();
    TW_First_Rows->resizeRowsToContents();

    // Both counts come from the same preview as the lists, so the labels and the lists beneath
    // them always agree.
    L_Added->setText(formatted(ctx_, Txt_Added, {std::to_string(p.added)}));
    L_Refused->setText(formatted(ctx_, Txt_Refused, {std::to_string(p.refused.size())}));
    fill_lines(LB_Refused, ctx_, p.refused);
    L_Notes->setText(formatted(ctx_, Txt_Notes, {std::to_string(p.notes.size())}));
    fill_lines(LB_Notes, ctx_, p.notes);
    // Appending nothing changes nothing, and replacing by nothing would empty the table: neither is an import.
    L_Nothing->setVisible(p.nothing_to_import());
    Btn_Import->setEnabled(!p.nothing_to_import());
    // The lists have no caption of their own: the labels above them name them.
    name_controls(this);
}

// False on cancel or on any failure, each failure having already been shown to the user.
bool import_csv_table(QWidget* parent, GuiContext& ctx, const ImportTarget& target, const PrepareImport& prepare) {
    // The CSV filters plus an all-files pattern; only the path is used, not the filter chosen.
    const QString file = FileDialog::open_file(parent, ctx.text(Txt_Open_Caption), start_folder(ctx),
                                               csv_filters(ctx) << QStringLiteral("*"));
    if (file.isEmpty())
        return false;
    CsvParse parse;
    try {
        // Reading or parsing may throw; report_current_exception shows the exception and the
        // import ends.
        parse = parse_csv(read_file_bytes(to_path(file)));
    } catch (...) {
        report_current_exception();
        return false;
    }
    // A parse that fails without throwing reports through parse.error, which is turned into a
    // message from the text table.
    if (parse.error) {
        MessageBox::error(parent, QString::fromStdString(format_message(ctx.table, *parse.error)));
        return false;
    }
    // A trial prepare in Append mode with the default address turns away a file that cannot go
    // into this table at all before the preview opens; its preview is discarded.
    if (const PreparedImport first = prepare(parse.document, ImportMode::Append, Default_Address_From); first.error) {
        MessageBox::error(parent, QString::fromStdString(format_message(ctx.table, *first.error)));
        return false;
    }
    CsvImportDialog dialog(ctx, target, file, parse.document, prepare, parent);
    return dialog.exec() == QDialog::Accepted;
}

void export_csv_table(QWidget* parent, GuiContext& ctx, const std::function<std::string(char)>& make_csv) {
    const FileDialog::Answer answer =
        FileDialog::save_file(parent, ctx.text(Txt_Save_Caption), start_folder(ctx), csv_filters(ctx));
    if (answer.path.isEmpty())
        return;
    // Same order as the filter texts: index 0 is semicolon, 1 comma, 2 TAB.
    static constexpr char Delimiters[] = {';', ',', '\t'};
    // Clamped so that any filter index still picks a valid delimiter: for example, 5 becomes 2,
    // which is TAB.
    const int filter = std::clamp(answer.filter, 0, 2);
    QString path = answer.path;
    // A suffix is added only to a name that has none: TAB files get .txt and the others .csv, so
    // "report" with filter 1 becomes "report.csv", while "report.dat" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == 2 ? QStringLiteral(".txt") : QStringLiteral(".csv");
    // If a suffix was added, the dialog's own overwrite check saw only the shorter name, so
    // may_write asks about the longer one; answering No ends the export without writing.
    if (!FileDialog::may_write(parent, answer, path, ctx.format(Txt_Replace_File, {path.toStdString()})))
        return;
    try {
        // make_csv builds the whole text for the chosen delimiter before anything is written; any
        // failure is reported and the export simply ends.
        write_file_atomically(to_path(path), make_csv(Delimiters[filter]));
    } catch (...) {
        report_current_exception();
    }
}

} // namespace tessera::gui
