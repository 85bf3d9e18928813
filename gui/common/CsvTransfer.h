#pragma once

#include <QDialog>
#include <QStringList>

#include "core/editing/CsvImport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tessera::gui {

struct GuiContext;

// What the window's table would become by an import: the preview, or the message refusing the whole file.
struct PreparedImport {
    ImportPreview preview;
    std::optional<TableMessage> error;
};
using PrepareImport = std::function<PreparedImport(const CsvDocument& csv, ImportMode mode, uint32_t address_from)>;

// The table an import goes into, as the window names it: its caption, the titles of the columns in the order
// the export writes them, and whether devices without an address get one (the start is asked in the preview).
struct ImportTarget {
    QString caption;
    QStringList titles;
    bool assigns_addresses = false;
};

// The preview of an import: the table and file, append or replace, the column each file column goes into,
// the first rows as they will stand in the table, how many rows go in, each refused row and each note with its
// line. Changing the mode or the start address prepares the import again; nothing changes until Import is
// pressed, which stays disabled while no row would go in.
class CsvImportDialog : public QDialog {
    Q_OBJECT
public:
    CsvImportDialog(GuiContext& ctx, const ImportTarget& target, const QString& file, const CsvDocument& csv,
                    PrepareImport prepare, QWidget* parent = nullptr);

    ImportMode mode() const;
    // The start address typed, or the default while the field is empty.
    uint32_t address_from() const;

    QLabel* L_Table;
    QLabel* L_File;
    QRadioButton* RB_Append;
    QRadioButton* RB_Replace;
    QLabel* L_Address_From;
    QLineEdit* E_Address_From;
    QLabel* L_Columns;
    QListWidget* LB_Columns;
    QLabel* L_First_Rows;
    QTableWidget* TW_First_Rows;
    QLabel* L_Added;
    QLabel* L_Refused;
    QListWidget* LB_Refused;
    QLabel* L_Notes;
    QListWidget* LB_Notes;
    QLabel* L_Nothing;
    QPushButton* Btn_Import;
    QPushButton* Btn_Cancel;

private:
    void refresh();

    GuiContext& ctx_;
    ImportTarget target_;
    const CsvDocument& csv_;
    PrepareImport prepare_;
};

// Import…: asks for a file, reads it and shows the preview. True when the user confirmed; the last call of
// `prepare` was then made with the confirmed mode and start address, and its result is what the window takes
// over.
bool import_csv_table(QWidget* parent, GuiContext& ctx, const ImportTarget& target, const PrepareImport& prepare);

// Export…: asks for a file; the chosen file type gives the delimiter (semicolon, comma or TAB) and a name without
// extension gets the type's. `make_csv` gives the file's bytes for a delimiter.
void export_csv_table(QWidget* parent, GuiContext& ctx, const std::function<std::string(char delimiter)>& make_csv);

} // namespace tessera::gui
