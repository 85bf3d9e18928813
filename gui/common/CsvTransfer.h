#pragma once

#include <QDialog>

#include "core/editing/CsvImport.h"

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tessera::gui {

struct GuiContext;

// What the window's table would become by an import: the preview, or the message refusing the whole file.
struct PreparedImport {
    ImportPreview preview;
    std::optional<TableMessage> error;
};
using PrepareImport = std::function<PreparedImport(const CsvDocument& csv, ImportMode mode)>;

// The preview of an import: the table and file, append or replace, how many rows go in and each refused row
// with its line. Changing the mode prepares the import again; nothing changes until Import is pressed.
class CsvImportDialog : public QDialog {
    Q_OBJECT
public:
    CsvImportDialog(GuiContext& ctx, const QString& table_caption, const QString& file, const CsvDocument& csv,
                    PrepareImport prepare, QWidget* parent = nullptr);

    ImportMode mode() const;

    QLabel* L_Table;
    QLabel* L_File;
    QRadioButton* RB_Append;
    QRadioButton* RB_Replace;
    QLabel* L_Added;
    QLabel* L_Refused;
    QListWidget* LB_Refused;
    QPushButton* Btn_Import;
    QPushButton* Btn_Cancel;

private:
    void refresh();

    GuiContext& ctx_;
    const CsvDocument& csv_;
    PrepareImport prepare_;
};

// Import…: asks for a file, reads it and shows the preview. True when the user confirmed; the last call of
// `prepare` was then made with the confirmed mode, and its result is what the window takes over.
bool import_csv_table(QWidget* parent, GuiContext& ctx, const QString& table_caption, const PrepareImport& prepare);

// Export…: asks for a file; the chosen file type gives the delimiter (semicolon, comma or TAB) and a name without
// extension gets the type's. `make_csv` gives the file's bytes for a delimiter.
void export_csv_table(QWidget* parent, GuiContext& ctx, const std::function<std::string(char delimiter)>& make_csv);

} // namespace tessera::gui
