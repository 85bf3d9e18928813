// The rule-table view over the core grid: model contract, cell kinds, row buttons with their messages and the
// optional behaviours (Enter-key jump, header auto-size, row selection by number, header hints).
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {
namespace {

constexpr int Rows = 8;
constexpr int Columns = 6; // N, Enable, Address, Type (list), Swap, Mnemonic

class RuleTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::clear();
        ctx.table.Build_Default_Strings();
        grid.set_column_kind(1, RuleGrid::ColumnKind::DataCheck);
        grid.set_column_kind(3, RuleGrid::ColumnKind::List);
        grid.set_column_kind(4, RuleGrid::ColumnKind::DataCheck);
        grid.clear_rows(true);
        view = make_view(grid, all_on);
        view->rule_model()->set_column_items(3, {"S7300", "S71200"});
        view->set_header({"N", "Enable", "PLC Address", "PLC Type", "Swap", "Mnemonic"},
                         {"hint 1", "hint 2", "hint 3", "hint 4", "hint 5"});
        view->resize(700, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override { MessageBox::clear(); }

    std::unique_ptr<RuleTableView> make_view(RuleGrid& g, RuleTableView::Behaviours b) {
        return std::make_unique<RuleTableView>(g, ctx, b);
    }
    void fill_row(int row, const char* address) {
        grid.set_text(row, 2, address);
        grid.set_text(row, 5, std::string("rule ") + address);
        view->rule_model()->grid_rows_changed(row, row);
    }
    QModelIndex cell(int row, int col) const { return view->rule_model()->index(row - 1, col); }
    QPoint centre(int row, int col) const { return view->visualRect(cell(row, col)).center(); }

    static constexpr RuleTableView::Behaviours all_on{true, true, true, true};
    GuiContext ctx;
    RuleGrid grid{RuleGrid::Variant::Rule, Rows, Columns};
    std::unique_ptr<RuleTableView> view;
};

TEST_F(RuleTableViewTest, ModelKeepsItsContractThroughEditsAndRowOperations) {
    RuleGrid big(RuleGrid::Variant::Check, 1024, 22);
    big.set_column_kind(1, RuleGrid::ColumnKind::CellCheck);
    big.set_column_kind(2, RuleGrid::ColumnKind::List);
    big.clear_rows(true);
    RuleTableModel model(big);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.set_column_items(2, {"A", "B"});
    EXPECT_TRUE(model.setData(model.index(0, 3), "text"));
    EXPECT_TRUE(model.setData(model.index(0, 2), "B"));
    EXPECT_FALSE(model.setData(model.index(0, 2), "not an entry"));
    EXPECT_TRUE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(big.checked(1, 1));
    Insert_Table_Row(big, 1, true);
    model.grid_rows_changed(1, big.row_count());
    Delete_Table_Row(big, 1, true);
    model.grid_rows_changed(1, big.row_count());

    EXPECT_EQ(resets.count(), 0);
    const QList<QVariant> last = changes.takeLast();
    EXPECT_EQ(last[0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(last[1].toModelIndex(), model.index(1023, 21));
    // The deleted row left the last row read-only in every cell, with its box checked.
    EXPECT_FALSE(model.flags(model.index(1023, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(1023, 3), "x"));
    EXPECT_EQ(model.data(model.index(1023, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

TEST_F(RuleTableViewTest, CellsShowTheGridAsTheUserSeesIt) {
    RuleTableModel* m = view->rule_model();
    grid.set_text(2, 4, "N");
    grid.set_text(3, 4, "y"); // only "Y" is checked
    EXPECT_EQ(m->data(cell(5, 0)).toString(), "5");
    EXPECT_FALSE(m->flags(cell(5, 0)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    EXPECT_EQ(m->data(cell(1, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(m->data(cell(1, 1)).toString(), "");
    EXPECT_EQ(m->data(cell(1, 1), Qt::EditRole).toString(), "Y");
    EXPECT_EQ(m->data(cell(2, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(m->data(cell(3, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(m->data(cell(1, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked); // never ticked: ""

    // Clicking a check cell writes "Y", clicking again "N".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 4));
    EXPECT_EQ(grid.text(1, 4), "Y");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 4));
    EXPECT_EQ(grid.text(1, 4), "N");

    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "PLC Address");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), "");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "hint 1");
    EXPECT_EQ(m->headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(), "hint 5");
    // Relabelling replaces the hints instead of adding to them.
    view->set_header({"N", "E", "A", "T", "S", "M"}, {"h1", "h2", "h3", "h4", "h5"});
    EXPECT_EQ(m->header_hints().size(), 5);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "h1");

    RuleGrid other(RuleGrid::Variant::Rule, 2, 3);
    auto plain = make_view(other, {});
    plain->set_header({"N", "A", "B"}, {"a", "b"});
    EXPECT_EQ(plain->rule_model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "");
}

TEST_F(RuleTableViewTest, ListCellsOfferOnlyTheirEntries) {
    grid.set_text(2, 3, "loaded text");
    view->set_current_cell(2, 3);
    view->edit(cell(2, 3));
    auto* combo = qobject_cast<QComboBox*>(view->delegate()->open_editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), -1); // a loaded text that is no entry selects nothing
    combo->setCurrentIndex(1);
    view->commit_open_editor();
    EXPECT_EQ(grid.text(2, 3), "S71200");
}

TEST_F(RuleTableViewTest, RowButtonsActOnTheCurrentRow) {
    fill_row(1, "10.0.0.1");
    fill_row(2, "10.0.0.2");
    fill_row(Rows, "10.0.0.8");

    view->set_current_cell(Rows, 2);
    view->Insert_Row(true);
    EXPECT_EQ(grid.text(Rows, 1), "Y");
    EXPECT_EQ(grid.text(Rows, 2), "");
    EXPECT_EQ(grid.text(2, 2), "10.0.0.2");

    view->set_current_cell(1, 5);
    MessageBox::queue_answer(false);
    EXPECT_FALSE(view->Delete_Row("Delete row ", false));
    EXPECT_EQ(grid.text(1, 2), "10.0.0.1");
    MessageBox::queue_answer(true);
    EXPECT_TRUE(view->Delete_Row("Delete row ", false));
    EXPECT_EQ(grid.text(1, 2), "10.0.0.2");
    EXPECT_EQ(grid.text(Rows, 1), "");
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[0].text, "Delete row 1");

    // An edit still open is taken over before the row moves.
    view->set_current_cell(1, 5);
    view->edit(cell(1, 5));
    auto* line = qobject_cast<QLineEdit*>(view->delegate()->open_editor());
    ASSERT_NE(line, nullptr);
    line->setText(" typed ");
    view->Insert_Row(true);
    EXPECT_EQ(grid.text(2, 5), " typed ");
}

TEST_F(RuleTableViewTest, PasteFollowsTheCopyFlagsOfItsTable) {
    RuleGrid second_grid(RuleGrid::Variant::Rule, Rows, Columns);
    auto second = make_view(second_grid, all_on);
    CopyFlags flags(2);
    fill_row(1, "10.0.0.1");

    struct Case {
        const char* name;
        RuleTableView* target;
        int row;
        bool answer;
        const char* expect_message;
        const char* expect_address;
    };
    view->set_current_cell(1, 2);
    view->Copy_Row(flags, 0);
    ASSERT_TRUE(flags.copied(0));
    const Case cases[] = {
        {"other table", second.get(), 3, true, "Error!!! Copy a valid row before Paste it", ""},
        {"empty row", view.get(), 3, true, nullptr, "10.0.0.1"},
        {"used row, No", view.get(), 1, false, "Row Already used. Do you want to overwrite the values?", "10.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox::clear();
        MessageBox::queue_answer(c.answer);
        c.target->set_current_cell(c.row, 1);
        c.target->Paste_Row(flags.copied(c.target == view.get() ? 0 : 1));
        if (c.expect_message) {
            ASSERT_FALSE(MessageBox::shown().empty());
            EXPECT_EQ(MessageBox::shown().front().text, c.expect_message);
        } else {
            EXPECT_TRUE(MessageBox::shown().empty());
        }
        EXPECT_EQ(c.target->grid().text(c.row, 2), c.expect_address);
    }
    // Copying in the second table takes the flag away from the first.
    second->Copy_Row(flags, 1);
    EXPECT_FALSE(flags.copied(0));
}

TEST_F(RuleTableViewTest, EnterJumpsOnlyWithTheOption) {
    struct Case {
        bool option;
        int row, col;
        int expect_row, expect_col;
    };
    const Case cases[] = {
        {false, 2, 2, 2, 2},          {true, 2, 2, 2, 3},
        {true, 2, Columns - 1, 3, 1}, {true, Rows, Columns - 1, 1, 1}, // wraps round
        {true, 3, 0, 3, 0},                                            // column 0: consumed, no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.row << "," << c.col);
        ctx.app.Enable_Jump_Field_Tables = c.option;
        view->set_current_cell(c.row, c.col);
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_EQ(view->currentIndex(), cell(c.expect_row, c.expect_col));
        EXPECT_FALSE(view->editing());
    }

    // Enter inside an editor takes the text over and moves on.
    ctx.app.Enable_Jump_Field_Tables = true;
    view->setFocus();
    view->set_current_cell(4, 5);
    view->edit(cell(4, 5));
    QWidget* editor = view->delegate()->open_editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::wait_until([&] { return !view->editing(); }));
    EXPECT_EQ(grid.text(4, 5), "abc");
    EXPECT_EQ(view->currentIndex(), cell(5, 1));

    // A table without the behaviour ignores the option.
    RuleGrid other(RuleGrid::Variant::Rule, 3, 3);
    auto plain = make_view(other, {});
    plain->set_current_cell(1, 1);
    QTest::keyClick(plain.get(), Qt::Key_Return);
    EXPECT_EQ(plain->currentIndex(), plain->rule_model()->index(0, 1));
}

TEST_F(RuleTableViewTest, HeaderDoubleClickAutoSizesOnlyTheHeaderRow) {
    QHeaderView* header = view->horizontalHeader();
    view->setColumnWidth(5, 30);
    grid.set_text(6, 5, "a mnemonic far wider than thirty pixels");
    view->rule_model()->grid_rows_changed(6, 6);
    const QPoint on_header(header->sectionViewportPosition(5) + 10, header->height() / 2);

    ctx.app.Double_Click_Auto_Size = false;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
    EXPECT_EQ(view->columnWidth(5), 30);

    ctx.app.Double_Click_Auto_Size = true;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(1, 5));
    view->commit_open_editor();
    EXPECT_EQ(view->columnWidth(5), 30);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
    EXPECT_GT(view->columnWidth(5), view->fontMetrics().horizontalAdvance("a mnemonic far wider than thirty"));
}

TEST_F(RuleTableViewTest, NumberColumnClickSelectsTheRow) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(3, 0));
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), Columns);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(view->selected_row(), 3);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(4, 2));
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 1);

    RuleGrid other(RuleGrid::Variant::Rule, 3, 3);
    auto plain = make_view(other, {});
    plain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain.get()));
    QTest::mouseClick(plain->viewport(), Qt::LeftButton, {},
                      plain->visualRect(plain->rule_model()->index(1, 0)).center());
    EXPECT_EQ(plain->selectionModel()->selectedIndexes().size(), 1);
}

} // namespace
} // namespace tessera::gui
