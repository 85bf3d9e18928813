// "Check with PLCs…" in the S7comm access window: the check runs on the rules as they stand, its results stand
// beside the rules of the shown page, a double-click leads to the rule, and Cancel stops a slow check.
#include <QApplication>
#include <QHeaderView>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/common/RuleTableView.h"
#include "gui/s7/PlcCheckPanel.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PlcCheckRules.h"

namespace tessera::gui {
namespace {

class PlcCheckWindowTest : public test::EditingWindowTest<TFS7_Protocol_Set_Access> {
protected:
    void open() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The results panel must appear at once. The wait for Btn_Check to be enabled again marks the
    // end of the check run.
    void check() {
        QTest::mouseClick(window->Btn_Check, Qt::LeftButton);
        EXPECT_TRUE(window->P_Check->isVisible());
        ASSERT_TRUE(test::wait_until([&] { return window->Btn_Check->isEnabled(); }));
    }
    // Clicks the centre of the tab's rectangle on the tab bar, as a user would, instead of setting
    // the current index directly.
    void show_page(int index) {
        QTabBar* bar = window->PC_S7_Protocol->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // Row and column are coordinates in the panel's model, not positions in the view. The value is
    // read as display text.
    QString cell(int row, int column) const {
        const PlcCheckModel* m = window->P_Check->model;
        return m->data(m->index(row, column), Qt::DisplayRole).toString();
    }
};

TEST_F(PlcCheckWindowTest, ResultsStandBesideTheRulesAndLeadToThem) {
    const tessera::test::S7TestServer server;
    // Without a reachable S7 test server the test is skipped rather than failed, and the server's
    // own error text is reported.
    if (!server.available())
        GTEST_SKIP() << server.error();
    std::vector<tessera::test::PlcCheckCase> cases = tessera::test::plc_check_cases(server);
    // The cases are written as the saved protocol file before the window opens, so the window
    // loads them as its rules.
    save_s7_protocol(tessera::test::plc_check_tables(cases), ctx.app.File_S7_Protocol);
    open();
    EXPECT_FALSE(window->P_Check->isVisible());
    // An edit not yet saved is checked as it stands: the first rule now reads a data block that does not exist.
    RuleTableView* read = window->ACG_S7_Read;
    // Only the view's model is edited, not the file. The case is changed to match, so the
    // comparison below expects the no-object outcome for DB9.
    read->model()->setData(read->model()->index(0, S7_DB_Number), "9");
    cases[0].address = "DB9.DBW20";
    cases[0].outcome = "no-object";
    check();

    const PlcCheckModel* m = window->P_Check->model;
    std::vector<size_t> read_cases;
    for (size_t i = 0; i < cases.size(); ++i)
        if (!cases[i].write)
            read_cases.push_back(i);
    // The shown page holds only read rules, so there is one result row for each case whose write
    // flag is false, in case order. read_cases maps result row k back to its case index.
    ASSERT_EQ(m->rowCount(), static_cast<int>(read_cases.size()));
    int ok = 0;
    for (int k = 0; k < m->rowCount(); ++k) {
        const tessera::test::PlcCheckCase& c = cases[read_cases[static_cast<size_t>(k)]];
        SCOPED_TRACE(c.address.c_str());
        EXPECT_EQ(cell(k, PlcCheckModel::Row).toInt(),
                  tessera::test::plc_check_row(cases, read_cases[static_cast<size_t>(k)]));
        EXPECT_EQ(cell(k, PlcCheckModel::Address).toStdString(), c.address);
        // Both the Ok flag and the outcome word are compared, so a wrong mapping in either one
        // shows up.
        EXPECT_EQ(m->result(k).outcome == PlcOutcome::Ok, c.outcome == "ok");
        EXPECT_EQ(plc_outcome_word(m->result(k).outcome), c.outcome);
        EXPECT_EQ(cell(k, PlcCheckModel::Outcome), ctx.text(plc_outcome_text(m->result(k).outcome)));
        if (c.outcome == "ok") {
            ++ok;
            EXPECT_EQ(cell(k, PlcCheckModel::Value).toStdString(), c.bytes + " (" + c.value + ')');
        } else {
            EXPECT_FALSE(cell(k, PlcCheckModel::Message).isEmpty());
        }
    }
    // The summary counts every case, reads and writes alike, and expects one more ok than the read
    // rows give. For example, with 20 cases and 15 ok reads it reads "20 rules checked: 16 ok, 4
    // not ok".
    const int all = static_cast<int>(cases.size());
    EXPECT_EQ(window->P_Check->L_Check_Summary->text(),
              QString("%1 rules checked: %2 ok, %3 not ok").arg(all).arg(ok + 1).arg(all - ok - 1));

    // The second page narrows the results model to that page's rules, here a single row for QB0.
    // Page 0 is shown again before the double-click below.
    show_page(1);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(cell(0, PlcCheckModel::Address), "QB0");
    show_page(0);

    // A double-click on the result of the busy PLC's rule makes that rule current on its page.
    const size_t busy = 13;
    // Case 13 must be the busy PLC's rule. This assertion stops the test early if the case list no
    // longer puts it there.
    ASSERT_EQ(cases[busy].outcome, "rejected");
    const auto it = std::find(read_cases.begin(), read_cases.end(), busy);
    // The result row of a case is its position in read_cases, because results follow the read
    // cases in order.
    const QModelIndex result = m->index(static_cast<int>(it - read_cases.begin()), PlcCheckModel::Address);
    QTableView* results = window->P_Check->ACG_Check_Results;
    results->scrollTo(result);
    const QPoint centre = results->visualRect(result).center();
    // A single click selects the cell first, then the double-click must make the same page's read
    // table current. Its 0-based current row plus one equals the rule number from plc_check_row.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(window->current_table(), read);
    EXPECT_EQ(read->currentIndex().row() + 1, tessera::test::plc_check_row(cases, busy));
    EXPECT_TRUE(read->hasFocus());
    // Without the mouse: Up to the result before, Enter leads to its rule.
    const size_t before = *(it - 1);
    results->setFocus(Qt::TabFocusReason);
    QTest::keyClick(results, Qt::Key_Up);
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(read->currentIndex().row() + 1, tessera::test::plc_check_row(cases, before));
    EXPECT_TRUE(read->hasFocus());

    // Nothing was saved by checking, and the edit is still there.
    S7Tables saved;
    load_s7_protocol(ctx.app.File_S7_Protocol, saved);
    // Text rows of S7Tables start at 1, so row 1 here is the rule edited at model row 0. The file
    // still holds 5, while the window keeps the unsaved 9.
    EXPECT_EQ(saved.read.text(1, S7_DB_Number), "5");
    EXPECT_EQ(window->tables().read.text(1, S7_DB_Number), "9");
}

TEST_F(PlcCheckWindowTest, CancelStopsACheckThatWaitsForAnAnswer) {
    // A server that takes the connection and never answers: the check would wait for its time-out.
    tessera::test::LocalHttpServer silent("");
    // Only the port is used: the text after the last ':' of the base URL, so a URL ending in
    // ":40123" gives "40123".
    const std::string port = silent.base_url().substr(silent.base_url().rfind(':') + 1);
    S7Tables t;
    // Three identical read rules, rows 1 to 3, each an S7300 byte read from DB 1 at the silent
    // server.
    for (int row = 1; row <= 3; ++row) {
        t.read.set_text(row, S7_PLC_Address, "127.0.0.1");
        t.read.set_text(row, S7_PLC_Port, port);
        t.read.set_text(row, S7_PLC_Type, "S7300");
        t.read.set_text(row, S7_Data_Type, "Byte");
        t.read.set_text(row, S7_Data_Identifier, "DB");
        t.read.set_text(row, S7_DB_Number, "1");
    }
    save_s7_protocol(t, ctx.app.File_S7_Protocol);
    open();
    QTest::mouseClick(window->Btn_Check, Qt::LeftButton);
    // Right after the click the check is running: Check is disabled and the bar shows 0 of 3
    // before any rule has answered.
    EXPECT_FALSE(window->Btn_Check->isEnabled());
    EXPECT_TRUE(window->P_Check->P_Check_Progress->isVisible());
    EXPECT_EQ(window->P_Check->P_Check_Progress->format(), "Checking the rules with their PLCs: 0 of 3");
    QPushButton* cancel = window->P_Check->Btn_Check_Cancel;
    // The wait lasts until the cancel button is laid out with a real width, so the click below
    // lands on it.
    ASSERT_TRUE(test::wait_until([&] { return cancel->isVisible() && cancel->width() > 0; }));
    EXPECT_FALSE(window->Btn_Check->isEnabled()) << "still waiting for the silent server";
    QTest::mouseClick(cancel, Qt::LeftButton);
    // After Cancel the check must end within 2000 ms instead of waiting for the silent server.
    ASSERT_TRUE(test::wait_until([&] { return window->Btn_Check->isEnabled(); }, 2000));
    EXPECT_FALSE(window->P_Check->P_Check_Progress->isVisible());
    const PlcCheckModel* m = window->P_Check->model;
    // All three rules still get result rows, each NotChecked, and none of them counts as checked
    // in the summary.
    ASSERT_EQ(m->rowCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m->result(k).outcome, PlcOutcome::NotChecked);
    EXPECT_EQ(window->P_Check->L_Check_Summary->text(), "0 rules checked: 0 ok, 0 not ok");
}

} // namespace
} // namespace tessera::gui
