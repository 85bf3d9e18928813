#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <map>

#include "GuiTestSupport.h"
#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/PlcCheckPanel.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/settings/CollapsiblePanel.h"
#include "gui/settings/TFParGen.h"
#include "gui/shell/TFNew_Project.h"
#include "gui/shell/TFOpenConf.h"
#include "gui/shell/TFSoftOptions.h"
#include "gui/update/TFBoot.h"

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

const fs::path Translations = TESSERA_TRANSLATIONS_DIR;

// The narrowest workstation screen the windows are laid out for.
constexpr int Smallest_Screen_Width = 1280;

// Every text a control shows, keyed by the control (and the tab for a tab widget's captions).
using Texts = std::map<std::pair<const QWidget*, int>, QString>;

QString plain(QString text) {
    return text.remove(QLatin1Char('&')).trimmed();
}

void collect_texts(QWidget* window, Texts& texts) {
    texts[{window, -1}] = window->windowTitle();
    for (QLabel* l : window->findChildren<QLabel*>())
        texts[{l, -1}] = l->text();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        texts[{b, -1}] = b->text();
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        texts[{g, -1}] = g->title();
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            texts[{t, i}] = t->tabText(i);
}

// The width of `w` that its ancestors leave visible (a scroll area's viewport cuts what lies beyond it); only
// the horizontal extent counts, since a control scrolled out of view vertically is whole when scrolled to.
int shown_width(const QWidget* w) {
    int left = 0;
    int right = w->width();
    for (const QWidget* child = w; !child->isWindow(); child = child->parentWidget()) {
        left = std::max(left + child->x(), 0);
        right = std::min(right + child->x(), child->parentWidget()->width());
    }
    return std::max(right - left, 0);
}

QString describe(const QWidget* w, const QString& text) {
    return w->window()->objectName() + "/" + w->objectName() + " \"" + text + "\"";
}

// Visible labels and buttons whose text needs more room than the control has, and tabs drawn narrower than
// their caption.
std::vector<QString> clipped_controls(QWidget* window) {
    std::vector<QString> clipped;
    // A window that the texts make wider than the screen cuts whatever lies beyond its edge.
    if (window->minimumSizeHint().width() > Smallest_Screen_Width)
        clipped.push_back(describe(window, window->windowTitle()) +
                          QString(" needs %1 pixels, wider than the screen").arg(window->minimumSizeHint().width()));
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                        : l->minimumSizeHint().width() <= shown_width(l);
        if (!fits)
            clipped.push_back(describe(l, l->text()));
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // The style's own measure of the caption with its margins, indicator or icon.
        if (b->sizeHint().width() > shown_width(b))
            clipped.push_back(describe(b, b->text()));
    }
    // Column titles, on every page of the window: a title is whole when its column is at least as wide as the
    // text with the header's margins.
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        auto* table = qobject_cast<QTableView*>(header->parentWidget());
        if (header->orientation() != Qt::Horizontal || header->isHidden() || !table || table->isHidden())
            continue;
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
            if (header->isSectionHidden(c) || title.trimmed().isEmpty())
                continue;
            if (header->sectionSize(c) < header->fontMetrics().horizontalAdvance(title) + margins)
                clipped.push_back(describe(table, title) + QString(" in %1 pixels").arg(header->sectionSize(c)));
        }
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            const int needed = bar->fontMetrics().horizontalAdvance(plain(bar->tabText(i))) + padding;
            if (bar->tabRect(i).width() < needed || bar->tabRect(i).right() >= bar->width())
                clipped.push_back(describe(bar, bar->tabText(i)));
        }
    }
    return clipped;
}

// Where a window lies beyond its screen's free area, or cuts one of its own buttons (OK among them) off.
std::vector<QString> off_screen(QWidget* window) {
    std::vector<QString> off;
    const QRect available = window->screen()->availableGeometry();
    if (!available.contains(window->frameGeometry()))
        off.push_back(describe(window, window->windowTitle()) + " lies beyond the screen");
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisible())
            continue;
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
        if (!available.contains(global) || !inside.contains(global))
            off.push_back(describe(b, b->text()));
    }
    return off;
}

class TranslationLayoutTest : public GuiTest {
protected:
    // Lets the layouts take the new texts in, as they do before the user sees them.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void SetUp() override {
        GuiTest::SetUp();
        const fs::path dir = ws() / "LANGUAGE";
        fs::create_directories(dir);
        StringTable english;
        english.Build_Default_Strings();
        write_text(dir / "English.lng", lng_file_text(english));
        for (const fs::directory_entry& e : fs::directory_iterator(Translations))
            fs::copy_file(e.path(), dir / e.path().filename());
    }

    // Shows a window as its step would, without the modal loop, and hands it to `check` while it is on screen.
    void while_shown(QWidget* w, const std::function<void(QWidget*)>& check) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        settle();
        check(w);
        w->hide();
    }

    // The options dialog with each of its pages in turn, then every other window that takes texts from the table.
    void for_each_window(const std::function<void(QWidget*)>& check) {
        TFSoftOptions& o = *main_->FSoftOptions;
        settle();
        check(main_.get());
        while_shown(&o, [&](QWidget* w) {
            for (int page = 0; page < o.PC_Options->count(); ++page) {
                o.PC_Options->setCurrentIndex(page);
                settle();
                check(w);
            }
        });
        main_->FBoot->Form_Type = 1;
        for (QWidget* w : std::initializer_list<QWidget*>{main_->FNew_Project, main_->FOpenConf, main_->FBoot})
            while_shown(w, check);

        // The editing windows need an open configuration; its files do not exist, so they show their defaults.
        ctx_->app.Dir_Project = ws() / "PROJECTS" / "Plant";
        fs::create_directories(ctx_->app.Dir_Project);
        ctx_->app.Set_Files();
        while_shown(main_->FParGen, [&](QWidget* w) {
            for (CollapsiblePanel* p : w->findChildren<CollapsiblePanel*>())
                p->set_expanded(true);
            settle();
            check(w);
        });
        while_shown(main_->FS7_Protocol_Set_Access, check);
        while_shown(main_->FLoRaWAN_Gateway, check);
        // With the PLC check's results beside the tables, and the dialogs that open on demand.
        main_->FS7_Protocol_Set_Access->P_Check->show();
        while_shown(main_->FS7_Protocol_Set_Access, check);
        main_->FS7_Protocol_Set_Access->P_Check->hide();
        const OnDemandDialogs dialogs(*ctx_);
        for (QWidget* w : dialogs.all())
            while_shown(w, check);
        ctx_->app.Dir_Project.clear();
        ctx_->app.Set_Files();
    }

    // Picks the language through the options dialog as the user does: the options button, the language's slot,
    // Yes to the question, OK.
    void switch_to(const QString& language) {
        TFSoftOptions& o = *main_->FSoftOptions;
        bool picked = false;
        when_modal([&] {
            for (int k = 0; k < TFSoftOptions::Slots; ++k)
                if (o.L_L[k]->isVisible() && o.L_L[k]->text() == language) {
                    MessageBox::queue_answer(true);
                    QTest::mouseClick(o.L_L[k], Qt::LeftButton);
                    picked = true;
                    break;
                }
            QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
        });
        QTest::mouseClick(main_->Btn_Opz, Qt::LeftButton);
        ASSERT_TRUE(picked) << language.toStdString();
        ASSERT_EQ(ctx_->app.Language, language.toStdString());
    }
};

TEST_F(TranslationLayoutTest, EveryLanguageFillsAndFitsEveryControl) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 720));
    }
    start();
    Texts english;
    for_each_window([&](QWidget* w) { collect_texts(w, english); });

    std::vector<std::string> languages{"English"};
    for (const fs::directory_entry& e : fs::directory_iterator(Translations))
        if (e.path().extension() == ".lng")
            languages.push_back(e.path().stem().string());
    ASSERT_GE(languages.size(), 2u);
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        switch_to(QString::fromStdString(language));
        MessageBox::clear();
        for_each_window([&](QWidget* w) {
            Texts now;
            collect_texts(w, now);
            for (const auto& [control, text] : now) {
                const auto en = english.find(control);
                if (en != english.end() && !plain(en->second).isEmpty()) {
                    EXPECT_FALSE(plain(text).isEmpty()) << describe(control.first, en->second).toStdString();
                }
            }
            for (const QString& c : clipped_controls(w))
                ADD_FAILURE() << "clipped: " << c.toStdString();
            for (const QString& c : off_screen(w))
                ADD_FAILURE() << "off the 1280 x 720 screen: " << c.toStdString();
        });
        EXPECT_TRUE(MessageBox::shown().empty()) << MessageBox::shown().front().text.toStdString();
    }
}

} // namespace
} // namespace tessera::gui::test
