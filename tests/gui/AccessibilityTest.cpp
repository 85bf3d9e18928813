// Every control of every window can be found by name over the accessibility interface, in every language.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "GuiTestSupport.h"
#include "gui/common/Accessibility.h"
#include "gui/common/FindBar.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/PlcCheckPanel.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/settings/TFParGen.h"
#include "gui/shell/TFAbout.h"
#include "gui/shell/TFNew_Project.h"
#include "gui/shell/TFOpenConf.h"
#include "gui/shell/TFSoftOptions.h"
#include "gui/update/TFBoot.h"

namespace tessera::gui::test {
namespace {

class AccessibilityTest : public GuiTest {
protected:
    std::vector<QWidget*> windows() const {
        TFTesseraFirmWare& m = *main_;
        return {&m,      m.FLoRaWAN_Gateway, m.FNew_Project,           m.FOpenConf, m.FAbout, m.FSoftOptions,
                m.FBoot, m.FParGen,          m.FS7_Protocol_Set_Access};
    }

    // What a user of the window reaches with the keyboard or operates with the mouse, without the inner parts
    // of other controls and without parts hidden for good or links without text; each "window/control" that
    // has no name.
    static std::vector<std::string> unnamed(QWidget* window) {
        std::vector<std::string> found;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool reachable = (w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(w);
            auto* label = qobject_cast<QLabel*>(w);
            const bool shown = w->window() == window && w->isVisibleTo(window) && !(label && label->text().isEmpty());
            bool inner = false;
            for (QObject* p = w->parent(); p && p != window; p = p->parent())
                inner = inner || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p) ||
                        qobject_cast<QTabBar*>(p) || qobject_cast<QLineEdit*>(p) || qobject_cast<QAbstractSpinBox*>(p);
            if (reachable && shown && !inner && accessible_name(w).trimmed().isEmpty())
                found.push_back(window->objectName().toStdString() + "/" + w->objectName().toStdString() + " (" +
                                w->metaObject()->className() + ")");
        }
        return found;
    }
};

TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasAName) {
    start();
    // The parts that appear on demand are walked too.
    main_->FLoRaWAN_Gateway->P_Find->show();
    main_->FS7_Protocol_Set_Access->P_Find->show();
    main_->FParGen->CB_LoRaWAN_RF_Band->setCurrentText("US915");
    for (QWidget* window : windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(unnamed(window), std::vector<std::string>{});
    }
    // Glyph buttons are named by their hints, and the names follow a change of language.
    EXPECT_EQ(accessible_name(main_->Btn_Info), main_->Btn_Info->toolTip());
    EXPECT_FALSE(main_->Btn_Info->toolTip().isEmpty());
    ctx_->table.set(12, "Informazioni sul programma");
    ctx_->table.set(1621, "Primo byte dell'indirizzo");
    main_->Change_Language();
    EXPECT_EQ(accessible_name(main_->Btn_Info), "Informazioni sul programma");
    EXPECT_EQ(accessible_name(main_->FBoot->E_IP[0]), "Primo byte dell'indirizzo");
    for (QWidget* window : windows())
        EXPECT_EQ(unnamed(window), std::vector<std::string>{}) << window->objectName().toStdString();
}

// The dialogs that open on demand, and the PLC check's results beside the S7comm tables.
TEST_F(AccessibilityTest, EveryControlOfTheDialogsOpenedOnDemandHasAName) {
    start();
    const OnDemandDialogs dialogs(*ctx_);
    main_->FS7_Protocol_Set_Access->P_Check->show();
    std::vector<QWidget*> windows = dialogs.all();
    windows.push_back(main_->FS7_Protocol_Set_Access);
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(unnamed(window), std::vector<std::string>{});
    }
}

TEST_F(AccessibilityTest, GlyphButtonsShowWhereTheFocusIs) {
    TFTesseraFirmWare& w = start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (QPushButton* b : {w.Btn_Info, w.Btn_Opz, w.Btn_Close}) {
        SCOPED_TRACE(b->objectName().toStdString());
        w.Btn_New->setFocus(Qt::TabFocusReason);
        const QImage resting = b->grab().toImage();
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus());
        EXPECT_NE(b->grab().toImage(), resting);
    }
}

} // namespace
} // namespace tessera::gui::test
