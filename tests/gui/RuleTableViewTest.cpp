// The rule-table view over the core grid: model contract, cell kinds, row buttons with their messages and the
// optional behaviours (Enter-key jump, header auto-size, row selection by number, header hints).
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "gui/common/MessageBox.h"
#include "gui/common/HexCellEditor.h"
#include "gui/common/RuleTableView.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {
namespace {

// Grid rows are numbered from 1 and model rows from 0, so row Rows of the grid is model row 7, the
// last one.
constexpr int Rows = 8;
constexpr int Columns = 6; // N, Enable, Address, Type (list), Swap, Mnemonic

// Each test gets a fresh Rows by Columns grid and a view built with all four behaviours on,
// already shown and exposed. Columns 1 and 4 are check columns and column 3 is a list.
// MessageBox::clear in both SetUp and TearDown keeps queued answers and recorded messages from
// carrying over between tests.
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
        // The list entries go in through the view's model once the view exists;
        // ListCellsOfferOnlyTheirEntries expects exactly these two.
        view->rule_model()->set_column_items(3, {"S7300", "S71200"});
        // Six titles but only five hints: the hints begin at column 1. The numbering column shows
        // no tooltip, "hint 1" sits on column 1 and "hint 5" on column 5.
        view->set_header({"N", "Enable", "PLC Address", "PLC Type", "Swap", "Mnemonic"},
                         {"hint 1", "hint 2", "hint 3", "hint 4", "hint 5"});
        view->resize(700, 300);
        view->show();
        // An ASSERT in SetUp ends the test if the window never appears, because visualRect and the
        // mouse helpers need an exposed, laid-out view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override { MessageBox::clear(); }

    // Every view made here shares the fixture's ctx, so an option set in ctx.app between key
    // presses reaches whichever view gets the key. Passing {} gives the table without any of the
    // behaviours.
    std::unique_ptr<RuleTableView> make_view(RuleGrid& g, RuleTableView::Behaviours b) {
        return std::make_unique<RuleTableView>(g, ctx, b);
    }
    // Writes the address into column 2 and "rule " plus the address into column 5, then reports
    // the row through grid_rows_changed. The tests make the same call after each direct grid write
    // that must appear in the view.
    void fill_row(int row, const char* address) {
        grid.set_text(row, 2, address);
        grid.set_text(row, 5, std::string("rule ") + address);
        view->rule_model()->grid_rows_changed(row, row);
    }
    // Columns are shared by grid and model, only rows shift: cell(1, 2) is model index (0, 2) and
    // cell(Rows, 5) is (7, 5).
    QModelIndex cell(int row, int col) const { return view->rule_model()->index(row - 1, col); }
    // This is the point the mouse helpers click, in viewport coordinates, so a cell scrolled out
    // of view has no usable centre.
    QPoint centre(int row, int col) const { return view->visualRect(cell(row, col)).center(); }

    // A default-constructed Behaviours, written {} below, is the table with none of these options.
    static constexpr RuleTableView::Behaviours all_on{true, true, true, true};
    GuiContext ctx;
    // view is declared last, so it is destroyed first, before the grid and context it was built
    // over.
    RuleGrid grid{RuleGrid::Variant::Rule, Rows, Columns};
    std::unique_ptr<RuleTableView> view;
};

// QAbstractItemModelTester in Fatal mode aborts the test on any breach of the model contract
// during every call that follows, including the row operations. The grid is large, with a check
// column and a list column. The two spies record resets and data changes so the end of the test
// can check how the row operations were reported.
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
    // A plain text column takes any text, but list column 2 takes only one of its entries, so "not
    // an entry" is refused and the cell keeps "B".
    EXPECT_TRUE(model.setData(model.index(0, 3), "text"));
    EXPECT_TRUE(model.setData(model.index(0, 2), "B"));
    EXPECT_FALSE(model.setData(model.index(0, 2), "not an entry"));
    // Model row 0 is grid row 1, so unchecking model cell (0, 1) is what makes big.checked(1, 1)
    // false.
    EXPECT_TRUE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(big.checked(1, 1));
    // The table row functions work on the grid directly, so the model learns of each change
    // afterwards through grid_rows_changed, from row 1 to the last row.
    Insert_Table_Row(big, 1, true);
    model.grid_rows_changed(1, big.row_count());
    Delete_Table_Row(big, 1, true);
    model.grid_rows_changed(1, big.row_count());

    // Row operations are reported as changed data, never as a reset. The last dataChanged spans
    // the whole table: (1023, 21) is the last row and column of a 1024 by 22 grid.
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
    // These writes bypass the model with no grid_rows_changed, yet data() below still reflects
    // them, so the model reads the grid on each call.
    grid.set_text(2, 4, "N");
    grid.set_text(3, 4, "y"); // only "Y" is checked
    // The numbering column shows the one-based row number: model row 4 shows "5". It can be
    // neither edited nor ticked.
    EXPECT_EQ(m->data(cell(5, 0)).toString(), "5");
    EXPECT_FALSE(m->flags(cell(5, 0)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    // A check cell shows only its box: DisplayRole is empty, while EditRole keeps the raw grid
    // text "Y".
    EXPECT_EQ(m->data(cell(1, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(m->data(cell(1, 1)).toString(), "");
    EXPECT_EQ(m->data(cell(1, 1), Qt::EditRole).toString(), "Y");
    // Both "N" and the lowercase "y" written above read as unchecked.
    EXPECT_EQ(m->data(cell(2, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(m->data(cell(3, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(m->data(cell(1, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked); // never ticked: ""

    // Clicking a check cell writes "Y", clicking again "N".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 4));
    // The click toggles from the state the box shows, so an empty cell, shown unchecked, becomes
    // "Y" and then "N".
    EXPECT_EQ(grid.text(1, 4), "Y");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 4));
    EXPECT_EQ(grid.text(1, 4), "N");

    // Titles map to columns one to one, while the hints are shifted by one column because column 0
    // has none.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "PLC Address");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), "");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "hint 1");
    EXPECT_EQ(m->headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(), "hint 5");
    // Relabelling replaces the hints instead of adding to them.
    view->set_header({"N", "E", "A", "T", "S", "M"}, {"h1", "h2", "h3", "h4", "h5"});
    EXPECT_EQ(m->header_hints().size(), 5);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "h1");

    // A view without the behaviours shows no header hint even when it is given one: column 1's
    // tooltip stays empty.
    RuleGrid other(RuleGrid::Variant::Rule, 2, 3);
    auto plain = make_view(other, {});
    plain->set_header({"N", "A", "B"}, {"a", "b"});
    EXPECT_EQ(plain->rule_model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "");
}

TEST_F(RuleTableViewTest, HeaderHeightFollowsTitlesAndFont) {
    const QStringList hints{"hint 1", "hint 2", "hint 3", "hint 4", "hint 5"};
    // Pending events are processed before each reading so the header has laid itself out again
    // after the last change.
    const auto height = [this] {
        QCoreApplication::processEvents();
        return view->horizontalHeader()->height();
    };
    const int one_line = height();
    view->setColumnWidth(2, 150); // a resize between the measurements
    view->set_header({"N", "Enable", "PLC\nAddress", "PLC Type", "Swap", "Mnemonic"}, hints);
    // A line break in one title makes the header taller than the one-line reference.
    const int two_lines = height();
    EXPECT_GT(two_lines, one_line);
    // A hidden column's title no longer counts: hiding the two-line column brings the height back
    // to one line, and showing it again restores the taller header.
    view->setColumnHidden(2, true);
    EXPECT_EQ(height(), one_line);
    view->setColumnHidden(2, false);
    EXPECT_EQ(height(), two_lines);
    // Going back to one-line titles restores the original height, so the header also shrinks, not
    // only grows.
    view->set_header({"N", "Enable", "PLC Address", "PLC Type", "Swap", "Mnemonic"}, hints);
    EXPECT_EQ(height(), one_line);
    QFont larger = view->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    // Doubling the point size must raise the header height, so the height follows the font and not
    // only the number of title lines.
    view->setFont(larger);
    EXPECT_GT(height(), one_line);
}

TEST_F(RuleTableViewTest, ListCellsOfferOnlyTheirEntries) {
    grid.set_text(2, 3, "loaded text");
    view->set_current_cell(2, 3);
    view->edit(cell(2, 3));
    // open_editor returns the editor widget now open. qobject_cast gives null if that widget is
    // some other type, which the ASSERT catches.
    auto* combo = qobject_cast<QComboBox*>(view->delegate()->open_editor());
    ASSERT_NE(combo, nullptr);
    // The combo cannot be typed into freely, so a list cell can only ever receive one of its own
    // entries.
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), -1); // a loaded text that is no entry selects nothing
    // Index 1 is the second entry set in SetUp, "S71200". commit_open_editor writes it into the
    // grid without a key press.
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
    // A No answer makes Delete_Row return false and leaves row 1 alone. After the Yes, the rows
    // below move up, so row 2's address is now in row 1, and the last row is left with an empty
    // Enable cell.
    MessageBox::queue_answer(false);
    EXPECT_FALSE(view->Delete_Row("Delete row ", false));
    EXPECT_EQ(grid.text(1, 2), "10.0.0.1");
    MessageBox::queue_answer(true);
    EXPECT_TRUE(view->Delete_Row("Delete row ", false));
    EXPECT_EQ(grid.text(1, 2), "10.0.0.2");
    EXPECT_EQ(grid.text(Rows, 1), "");
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    // The message is the given prefix followed by the one-based row number: "Delete row " plus 1.
    EXPECT_EQ(MessageBox::shown()[0].text, "Delete row 1");

    // An edit still open is taken over before the row moves.
    view->set_current_cell(1, 5);
    view->edit(cell(1, 5));
    auto* line = qobject_cast<QLineEdit*>(view->delegate()->open_editor());
    ASSERT_NE(line, nullptr);
    line->setText(" typed ");
    // The text in the open editor is committed before the insertion at row 1, so it moves with its
    // row to row 2, spaces included.
    view->Insert_Row(true);
    EXPECT_EQ(grid.text(2, 5), " typed ");
}

TEST_F(RuleTableViewTest, PasteFollowsTheCopyFlagsOfItsTable) {
    RuleGrid second_grid(RuleGrid::Variant::Rule, Rows, Columns);
    auto second = make_view(second_grid, all_on);
    // There is one copy flag per table: index 0 belongs to view and index 1 to second.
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
        // Each paste reads the flag of the table it is pasted into, not the table the row was
        // copied from.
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
    // Cases in order: with the option off, nothing moves. With it on, the current cell moves one
    // column right. From the last column it goes to column 1 of the next row, skipping the
    // numbering column. From the last cell it wraps to row 1. From column 0, Enter is consumed in
    // place. No case leaves an editor open.
    const Case cases[] = {
        {false, 2, 2, 2, 2},          {true, 2, 2, 2, 3},
        {true, 2, Columns - 1, 3, 1}, {true, Rows, Columns - 1, 1, 1}, // wraps round
        {true, 3, 0, 3, 0},                                            // column 0: consumed, no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.row << "," << c.col);
        // The option is read from ctx at key time, so it can be changed between cases without
        // rebuilding the view.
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
    // The commit reaches the grid through a queued call, so the test polls until editing ends.
    // From (4, 5), the last column, the jump lands on (5, 1).
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::wait_until([&] { return !view->editing(); }));
    EXPECT_EQ(grid.text(4, 5), "abc");
    EXPECT_EQ(view->currentIndex(), cell(5, 1));

    // A table without the behaviour ignores the option.
    RuleGrid other(RuleGrid::Variant::Rule, 3, 3);
    auto plain = make_view(other, {});
    plain->set_current_cell(1, 1);
    QTest::keyClick(plain.get(), Qt::Key_Return);
    // The plain view leaves the current cell on model (0, 1), grid row 1 column 1, even though the
    // shared option is still on.
    EXPECT_EQ(plain->currentIndex(), plain->rule_model()->index(0, 1));
}

TEST_F(RuleTableViewTest, HeaderDoubleClickAutoSizesOnlyTheHeaderRow) {
    QHeaderView* header = view->horizontalHeader();
    // As narrow as the column goes: its title stays whole.
    view->setColumnWidth(5, 30);
    // The width read back is the reference, since the view may refuse to go as low as 30.
    const int narrow = view->columnWidth(5);
    grid.set_text(6, 5, "a mnemonic far wider than thirty pixels");
    view->rule_model()->grid_rows_changed(6, 6);
    // This point lies 10 pixels inside section 5 of the header, halfway down.
    const QPoint on_header(header->sectionViewportPosition(5) + 10, header->height() / 2);

    // With the option off, a header double-click leaves the width unchanged.
    ctx.app.Double_Click_Auto_Size = false;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
    EXPECT_EQ(view->columnWidth(5), narrow);

    ctx.app.Double_Click_Auto_Size = true;
    // A double-click on a body cell must not resize the column, even with the option on.
    // commit_open_editor closes whatever editor the double-click opened.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(1, 5));
    view->commit_open_editor();
    EXPECT_EQ(view->columnWidth(5), narrow);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
    // The header double-click fits the column to its content, the long mnemonic in row 6, so the
    // width must exceed the advance of its first 32 characters.
    EXPECT_GT(view->columnWidth(5), view->fontMetrics().horizontalAdvance("a mnemonic far wider than thirty"));
}

TEST_F(RuleTableViewTest, NumberColumnClickSelectsTheRow) {
    // A click on the numbering column selects the whole row: Columns indexes, model row 2, and
    // selected_row reports the one-based 3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(3, 0));
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), Columns);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(view->selected_row(), 3);

    // A click on an ordinary cell goes back to a single-cell selection.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(4, 2));
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 1);

    RuleGrid other(RuleGrid::Variant::Rule, 3, 3);
    auto plain = make_view(other, {});
    // Only the fixture's view is shown in SetUp, so this one is shown and exposed before it is
    // clicked.
    plain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain.get()));
    QTest::mouseClick(plain->viewport(), Qt::LeftButton, {},
                      plain->visualRect(plain->rule_model()->index(1, 0)).center());
    EXPECT_EQ(plain->selectionModel()->selectedIndexes().size(), 1);
}


// A table between two other controls in one active window, driven by keys sent where the focus is.
class RuleTableKeyboardTest : public RuleTableViewTest {
protected:
    // The view is moved into a window between a line edit and a button, so Tab and Ctrl+Tab have
    // somewhere to go. The wait for an active window matters because key_target follows the focus
    // widget, which only an active window has.
    void SetUp() override {
        RuleTableViewTest::SetUp();
        view->hide();
        before = new QLineEdit(&window);
        view->setParent(&window);
        after = new QPushButton("after", &window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(before);
        column->addWidget(view.get());
        column->addWidget(after);
        view->show();
        window.resize(760, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
    }
    // Fixture members of the derived class are destroyed before those of the base, so the window
    // would delete its child view before the unique_ptr deletes it again. Unparenting here leaves
    // the view to the unique_ptr alone.
    void TearDown() override {
        view->setParent(nullptr);
        RuleTableViewTest::TearDown();
    }
    // Where the keyboard's keys go: an open pop-up list first, else the focus.
    static QWidget* key_target() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    // Each character to whatever has the focus at that moment, as a keyboard does.
    static void type(const QString& text) {
        // The target is looked up again for each character, because the first character can open
        // an editor that takes the focus from the view.
        for (const QChar ch : text)
            QTest::keyClick(key_target(), ch.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(key_target(), k, modifiers);
        QCoreApplication::processEvents(); // an editor commits on Enter through a queued call
    }
    void click(int row, int col) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(row, col));
    }

    QWidget window;
    QLineEdit* before = nullptr;
    QPushButton* after = nullptr;
};

TEST_F(RuleTableKeyboardTest, TypingRightAfterAClickLosesNoCharacter) {
    struct Case {
        const char* name;
        int clicks; // on the cell before typing, with no pause
    };
    // Two clicks with no pause: one on a cell that is not current, and two on the same cell, where
    // the second click lands on the now current cell. In both, the first typed character opens the
    // editor and must still appear in the text.
    const Case cases[] = {{"click on another cell", 1}, {"click on the current cell", 2}};
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.set_text(row, 5, "old text");
        view->set_current_cell(1, 2);
        for (int i = 0; i < c.clicks; ++i)
            click(row, 5);
        type("01A01B02C03D04E0");
        key(Qt::Key_Return);
        EXPECT_FALSE(view->editing());
        EXPECT_EQ(grid.text(row, 5), "01A01B02C03D04E0");
        // After Enter the current cell stays on the edited cell, and each case uses its own row so
        // one case's text cannot satisfy the next.
        EXPECT_EQ(view->currentIndex(), cell(row, 5));
        ++row;
    }
    // Typing never jumps to another row whose text starts with the typed character.
    grid.set_text(6, 2, "x row");
    view->rule_model()->grid_rows_changed(6, 6);
    view->set_current_cell(5, 0);
    type("x");
    // Typing "x" on the numbering column neither opens an editor nor searches for a row beginning
    // with x, so the current cell stays on (5, 0).
    EXPECT_EQ(view->currentIndex(), cell(5, 0));
}

TEST_F(RuleTableKeyboardTest, TabMovesLikeASpreadsheetCtrlTabLeaves) {
    view->set_current_cell(3, 2);
    key(Qt::Key_Right);
    EXPECT_EQ(view->currentIndex(), cell(3, 3));
    key(Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), cell(4, 3));

    // Tab through the row, on to the next row's first cell (never the numbering column), and back.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, col;
    } moves[] = {
        {Qt::Key_Tab, {}, 4, 4},
        {Qt::Key_Tab, {}, 4, 5},
        {Qt::Key_Tab, {}, 5, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, 4, 5},
        {Qt::Key_Tab, Qt::ShiftModifier, 4, 4},
    };
    for (const auto& m : moves) {
        key(m.key, m.modifiers);
        EXPECT_EQ(view->currentIndex(), cell(m.row, m.col)) << m.row << "," << m.col;
        EXPECT_EQ(QApplication::focusWidget(), view.get());
    }

    // From an open editor Tab takes the text over and moves on, without editing the next cell.
    view->set_current_cell(1, 5);
    // The first typed character opens the editor, then Tab commits "rule" and moves to (2, 1)
    // without opening an editor there.
    type("rule");
    ASSERT_TRUE(view->editing());
    key(Qt::Key_Tab);
    EXPECT_FALSE(view->editing());
    EXPECT_EQ(grid.text(1, 5), "rule");
    EXPECT_EQ(view->currentIndex(), cell(2, 1));

    // Past the last cell, and before the first, Tab leaves the table.
    view->set_current_cell(Rows, 5);
    // Tab from the last cell of the last row goes to the button after the table. Backtab from (1,
    // 1) goes to the line edit before it. The view takes the focus back in between.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    view->setFocus();
    view->set_current_cell(1, 1);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // Ctrl+Tab and Ctrl+Shift+Tab leave from any cell, also from an open editor, which hands its text over.
    view->setFocus();
    view->set_current_cell(3, 2);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    view->setFocus();
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    view->setFocus();
    view->set_current_cell(2, 5);
    type("ctrl");
    ASSERT_TRUE(view->editing());
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_FALSE(view->editing());
    EXPECT_EQ(grid.text(2, 5), "ctrl");
}

TEST_F(RuleTableKeyboardTest, DeleteClearsTheSelectedCellsBackspaceStartsEmpty) {
    for (int row : {1, 2}) {
        grid.set_text(row, 1, "Y");
        grid.set_text(row, 2, "192.168.0.1");
        grid.set_text(row, 3, "S7300");
        grid.set_text(row, 4, "Y");
        grid.set_text(row, 5, "rule");
    }
    view->rule_model()->grid_rows_changed(1, 2);
    // The two rows are snapshotted before the delete so that undo can be checked cell for cell.
    const std::vector<RuleGrid::RowCells> before_delete{grid.row_cells(1), grid.row_cells(2)};
    const int steps = view->undo_stack()->count();
    // The selection includes the numbering column; Delete leaves it alone and clears every other
    // cell.
    view->selectionModel()->select(QItemSelection(cell(1, 0), cell(2, 5)), QItemSelectionModel::ClearAndSelect);
    key(Qt::Key_Delete);
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.text(row, 0), std::to_string(row)) << "the numbering stays";
        // A cleared check cell is written "N", not left empty.
        EXPECT_EQ(grid.text(row, 1), "N");
        EXPECT_EQ(grid.text(row, 2), "");
        EXPECT_EQ(grid.text(row, 3), "S7300") << "a list without an empty entry keeps its entry";
        EXPECT_EQ(grid.text(row, 4), "N");
        EXPECT_EQ(grid.text(row, 5), "");
    }
    // The whole delete over two rows is a single undo step, and one undo restores both rows
    // exactly.
    ASSERT_EQ(view->undo_stack()->count(), steps + 1);
    view->undo_stack()->undo();
    EXPECT_EQ(grid.row_cells(1), before_delete[0]);
    EXPECT_EQ(grid.row_cells(2), before_delete[1]);

    // Backspace opens the editor with nothing in it; what is typed then replaces the old text.
    view->setFocus();
    view->set_current_cell(1, 5);
    // Backspace opens the editor empty, so the typed "new" replaces "rule" rather than being added
    // to it.
    key(Qt::Key_Backspace);
    ASSERT_TRUE(view->editing());
    auto* editor = qobject_cast<QLineEdit*>(view->delegate()->open_editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "");
    type("new");
    key(Qt::Key_Return);
    EXPECT_EQ(grid.text(1, 5), "new");
}

TEST_F(RuleTableKeyboardTest, DropDownsOpenOnFirstClickF4AndAltDownAndTakeTypeAhead) {
    // The pop-up counts as open only if the editor is a combo, the view is editing, and the
    // combo's list is visible.
    const auto popup_open = [this] {
        auto* combo = qobject_cast<QComboBox*>(view->delegate()->open_editor());
        return combo && view->editing() && combo->view()->isVisible();
    };
    // The offscreen platform leaves no window active once a pop-up closes: the test gives the activation back.
    const auto close_popup_and_editor = [this] {
        // The first Escape closes the pop-up and the second closes the editor. The window is
        // reactivated in between so the second key reaches the view.
        key(Qt::Key_Escape);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        key(Qt::Key_Escape);
        EXPECT_TRUE(test::wait_until([this] { return !view->editing(); }));
    };
    view->set_current_cell(1, 2);
    // A single click on a list cell that is not current opens its pop-up.
    click(2, 3);
    EXPECT_TRUE(test::wait_until(popup_open));
    close_popup_and_editor();

    // F4 and Alt+Down each open the pop-up from the keyboard on a current list cell.
    for (const auto& [k, modifiers] : {std::pair{Qt::Key_F4, Qt::KeyboardModifiers{}}, {Qt::Key_Down, Qt::AltModifier}}) {
        view->setFocus();
        view->set_current_cell(3, 3);
        key(k, modifiers);
        EXPECT_TRUE(test::wait_until(popup_open));
        close_popup_and_editor();
    }

    view->setFocus();
    view->set_current_cell(4, 3);
    // Typing "S71" picks the entry that starts with it, and Return commits "S71200".
    type("S71");
    key(Qt::Key_Return);
    EXPECT_EQ(grid.text(4, 3), "S71200");
}

TEST_F(RuleTableKeyboardTest, TableWithoutFocusShowsAWeakerHighlight) {
    RuleGrid other_grid(RuleGrid::Variant::Rule, Rows, Columns);
    auto other = make_view(other_grid, {});
    other->setParent(&window);
    window.layout()->addWidget(other.get());
    other->show();
    view->set_current_cell(7, 5);
    other->set_current_cell(7, 5);
    view->setFocus();
    QCoreApplication::processEvents();
    // Reads the pixel at the centre of a cell from a grab of the view's viewport.
    const auto colour_at = [](RuleTableView* v, const QModelIndex& index) {
        const QRect r = v->visualRect(index);
        return v->viewport()->grab().toImage().pixelColor(r.center().x(), r.center().y());
    };
    // Sums the absolute channel differences: (10, 20, 30) against (13, 18, 30) gives 3 + 2 + 0 =
    // 5.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor strong = colour_at(view.get(), cell(7, 5));
    const QColor weak = colour_at(other.get(), other->rule_model()->index(6, 5));
    const QColor base = view->palette().color(QPalette::Base);
    // The focused table's current cell is within 12 of the palette highlight. The other table's
    // current cell is more than 100 away from it, yet still more than 20 from the plain base, so
    // it stays visible.
    EXPECT_LT(distance(strong, view->palette().color(QPalette::Highlight)), 12);
    EXPECT_GT(distance(weak, strong), 100);
    EXPECT_GT(distance(weak, base), 20);
    // The focus moves, so do the colours.
    other->setFocus();
    QCoreApplication::processEvents();
    // Moving the focus swaps the two colours exactly, so the tint depends only on which table has
    // the focus.
    EXPECT_EQ(colour_at(other.get(), other->rule_model()->index(6, 5)), strong);
    EXPECT_EQ(colour_at(view.get(), cell(7, 5)), weak);
    other->setParent(nullptr);
}

// The table paints cells and grid lines its own cheap way; the picture must stay the one the style paints.
TEST_F(RuleTableKeyboardTest, CellsLookAsTheStylePaintsThem) {
    for (int r = 1; r <= Rows; ++r)
        fill_row(r, ("10.0.0." + std::to_string(r)).c_str());
    grid.set_text(2, 1, "N");
    grid.set_text(3, 3, "S71200");
    grid.set_text(4, 5, "a mnemonic far too long for its column, so the cell cuts it with an ellipsis");
    grid.set_text(5, 2, "blanks after   ");
    // With the cells filled above, the picture holds texts, a cleared check box, a list entry, an
    // overlong text, trailing blanks, a line break and read-only cells. grid_changed tells the
    // model all of it at once.
    grid.set_text(7, 5, "two\nlines"); // from a CSV import
    grid.set_read_only(6, 2, true);
    grid.set_read_only(6, 4, true); // a check box that cannot be ticked
    view->rule_model()->grid_changed();
    view->setColumnWidth(5, 90);

    const auto expect_style_picture = [this](const char* what) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        // Both pictures come from the same widget and state, once with the view's own painting and
        // once with the style's. They are converted to one format so the pixel values compare
        // directly.
        const QImage cheap = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        view->set_style_painting(true);
        const QImage reference = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        view->set_style_painting(false);
        ASSERT_EQ(cheap.size(), reference.size());
        // Antialiased edges of a check mark drawn once into a pixmap may round one step apart.
        int differing = 0;
        QPoint first;
        for (int y = 0; y < cheap.height(); ++y) {
            for (int x = 0; x < cheap.width(); ++x) {
                const QRgb a = cheap.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                // A pixel counts as differing only when some channel is more than 2 apart: 200
                // against 202 passes, 200 against 203 counts. Only the first differing position is
                // kept for the message.
                if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                    std::abs(qBlue(a) - qBlue(b)) > 2) {
                    if (differing++ == 0)
                        first = QPoint(x, y);
                }
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    };

    // The scenarios build on each other: the selection, the hover and the focus change carry into
    // the later pictures.
    view->set_current_cell(1, 2);
    expect_style_picture("texts, check boxes, read-only and cut cells, the current cell with its focus frame");
    view->set_current_cell(2, 1);
    view->selectionModel()->select(QItemSelection(cell(2, 0), cell(5, 5)), QItemSelectionModel::Select);
    expect_style_picture("a selected block in the table with the focus");
    QTest::mouseMove(view->viewport(), centre(3, 5));
    expect_style_picture("a cell under the mouse");
    before->setFocus();
    expect_style_picture("the same block in the pale tint while another control has the focus");
    // Two frozen columns stay in place while the rest is scrolled fully sideways, so the frozen
    // part overlaps scrolled cells.
    view->set_frozen_columns(2);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    expect_style_picture("frozen columns over a table scrolled sideways");
    view->setEnabled(false);
    expect_style_picture("a disabled table");
}

TEST_F(RuleTableKeyboardTest, UndoAndRedoEveryEditAndRowOperation) {
    fill_row(1, "10.0.0.1");
    fill_row(2, "10.0.0.2");
    // Clearing the stack makes the row fills above impossible to undo, so four undos stop exactly
    // at start.
    view->undo_stack()->clear();
    const RuleGrid start = grid;
    const auto undo = [] { key(Qt::Key_Z, Qt::ControlModifier); };

    view->set_current_cell(1, 2);
    type("10.9.9.9");
    key(Qt::Key_Return);
    // Swap starts empty, so this click writes "Y".
    click(1, 4); // Swap ticked
    view->set_current_cell(2, 2);
    view->Insert_Row(true);
    MessageBox::queue_answer(true);
    view->set_current_cell(3, 2);
    EXPECT_TRUE(view->Delete_Row("Delete row ", false));
    const RuleGrid edited = grid;
    ASSERT_EQ(edited.text(1, 2), "10.9.9.9");
    ASSERT_EQ(edited.text(1, 4), "Y");
    ASSERT_EQ(edited.text(3, 2), "");

    // One undo per operation: the typed edit, the tick, the insert and the delete.
    for (int i = 0; i < 4; ++i)
        undo();
    EXPECT_EQ(grid.row_cells(1), start.row_cells(1));
    EXPECT_EQ(grid.row_cells(2), start.row_cells(2));
    EXPECT_EQ(grid.row_cells(Rows), start.row_cells(Rows));
    EXPECT_EQ(view->rule_model()->data(cell(1, 2)).toString(), "10.0.0.1");

    // Both Ctrl+Y and Ctrl+Shift+Z redo, and four redos bring every row back to edited.
    key(Qt::Key_Y, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Y, Qt::ControlModifier);
    key(Qt::Key_Y, Qt::ControlModifier);
    for (int r = 1; r <= Rows; ++r)
        EXPECT_EQ(grid.row_cells(r), edited.row_cells(r)) << "row " << r;
    // The keyboard shortcuts must not move the focus out of the table.
    EXPECT_TRUE(view->has_focus_within());
}

TEST_F(RuleTableKeyboardTest, HexCellsTakeOnlyDigitsAndCleanAPaste) {
    // Column 2 takes at most 16 hex digits; every other column gets -1.
    view->set_hex_cells([](const RuleGrid&, int, int col) { return col == 2 ? 16 : -1; });
    grid.set_text(2, 2, " 0a-1b ");
    view->rule_model()->grid_rows_changed(2, 2);

    view->set_current_cell(1, 2);
    type("7g0b3");
    auto* hex = qobject_cast<HexCellEditor*>(view->delegate()->open_editor());
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->accessibleName(), "PLC Address");
    // Typing "7g0b3" keeps only the hex digits and raises their case: the g is dropped, giving
    // "70B3" and a counter of 4 of 16.
    EXPECT_EQ(hex->text(), "70B3");
    EXPECT_EQ(hex->counter_text(), "4/16");
    struct Paste {
        const char* clipboard;
        const char* expect;
    };
    // The first paste drops the 0x prefix and the separators, adding 8 digits for 12 in all. "not
    // hex" adds nothing even though it holds the digit e. "12345" would make 17 digits and is
    // refused whole. "1234" fills the cell to exactly 16.
    const Paste pastes[] = {
        {"0xd5-7e:ed 00", "70B3D57EED00"},
        {"not hex", "70B3D57EED00"},
        {"12345", "70B3D57EED00"}, // 17 digits: refused whole, never cut
        {"1234", "70B3D57EED001234"},
    };
    for (const Paste& p : pastes) {
        SCOPED_TRACE(p.clipboard);
        QApplication::clipboard()->setText(p.clipboard);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(hex->text(), p.expect);
    }
    EXPECT_EQ(hex->counter_text(), "16/16");
    // A typed digit on a full cell is refused, so the text stays at 16 digits.
    type("A");
    EXPECT_EQ(hex->text(), "70B3D57EED001234");
    key(Qt::Key_Return);
    EXPECT_EQ(grid.text(1, 2), "70B3D57EED001234");

    // A text from the file opens as it is.
    view->set_current_cell(2, 2);
    // F2 opens the file's text unchanged, blanks and dash included, and Escape leaves it in the
    // grid as it was.
    key(Qt::Key_F2);
    hex = qobject_cast<HexCellEditor*>(view->delegate()->open_editor());
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->text(), " 0a-1b ");
    key(Qt::Key_Escape);
    EXPECT_EQ(grid.text(2, 2), " 0a-1b ");
}

} // namespace
} // namespace tessera::gui
