/*
 * Drives MessageBox::question and MessageBox::choice through real modal boxes. Each case schedules
 * a zero-delay timer that finds the active modal widget and answers it with a key or a click, then
 * compares the returned bool. SetUp turns scripted answering off for these tests, and TearDown
 * turns it back on and calls MessageBox::clear(), so other tests keep working with scripted boxes.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "gui/common/MessageBox.h"

namespace tessera::gui::test {
namespace {

// The boxes as the user meets them, answered with real keys and clicks.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { MessageBox::set_scripted(false); }
    void TearDown() override {
        MessageBox::set_scripted(true);
        MessageBox::clear();
    }
};

// Compares each button's text with its '&' mnemonic markers removed, so "&Yes" matches "Yes".
// Returns nullptr when no button matches.
QAbstractButton* button_named(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text().remove('&') == text)
            return b;
    return nullptr;
}

TEST_F(MessageBoxTest, QuestionsDefaultToTheAnswerThatKeepsTheData) {
    const struct {
        const char* name;
        bool choice;
        std::function<void(QMessageBox&)> answer;
        bool go_on;
    } cases[] = {
        {"question, Enter", false, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, false},
        {"question, Escape", false, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, false},
        {"question, Yes clicked", false,
         [](QMessageBox& b) { QTest::mouseClick(button_named(b, "Yes"), Qt::LeftButton); }, true},
        {"choice, Enter", true, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, false},
        {"choice, Escape", true, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, false},
        {"choice, second answer clicked", true,
         [](QMessageBox& b) { QTest::mouseClick(button_named(b, "Drop the rows"), Qt::LeftButton); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        // A zero-delay single shot fires only when the event loop next runs. That happens inside
        // the modal box opened below, so the lambda sees that box as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            answered = true;
            c.answer(*box);
            // If the key or click left the box open, rejecting it still ends the modal loop, so
            // the call below returns instead of waiting.
            if (box->isVisible())
                box->reject();
        });
        // Enter and Escape both expect false, so the default and escape answers must be the one
        // that keeps the data. Only a click on the second button returns true.
        const bool go_on = c.choice ? MessageBox::choice(nullptr, "Rows would be lost", "Keep editing", "Drop the rows")
                                    : MessageBox::question(nullptr, "Exit without saving?");
        EXPECT_TRUE(answered);
        EXPECT_EQ(go_on, c.go_on);
    }
}

} // namespace
} // namespace tessera::gui::test
