/*
 * Puts every row warning into one Yes/No question, and skips the question when there are none.
 */
#include "gui/common/RowWarnings.h"

#include "core/lang/StringTable.h"
#include "gui/common/MessageBox.h"

namespace tessera::gui {

bool Confirm_Row_Warnings(QWidget* parent, const std::vector<RowWarning>& warnings, const StringTable& strings) {
    return warnings.empty() ||
           MessageBox::question(parent, QString::fromStdString(warnings_question(warnings, strings)));
}

} // namespace tessera::gui
