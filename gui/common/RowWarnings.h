#pragma once

#include <vector>

#include "core/editing/RowWarning.h"

class QWidget;

namespace tessera {
class StringTable;
}

namespace tessera::gui {

// The OK step between the window's check and saving: the warnings in one question. True when there are
// none or the user answered Yes (save anyway); on No the caller goes back to the first warned cell.
bool Confirm_Row_Warnings(QWidget* parent, const std::vector<RowWarning>& warnings, const StringTable& strings);

} // namespace tessera::gui
