/*
 * Renders a failure as its string-table message with the args filled in.
 */
#include "core/settings/ParGenCheck.h"

#include "core/lang/StringTable.h"

namespace tessera {

std::string ParGenFailure::format(const StringTable& table) const {
    return format_text(table.text(message), args);
}

} // namespace tessera
