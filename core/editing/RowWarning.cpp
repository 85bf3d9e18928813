/*
 * Turns row warnings into text: each warning fills its string-table pattern with its args, and
 * warnings_question lists them above the save question.
 */
#include "core/editing/RowWarning.h"

#include "core/lang/StringTable.h"

namespace tessera {

std::string RowWarning::format(const StringTable& strings) const {
    return format_text(strings.text(message), args);
}

std::string warnings_question(const std::vector<RowWarning>& warnings, const StringTable& strings, size_t shown) {
    std::string text;
    for (size_t i = 0; i < warnings.size() && i < shown; ++i)
        text += warnings[i].format(strings) + '\n';
    // For example, 25 warnings with shown 20 give 20 lines and then the count 5.
    if (warnings.size() > shown)
        text += format_text(strings.text(Msg_More_Warnings), {std::to_string(warnings.size() - shown)}) + '\n';
    return text + '\n' + strings.text(Msg_Save_Anyway);
}

} // namespace tessera
