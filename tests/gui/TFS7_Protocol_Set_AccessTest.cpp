// The S7comm access window driven through its pages and buttons: loading and its reports, the row buttons
// with the copy flags, the check run by OK and what it writes.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "gui/common/FindBar.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {
namespace {

// A rule every check accepts, towards 192.168.0.<host>.
void put_rule(RuleGrid& table, int row, int host, bool write) {
    // Nineteen cells for columns 1 to 19 of a read rule. The rule is enabled, has port 102 and
    // poll time 1000 in column 14, and has mnemonic "rule". Column 0 is left alone because the
    // page shows the row number there under the "N" header.
    const std::vector<std::string> read_cells = {"Y",
                                                 "192.168.0." + std::to_string(host),
                                                 "102",
                                                 "S71200",
                                                 "0",
                                                 "1",
                                                 "Word",
                                                 "",
                                                 "DB",
                                                 "1",
                                                 "Flags (M) (Merker)",
                                                 "0",
                                                 "0",
                                                 "1000",
                                                 "0",
                                                 "0",
                                                 "N",
                                                 "N",
                                                 "rule"};
    // Works on a copy, so the write variant below can insert into it while the read layout stays
    // as listed.
    std::vector<std::string> cells = read_cells;
    // Rules of one table on bytes of their own, so that OK has no overlap to warn about.
    cells[14] = std::to_string(2 * (row - 1));
    // A write rule has two more cells, "Y" and "N", put in ahead of the position. Position then
    // moves from column 15 to 17 and the mnemonic from 19 to 21, which gives the 22 columns of the
    // write page. Poll time stays in column 14.
    if (write)
        cells.insert(cells.begin() + 14, {"Y", "N"});
    // Cell c goes to column c + 1 because the grid's columns start at 1 after the row-number
    // column.
    for (size_t c = 0; c < cells.size(); ++c)
        table.set_text(row, int(c) + 1, cells[c]);
}

// Nothing typed in the row: the rules end there without anything to lose.
void empty_row(RuleGrid& table, int row) {
    // Clears every column from 1 to last_column, so the row reads as blank up to its final column.
    for (int c = 1; c <= table.last_column(); ++c)
        table.set_text(row, c, "");
}

// Each test drives one TFS7_Protocol_Set_Access window against the S7 protocol file named in the
// shared app context.
class TFS7Test : public test::EditingWindowTest<TFS7_Protocol_Set_Access> {
protected:
    // The file the window loads when it opens and writes when OK succeeds.
    std::filesystem::path file() const { return ctx.app.File_S7_Protocol; }
    // Waits until the window is exposed, so mouse and key events sent right after reach real
    // widgets. A failed ASSERT only leaves this helper, not the test.
    void open() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Closes as Cancel would, with no question asked, then shows the window again.
    void reopen() {
        window->done(QDialog::Rejected);
        open();
    }
    // A real left click, so the button's clicked signal runs as it would for a user.
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Writes a project file holding `read` and `write` rules (hosts 1..n).
    void write_file(int read, int write) {
        // Read rule r and write rule r both point at 192.168.0.r. Enabled rules in both tables
        // therefore share addresses for 1 up to the smaller count.
        S7Tables t;
        for (int r = 1; r <= read; ++r)
            put_rule(t.read, r, r, false);
        for (int r = 1; r <= write; ++r)
            put_rule(t.write, r, r, true);
        save_s7_protocol(t, file());
    }
};

// Checks the column layout, headers and tooltips of both pages, and the 1500 choices of the
// Position column.
TEST_F(TFS7Test, PagesShowTheirColumnsHeadersAndHints) {
    open();
    struct Case {
        RuleTableView* table;
        int columns;
        int last_hint;
        const char* hint1;
    };
    // The read page has 20 columns and the write page 22, each counting the row-number column.
    // There is one header hint for each column after it, so 19 and 21 hints.
    const Case cases[] = {{window->ACG_S7_Read, 20, 19, "Enable or Disable the S7comm Rule"},
                          {window->ACG_S7_Write, 22, 21, "Enable or Disable the S7comm Rule"}};
    // After this second labelling the counts below must not double, and the headers must still
    // read the same.
    window->Set_Lang(); // a second labelling replaces, never adds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        QAbstractItemModel* m = c.table->model();
        EXPECT_EQ(m->columnCount(), c.columns);
        // Each page always shows 512 rows, however many rules the file holds.
        EXPECT_EQ(m->rowCount(), 512);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "N");
        EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Rack");
        EXPECT_EQ(m->headerData(c.columns - 1, Qt::Horizontal).toString(), "Mnemonic");
        // The row-number column carries no tooltip. Column 1 carries the hint for the enable flag.
        EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), "");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), c.hint1);
        EXPECT_EQ(c.table->rule_model()->header_hints().size(), c.last_hint);
        // Position is column 15 on the read page and 17 on the write page, matching the cells
        // put_rule writes.
        const int position = c.columns == 20 ? 15 : 17;
        EXPECT_EQ(m->headerData(position, Qt::Horizontal).toString(), "Position");
        // The choices run from "0" to "1499", so there are 1500 of them.
        EXPECT_EQ(c.table->rule_model()->column_items(position).size(), 1500);
        EXPECT_EQ(c.table->rule_model()->column_items(position).last(), "1499");
    }
    // On the write page the second inserted cell, column 16, is headed "On CMD".
    EXPECT_EQ(window->ACG_S7_Write->model()->headerData(16, Qt::Horizontal).toString(), "On CMD");
    EXPECT_EQ(window->PC_S7_Protocol->tabText(1), "S7comm Write");
}

// Each case starts from 11 enabled read rules on hosts 1 to 11, which is one address more than the
// ten connections the check allows.
TEST_F(TFS7Test, OkRunsTheCheckAndWritesTheFile) {
    struct Case {
        const char* name;
        std::function<void(S7Tables&)> edit;
        // When set, the text must be the only message shown, and the file must be left as it was.
        QString message; // empty: accepted and written
        // The cell a failure puts the user on: page, row and column.
        bool write = false;
        int row = 0;
        int col = 0;
    };
    // Inactive rules are not counted as connections. Connections are counted by distinct address
    // across both tables: write host 1 repeats read host 1, while host 99 is the eleventh. The
    // poll-time range is enforced on the read page only.
    const Case cases[] = {
        {"eleven connections", [](S7Tables&) {}, "Error row 11!! [S7comm Read] Device support 10 connection", false, 11, S7_PLC_Address},
        {"eleventh rule inactive", [](S7Tables& t) { t.read.set_text(11, 1, "N"); }, ""},
        {"eleventh connection in the write table",
         [](S7Tables& t) {
             // Blanks read row 11, so read rows 1 to 10 use ten addresses and the eleventh address
             // can only come from the write table.
             empty_row(t.read, 11);
             put_rule(t.write, 1, 1, true);
             put_rule(t.write, 2, 99, true);
         },
         "Error row 2!! [S7comm Write] Device support 10 connection", true, 2, S7_PLC_Address},
        {"read poll time 0",
         [](S7Tables& t) {
             empty_row(t.read, 11);
             // Column 14 is the poll time in both layouts, so the same column is cleared to 0 in
             // the write case that follows.
             t.read.set_text(3, 14, "0");
         },
         "Error row 3!! [S7comm Read] Poll Time must be between 1 and 100000000", false, 3, S7_PollTime},
        {"write poll time 0",
         [](S7Tables& t) {
             empty_row(t.read, 11);
             put_rule(t.write, 1, 1, true);
             t.write.set_text(1, 14, "0");
         },
         ""},
        {"read position 1500",
         [](S7Tables& t) {
             empty_row(t.read, 11);
             // Column 15 holds the read position. 1500 is one past the top of the 0 to 1499 range.
             t.read.set_text(2, 15, "1500");
         },
         "Error row 2!! [S7comm Read] Position must be between 0 and 1499", false, 2, 15},
        {"write position 1500",
         [](S7Tables& t) {
             empty_row(t.read, 11);
             put_rule(t.write, 1, 1, true);
             // The write position sits two columns further right, in column 17.
             t.write.set_text(1, 17, "1500");
         },
         "Error row 1!! [S7comm Write] Position must be between 0 and 1499", true, 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten for each case, so a case that was accepted and saved cannot change
        // the starting point of the next one.
        write_file(11, 0);
        // Kept so that a refused OK can be shown to leave the file byte for byte unchanged.
        const std::string before = test::read_text(file());
        // Empties the record of shown messages, so shown() holds only what this case produced.
        MessageBox::clear();
        open();
        c.edit(window->tables());
        press(window->Btn_OK);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown().empty());
            EXPECT_EQ(window->result(), QDialog::Accepted);
            // An accepted OK writes exactly the XML the tables serialise to. Nothing is merged
            // with the old file.
            EXPECT_EQ(test::read_text(file()), s7_protocol_xml(window->tables()));
        } else {
            EXPECT_EQ(shown(), std::vector<QString>{c.message});
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(test::read_text(file()), before);
            // On failure the window switches to the page of the bad rule and gives its table the
            // focus.
            RuleTableView* view = c.write ? window->ACG_S7_Write : window->ACG_S7_Read;
            EXPECT_EQ(window->current_table(), view);
            EXPECT_EQ(window->focusWidget(), view);
            // Grid rows count from 1 and model rows from 0, so rule 11 is model row 10.
            EXPECT_EQ(view->currentIndex(), view->rule_model()->index(c.row - 1, c.col));
            // Closes the refused window, so open() in the next case shows it fresh.
            window->done(QDialog::Rejected);
        }
    }
}

TEST_F(TFS7Test, OverlappingWriteRulesAskBeforeSavingAndNoShowsTheSecond) {
    write_file(1, 2);
    S7Tables t;
    load_s7_protocol(file(), t);
    t.write.set_text(2, S7_PLC_Address, t.write.text(1, S7_PLC_Address));
    t.write.set_text(2, S7_PLC_Add, "1");
    save_s7_protocol(t, file());
    const std::string before = test::read_text(file());
    open();
    // No answer is queued, so the overlap question is answered No. The window stays open and the
    // second rule is selected.
    press(window->Btn_OK);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_TRUE(shown()[0].startsWith("Warning row 2!! [S7comm Write] PLC bytes 1 to 2 of 192.168.0.1"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::read_text(file()), before);
    EXPECT_EQ(window->current_table(), window->ACG_S7_Write);
    // The selection goes to model row 1, which is grid row 2, in the S7_PLC_Add column that the
    // warning is about.
    EXPECT_EQ(window->ACG_S7_Write->currentIndex(), window->ACG_S7_Write->rule_model()->index(1, S7_PLC_Add));

    // With Yes queued, the same overlap is accepted and the file is written.
    MessageBox::queue_answer(true);
    press(window->Btn_OK);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// Column 19 of the read page is the mnemonic. Edits made through the model go to the grid, and
// only OK saves them.
TEST_F(TFS7Test, CellEditsReachTheFileAndCancelDropsThem) {
    write_file(1, 0);
    open();
    RuleTableView* read = window->ACG_S7_Read;
    read->model()->setData(read->model()->index(0, 19), " spaced ");
    // Answers Yes to the leave-without-saving question, so Cancel closes the window without
    // writing.
    MessageBox::queue_answer(true);
    press(window->Btn_Cancel);
    EXPECT_EQ(shown(), std::vector<QString>{"Do you want to exit without saving changes?"});
    EXPECT_EQ(window->result(), QDialog::Rejected);
    open();
    // Reopening loads the file again, so the dropped edit is gone and the mnemonic is back to
    // "rule".
    EXPECT_EQ(window->tables().read.text(1, 19), "rule");
    read->model()->setData(read->model()->index(0, 19), " spaced ");
    press(window->Btn_OK);
    S7Tables saved;
    load_s7_protocol(file(), saved);
    // The saved text keeps its leading and trailing spaces.
    EXPECT_EQ(saved.read.text(1, 19), " spaced ");
}

// Insert, Copy, Paste and Delete all act on the table of the page that is shown, and copy flags
// are kept per page.
TEST_F(TFS7Test, RowButtonsActOnTheShownPage) {
    // With 512 read rules the read table is full, so an insert must push its last rule out.
    write_file(512, 3);
    open();
    RuleTableView* read = window->ACG_S7_Read;
    S7Tables& t = window->tables();

    // Inserting at row 512 puts an empty rule there. It is enabled with "Y" but has no address,
    // and the old rule 512 is pushed off the end. Row 511 keeps host 511.
    read->set_current_cell(512, 2);
    press(window->Btn_InsRow);
    EXPECT_EQ(t.read.text(512, 1), "Y");
    EXPECT_EQ(t.read.text(512, 2), "");
    EXPECT_EQ(t.read.text(511, 2), "192.168.0.511");

    // Copy on the read page, paste on the write page: refused.
    read->set_current_cell(1, 1);
    press(window->Btn_CopyRow);
    // A copy made on the read page sets only the read flag, so Paste on the write page finds
    // nothing to paste and leaves write row 5 empty.
    EXPECT_TRUE(window->Do_Copy_In_Read());
    window->PC_S7_Protocol->setCurrentWidget(window->TS_S7_Write);
    EXPECT_EQ(window->current_table(), window->ACG_S7_Write);
    window->ACG_S7_Write->set_current_cell(5, 1);
    press(window->Btn_PasteRow);
    EXPECT_EQ(shown(), std::vector<QString>{"Error!!! Copy a valid row before Paste it"});
    EXPECT_EQ(t.write.text(5, 2), "");

    // Copy on the write page, then reopen: the flag is gone.
    window->ACG_S7_Write->set_current_cell(2, 1);
    press(window->Btn_CopyRow);
    // Copying on the write page sets its own flag and clears the read one: only one copy is kept
    // at a time.
    EXPECT_TRUE(window->Do_Copy_In_Write());
    EXPECT_FALSE(window->Do_Copy_In_Read());
    window->done(QDialog::Rejected);
    MessageBox::clear();
    // Reopening starts on the read page with both copy flags cleared, so the earlier write copy
    // cannot be pasted.
    open();
    EXPECT_EQ(window->current_table(), window->ACG_S7_Read);
    EXPECT_FALSE(window->Do_Copy_In_Write());
    window->PC_S7_Protocol->setCurrentWidget(window->TS_S7_Write);
    window->ACG_S7_Write->set_current_cell(5, 1);
    press(window->Btn_PasteRow);
    EXPECT_EQ(shown(), std::vector<QString>{"Error!!! Copy a valid row before Paste it"});

    // The delete question names the row; No keeps it.
    MessageBox::clear();
    window->ACG_S7_Write->set_current_cell(2, 3);
    // With No queued, the delete question is asked and row 2 stays.
    MessageBox::queue_answer(false);
    press(window->Btn_DelRow);
    EXPECT_EQ(shown(), std::vector<QString>{"Are you sure to delete the Row number 2"});
    EXPECT_EQ(t.write.text(2, 2), "192.168.0.2");
    MessageBox::queue_answer(true);
    // Yes deletes row 2. Row 3 (host 3) moves up, and row 512 at the bottom is left empty.
    press(window->Btn_DelRow);
    EXPECT_EQ(t.write.text(2, 2), "192.168.0.3");
    EXPECT_EQ(t.write.text(512, 1), "");
}

// Both app options act inside this window: jumping past the last cell, and auto-sizing a column on
// a double click.
TEST_F(TFS7Test, TableOptionsWorkInTheWindow) {
    ctx.app.Enable_Jump_Field_Tables = true;
    ctx.app.Double_Click_Auto_Size = true;
    write_file(0, 0);
    open();
    window->PC_S7_Protocol->setCurrentWidget(window->TS_S7_Write);
    RuleTableView* write = window->ACG_S7_Write;
    write->setFocus();
    // Column 21 of row 512 is the last cell of the write page. With jumping enabled, Return there
    // wraps to row 1, column 1.
    write->set_current_cell(512, 21);
    QTest::keyClick(write, Qt::Key_Return);
    EXPECT_EQ(write->currentIndex(), write->model()->index(0, 1));

    write->setColumnWidth(21, 40);
    const int narrow = write->columnWidth(21);
    write->rule_model()->setData(write->model()->index(2, 21), "a long description of this rule");
    // A double click on a cell opens its editor rather than resizing, so the 40-pixel width must
    // hold.
    QTest::mouseDClick(write->viewport(), Qt::LeftButton, {}, write->visualRect(write->model()->index(0, 21)).center());
    write->commit_open_editor();
    EXPECT_EQ(write->columnWidth(21), narrow);
    QHeaderView* header = write->horizontalHeader();
    // A double click inside the header section of column 21 resizes it to fit the long text in row
    // 3.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->sectionViewportPosition(21) + 5, header->height() / 2));
    EXPECT_GT(write->columnWidth(21), write->fontMetrics().horizontalAdvance("a long description of this"));
}

// A load problem is reported in a single message, and the rules read before it still appear in the
// window.
TEST_F(TFS7Test, LoadingProblemsAreReportedWithWhatWasLoaded) {
    // The second write rule lacks OnCMD.
    write_file(2, 2);
    std::string text = test::read_text(file());
    // The first row of the write section. The search that follows starts after it to reach the
    // second.
    const size_t second_write = text.find("<row", text.find("<S7_Protocol_Write"));
    // The first OnCMD attribute after the second write row's opening tag, which is that row's own.
    const size_t cmd = text.find(" OnCMD=\"N\"", text.find("<row", second_write + 1));
    ASSERT_NE(cmd, std::string::npos);
    text.erase(cmd, std::string(" OnCMD=\"N\"").size());
    test::write_text(file(), text);
    open();
    // One error message is shown, yet read row 2 and write rule 1 are still filled in and the
    // window stays open.
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(window->tables().read.text(2, 2), "192.168.0.2");
    EXPECT_EQ(window->tables().write.text(1, 2), "192.168.0.1");
    EXPECT_TRUE(window->isVisible());

    // More than 512 rules in a section: a warning, the first 512 shown.
    window->done(QDialog::Rejected);
    MessageBox::clear();
    write_file(512, 0);
    text = test::read_text(file());
    // Copies the last row in front of the closing tag, so the read section holds 513 rows.
    const size_t end = text.find("</S7_Protocol_Read>");
    const size_t last_row = text.rfind("<row", end);
    text.insert(end, text.substr(last_row, end - last_row));
    test::write_text(file(), text);
    open();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Warning);
    // The warning gives the count found, 513. The table keeps the first 512, ending with host 512.
    EXPECT_NE(MessageBox::shown()[0].text.indexOf("513"), -1);
    EXPECT_EQ(window->tables().read.text(512, 2), "192.168.0.512");
}

// Undo returns to the page where the change was made, Redo replays it, and Cancel still throws
// away every edit.
TEST_F(TFS7Test, UndoBringsBackThePageOfTheChangeAndCancelStillDropsEverything) {
    write_file(2, 1);
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    RuleTableView* read = window->ACG_S7_Read;
    read->setFocus();
    read->set_current_cell(1, 19);
    // The first key starts an edit of the mnemonic cell. The rest go to whatever widget has focus,
    // which is then the open editor, and Return commits "xyz".
    QTest::keyClicks(read, "x");
    QTest::keyClicks(QApplication::focusWidget(), "yz");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(read->grid().text(1, 19), "xyz");
    window->ACG_S7_Read->set_current_cell(2, 2);
    // Ctrl+Insert inserts at row 2, pushing host 2 down to row 3.
    QTest::keyClick(read, Qt::Key_Insert, Qt::ControlModifier); // Insert Row through its keys
    ASSERT_EQ(read->grid().text(3, 2), "192.168.0.2");

    window->PC_S7_Protocol->setCurrentWidget(window->TS_S7_Write);
    window->ACG_S7_Write->setFocus();
    // The last change was the insert on the read page. Undoing it from the write page switches
    // back to the read page and puts host 2 back at row 2.
    QTest::keyClick(window->ACG_S7_Write, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->PC_S7_Protocol->currentWidget(), window->TS_S7_Read);
    EXPECT_EQ(read->grid().text(2, 2), "192.168.0.2");
    // A second undo reverts the typed mnemonic, and Redo brings "xyz" back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(read->grid().text(1, 19), "xyz");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(read->grid().text(1, 19), "xyz");

    // Cancel with Yes leaves without saving. Reopening loads the file, which never held "xyz".
    MessageBox::queue_answer(true); // leave without saving
    press(window->Btn_Cancel);
    open();
    EXPECT_NE(read->grid().text(1, 19), "xyz");
}

// Read rules use hosts 11 to 14, and write rules use hosts 7 and 12, so host 12 exists on both
// pages.
TEST_F(TFS7Test, FindJumpsToTheNextRuleByAddressOrMnemonicOnTheShownPage) {
    S7Tables t;
    for (int r = 1; r <= 4; ++r)
        put_rule(t.read, r, 10 + r, false);
    // Only read rows 2 and 4 get a mnemonic containing "boiler", written once in capitals and once
    // in lower case.
    t.read.set_text(2, t.read.last_column(), "Boiler pressure");
    t.read.set_text(4, t.read.last_column(), "boiler temperature");
    put_rule(t.write, 1, 7, true);
    put_rule(t.write, 2, 12, true);
    save_s7_protocol(t, file());
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->ACG_S7_Read->setFocus();
    // Ctrl+F opens the find bar and puts the focus in its text field.
    QTest::keyClick(window->ACG_S7_Read, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->P_Find->E_Find->hasFocus());
    // The bar's icons arrive when it is first shown.
    EXPECT_TRUE(window->P_Find->E_Find->isClearButtonEnabled());
    EXPECT_FALSE(window->P_Find->Btn_Find_Close->icon().isNull());

    const int mnemonic = t.read.last_column();
    struct Step {
        const char* typed; // nullptr: F3
        int row;
        int col;
    };
    // The search ignores case. F3 moves to the next match and wraps from row 4 back to row 2.
    // Typing part of an address selects the address cell of the matching rule, host 13 in row 3.
    const Step steps[] = {{"BOILER", 2, mnemonic}, {nullptr, 4, mnemonic}, {nullptr, 2, mnemonic},
                          {"168.0.13", 3, S7_PLC_Address}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "F3");
        test::find(*window->P_Find, step.typed);
        EXPECT_EQ(window->ACG_S7_Read->currentIndex(), window->ACG_S7_Read->rule_model()->index(step.row - 1, step.col));
    }
    // On the write page the same search looks through the write rules.
    window->PC_S7_Protocol->setCurrentWidget(window->TS_S7_Write);
    // Read row 2 also holds host 12. F3 on the write page must still land on write row 2, which is
    // model row 1.
    window->P_Find->E_Find->setText("168.0.12");
    QTest::keyClick(window->P_Find->E_Find, Qt::Key_F3);
    EXPECT_EQ(window->ACG_S7_Write->currentIndex(), window->ACG_S7_Write->rule_model()->index(1, S7_PLC_Address));
}

// Ctrl+Return commits the open editor and then runs OK, so the typed value reaches the file.
TEST_F(TFS7Test, CtrlReturnIsOkAlsoFromAnOpenCellEditor) {
    write_file(1, 0);
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(window->Btn_OK->toolTip().endsWith("(Ctrl+Return)"));
    RuleTableView* view = window->ACG_S7_Read;
    view->setFocus();
    view->set_current_cell(1, S7_PollTime);
    // Opens the poll-time editor, so the key press below reaches the QLineEdit rather than the
    // table.
    view->edit(view->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(view->delegate()->open_editor());
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "250");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    S7Tables saved;
    load_s7_protocol(file(), saved);
    EXPECT_EQ(saved.read.text(1, S7_PollTime), "250");
}

// Cancel, Escape and closing from the title bar all ask before dropping changes, and none of them
// asks when nothing changed.
TEST_F(TFS7Test, LeavingAfterAChangeAsksFirstWhicheverWayTheUserLeaves) {
    const struct {
        const char* way;
        std::function<void(TFS7_Protocol_Set_Access&)> leave;
    } ways[] = {
        {"Cancel", [](TFS7_Protocol_Set_Access& w) { QTest::mouseClick(w.Btn_Cancel, Qt::LeftButton); }},
        {"Escape", [](TFS7_Protocol_Set_Access&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"title bar", [](TFS7_Protocol_Set_Access& w) { w.close(); }},
    };
    write_file(2, 0);
    const std::string before = test::read_text(file());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        MessageBox::clear();
        open();
        window->ACG_S7_Read->setFocus();
        way.leave(*window);
        // No edit was made, so the window closes without a question.
        EXPECT_TRUE(shown().empty());
        EXPECT_FALSE(window->isVisible());

        open();
        window->ACG_S7_Read->setFocus();
        // Changes the address of write rule 1 while the read page has the focus. A change on
        // either page counts.
        window->ACG_S7_Write->model()->setData(window->ACG_S7_Write->model()->index(0, 2), "10.0.0.9");
        // No keeps the window open with the edit still in place. The Yes that follows closes it as
        // Rejected and leaves the file untouched.
        MessageBox::queue_answer(false);
        way.leave(*window);
        EXPECT_EQ(shown(), std::vector<QString>{"Do you want to exit without saving changes?"});
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->tables().write.text(1, 2), "10.0.0.9");
        MessageBox::queue_answer(true);
        way.leave(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(test::read_text(file()), before);
    }
}

// A rule with no address ends the table. OK asks before dropping any rules that come after it, one
// question per table.
TEST_F(TFS7Test, OkAsksBeforeDroppingRulesFromOneWithoutAddress) {
    write_file(4, 3);
    const std::string before = test::read_text(file());
    open();
    // A single space counts as no address, so the read rules end at rule 2, and rules 3 and 4
    // would be lost.
    window->tables().read.set_text(2, S7_PLC_Address, " ");
    // Write rule 1 has no address, so write rules 2 and 3 would be lost.
    window->tables().write.set_text(1, S7_PLC_Address, "");
    MessageBox::queue_answer(false);
    press(window->Btn_OK);
    // Answering No to the read question ends the check there: the write question is not asked and
    // nothing is written.
    ASSERT_EQ(shown(), std::vector<QString>{"S7comm Read rule 2 holds data that will not be saved: the rules end at "
                                            "rule 2, which has no PLC Address."});
    EXPECT_EQ(MessageBox::shown()[0].answers, (QStringList{"Keep editing", "Drop the rows"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::read_text(file()), before);
    // Kept editing: at the address that ends the rules.
    EXPECT_EQ(window->PC_S7_Protocol->currentWidget(), window->TS_S7_Read);
    EXPECT_EQ(window->ACG_S7_Read->currentIndex().row() + 1, 2);
    EXPECT_EQ(window->ACG_S7_Read->currentIndex().column(), S7_PLC_Address);

    MessageBox::clear();
    // One Yes for each table's question. The read question comes first.
    MessageBox::queue_answer(true);
    MessageBox::queue_answer(true);
    press(window->Btn_OK);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_TRUE(shown()[1].startsWith("S7comm Write rule 1 holds data")) << shown()[1].toStdString();
    EXPECT_FALSE(window->isVisible());
    S7Tables saved;
    load_s7_protocol(file(), saved);
    // Only read rule 1 comes before the blank address, and no write rule does.
    EXPECT_EQ(s7_used_rows(saved.read), 1);
    EXPECT_EQ(s7_used_rows(saved.write), 0);
}

// Number cells take what is typed as a number: a long list of positions is no drop-down whose type-ahead would
// pick 30 for a typed 3, and no number cell takes a letter.
TEST_F(TFS7Test, NumberCellsTakeTheTypedNumber) {
    // Checks how number cells store typed keys, letters and arrow steps, and that a file value
    // nobody types over stays as it was.
    write_file(1, 0);
    open();
    RuleTableView* view = window->ACG_S7_Read;
    const int position = s7_read_layout().position;
    const int mnemonic = s7_read_layout().columns() - 1;
    const auto cell = [&](int col) { return window->tables().read.text(1, col); };
    const auto type_in = [&](int col, const char* keys, std::initializer_list<Qt::Key> after = {}) {
        // Every case starts a fresh edit from the table itself, not from a leftover editor.
        view->setFocus(Qt::OtherFocusReason);
        view->set_current_cell(1, col);
        // Keys go where the keyboard sends them: the first starts the edit, the others reach its editor.
        if (!*keys)
            QTest::keyClick(view, Qt::Key_F2);
        // Each key goes to the focused widget: the first one starts the edit and the rest go to
        // the editor that opens.
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QWidget* editor = view->delegate()->open_editor();
        // If no editor is open, for example because the key did not start an edit, nothing more is
        // pressed and the cell keeps its text.
        if (!editor)
            return;
        for (const Qt::Key key : after)
            QTest::keyClick(editor, key);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const struct {
        const char* name;
        int col;
        std::string before;
        const char* keys;
        std::initializer_list<Qt::Key> after;
        std::string stored;
    } cases[] = {
        {"position 4, typed 3", position, "4", "3", {}, "3"},
        {"position 30, typed 3", position, "30", "3", {}, "3"},
        {"position typed 12", position, "4", "12", {}, "12"},
        {"position past the last entry", position, "4", "14999", {}, "1499"},
        {"position with a leading zero", position, "4", "007", {}, "7"},
        {"position emptied", position, "4", "", {Qt::Key_Backspace}, "4"},
        {"position stepped up", position, "4", "7", {Qt::Key_Up, Qt::Key_Up}, "9"},
        {"position stepped down from 0", position, "4", "0", {Qt::Key_Down}, "0"},
        {"position typed letters only", position, "4", "x", {}, "4"},
        {"port with letters", S7_PLC_Port, "102", "1a0b2", {}, "102"},
        {"poll time", S7_PollTime, "1000", "250", {}, "250"},
        {"mnemonic still free text", mnemonic, "rule", "a1", {}, "a1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes straight to the grid, behind the model's back.
        window->tables().read.set_text(1, c.col, c.before);
        // Tells the model the grid changed, so the editor opens on the value just written.
        view->rule_model()->grid_changed();
        type_in(c.col, c.keys, c.after);
        EXPECT_EQ(cell(c.col), c.stored);
    }

    // A text from the file opens as it stands, and stays unless the user types over it.
    window->tables().read.set_text(1, S7_PollTime, "0x10");
    view->rule_model()->grid_changed();
    view->set_current_cell(1, S7_PollTime);
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(view->delegate()->open_editor());
    ASSERT_NE(editor, nullptr);
    // The editor opens on the raw text. Pressing Return without typing keeps it as it is.
    EXPECT_EQ(editor->text(), "0x10");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(S7_PollTime), "0x10");
}

// With 513 read rules and no write section, both problems are reported: the error first, then the
// 513-row warning.
TEST_F(TFS7Test, ATooLongReadSectionIsToldAlsoWhenTheWriteSectionIsMissing) {
    write_file(512, 0);
    std::string text = test::read_text(file());
    const size_t end = text.find("</S7_Protocol_Read>");
    const size_t last_row = text.rfind("<row", end);
    text.insert(end, text.substr(last_row, end - last_row));
    // A file with no write rules holds its empty write section as a self-closing tag. Removing
    // that tag leaves no write section at all.
    text.erase(text.find("<S7_Protocol_Write/>"), std::string("<S7_Protocol_Write/>").size());
    test::write_text(file(), text);
    open();
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(MessageBox::shown()[1].kind, MessageBox::Kind::Warning);
    EXPECT_NE(MessageBox::shown()[1].text.indexOf("513"), -1);
}

// Minimising and restoring the window neither reloads the file nor drops the unsaved mnemonic.
TEST_F(TFS7Test, RestoringAfterMinimisingKeepsTheEdits) {
    write_file(1, 0);
    open();
    window->tables().read.set_text(1, 19, "edited");
    window->showMinimized();
    QCoreApplication::processEvents();
    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tables().read.text(1, 19), "edited");
}

} // namespace
} // namespace tessera::gui
