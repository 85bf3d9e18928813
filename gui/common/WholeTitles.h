#pragma once

class QTableView;

namespace tessera::gui {

// Keeps every column of `view` at least as wide as its header title needs, as the header's style measures
// it: when the titles change (a change of language) and whenever a column is resized, by the program or by
// the user. A title is never cut; the table scrolls sideways instead.
void keep_titles_whole(QTableView* view);

} // namespace tessera::gui
