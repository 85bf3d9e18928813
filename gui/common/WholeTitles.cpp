/*
 * Keeps header sections at least as wide as their size hint through signal connections. These fire
 * on every section resize, on horizontal header data changes and on a model reset, and the
 * widening also runs once at the call. The model watched is the one the header has when
 * keep_titles_whole runs.
 */
#include "gui/common/WholeTitles.h"

#include <QHeaderView>
#include <QTableView>

namespace tessera::gui {
namespace {

// Leaves out-of-range and hidden sections alone, and only widens a section, never narrows it.
void widen_to_title(QHeaderView* header, int section) {
    if (section < 0 || section >= header->count() || header->isSectionHidden(section))
        return;
    const int needed = header->sectionSizeHint(section);
    if (header->sectionSize(section) < needed)
        header->resizeSection(section, needed);
}

void widen_all(QHeaderView* header, int first, int last) {
    for (int c = first; c <= last; ++c)
        widen_to_title(header, c);
}

} // namespace

void keep_titles_whole(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    // Resizing again from inside the signal ends at once: the second call finds the section wide enough.
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header](int section, int, int) { widen_to_title(header, section); });
    // Every connection uses the header as its context, so they end when the header is destroyed.
    const auto watch_model = [header] {
        if (QAbstractItemModel* model = header->model()) {
            QObject::connect(model, &QAbstractItemModel::headerDataChanged, header,
                             [header](Qt::Orientation orientation, int first, int last) {
                                 if (orientation == Qt::Horizontal)
                                     widen_all(header, first, last);
                             });
            QObject::connect(model, &QAbstractItemModel::modelReset, header,
                             [header] { widen_all(header, 0, header->count() - 1); });
        }
        widen_all(header, 0, header->count() - 1);
    };
    watch_model();
}

} // namespace tessera::gui
