#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "GuiTestSupport.h"
#include "core/compiler/Compiler.h"
#include "gui/common/Accessibility.h"
#include "gui/common/FileDialog.h"
#include "gui/shell/ReportFile.h"
#include "tests/support/LargestProject.h"

#include <chrono>
#include <regex>
#include <thread>

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* App_Key = "2B7E151628AED2A6ABF7158809CF4F3C";

// The pages a PDF's page tree says it has; 0 when it has none.
int pdf_page_count(const std::string& pdf) {
    std::smatch m;
    if (!std::regex_search(pdf, m, std::regex(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+))")))
        return 0;
    return std::stoi(m[1]);
}

class ReportTest : public GuiTest {
protected:
    void TearDown() override {
        set_report_pdf_page_hook({});
        GuiTest::TearDown();
    }

    // A compiled configuration P1, active in the main window.
    TFTesseraFirmWare& start_with_project() {
        project_ = ws() / "PROJECTS" / "P1";
        fs::create_directories(project_ / "bin");
        for (const char* name : {"ParGen.xml", "LoRaWAN_Gateway.xml", "S7_Protocol.xml"})
            fs::copy_file(fs::path(TESSERA_TEST_DATA_DIR) / "compiler" / "full" / name, project_ / name);
        ConfigurationCompiler compiler;
        compiler.Compile_Configuration(ProjectFiles::In_Folder(project_));
        compiler.Write_Bank_Files(project_ / "bin");
        write_text(settings_file(),
                   "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj></Conf_Settings>");
        return start();
    }
    fs::path project_;
};

// The user's steps: Report…, a name without suffix in the PDF filter, No to the keys, Yes to opening it.
TEST_F(ReportTest, SavesThePdfAndOpensIt) {
    TFTesseraFirmWare& w = start_with_project();
    EXPECT_EQ(w.Btn_Report->text(), "Report…");
    const fs::path out = ws() / "handover";
    FileDialog::queue_answer(QString::fromStdString(out.string()), 0);
    MessageBox::queue_answer(false);
    MessageBox::queue_answer(true);
    QTest::mouseClick(w.Btn_Report, Qt::LeftButton);

    const fs::path pdf = ws() / "handover.pdf";
    const std::string bytes = read_text(pdf);
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos);
    EXPECT_GE(pdf_page_count(bytes), 1);
    ASSERT_EQ(shown_texts().size(), 2u);
    EXPECT_TRUE(shown_texts()[0].startsWith("Show the devices' keys in full"));
    EXPECT_EQ(shown_texts()[1].toStdString(), "The report was saved as " + pdf.string() + ". Open it now?");
    ASSERT_EQ(opened_urls().size(), 1u);
    EXPECT_EQ(opened_urls()[0], QUrl::fromLocalFile(QString::fromStdString(pdf.string())));
}

// The HTML page with the keys in full when the user says so; the name's suffix decides over the filter.
TEST_F(ReportTest, SavesHtmlWithTheKeysWhenAsked) {
    TFTesseraFirmWare& w = start_with_project();
    const fs::path out = ws() / "handover.html";
    for (const bool keys : {false, true}) {
        SCOPED_TRACE(keys);
        FileDialog::queue_answer(QString::fromStdString(out.string()), 0);
        MessageBox::queue_answer(keys);
        MessageBox::queue_answer(false);
        QTest::mouseClick(w.Btn_Report, Qt::LeftButton);
        const std::string html = read_text(out);
        EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_EQ(html.find(App_Key) != std::string::npos, keys);
    }
    EXPECT_TRUE(opened_urls().empty());

    // The name typed without its suffix, in the HTML filter: the file with the suffix exists, so it is asked
    // about, and No keeps it.
    write_text(out, "kept");
    FileDialog::queue_answer(QString::fromStdString((ws() / "handover").string()), 1);
    MessageBox::queue_answer(false);
    QTest::mouseClick(w.Btn_Report, Qt::LeftButton);
    EXPECT_EQ(read_text(out), "kept");
    ASSERT_FALSE(shown_texts().empty());
    EXPECT_EQ(shown_texts().back().toStdString(), out.string() + " already exists. Do you want to replace it?");
}

// A report that takes a while: Report…, the PDF filter, No to the keys, then the progress dialog. Cancel leaves
// the file of that name as it was; letting it run writes every page the dialog counted.
TEST_F(ReportTest, ProgressDialogCancelsWithoutAFileOrRunsToTheEnd) {
    TFTesseraFirmWare& w = start_with_project();
    const fs::path pdf = ws() / "handover.pdf";
    write_text(pdf, "the previous report");
    // Each page waits for the test's word, so that the dialog is certainly shown before the PDF is done.
    std::atomic<bool> go{false};
    set_report_pdf_page_hook([&go](const PdfProgress& progress) {
        while (!go && !progress.cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        FileDialog::queue_answer(QString::fromStdString(pdf.string()), 0);
        MessageBox::queue_answer(false);
        MessageBox::queue_answer(false);
        QString label;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "ReportProgress" || !dialog->isVisible())
                return;
            auto* text = dialog->findChild<QLabel*>("L_Progress");
            if (!text->text().startsWith("Writing page 1 of "))
                return;
            poll.stop();
            label = text->text();
            EXPECT_EQ(accessible_name(dialog->findChild<QProgressBar*>("PB_Progress")), "How far the report has got");
            if (cancel)
                QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            else
                go = true;
        });
        poll.start(10);
        QTest::mouseClick(w.Btn_Report, Qt::LeftButton);
        EXPECT_FALSE(poll.isActive()) << "no progress dialog";
        std::smatch pages;
        const std::string shown = label.toStdString();
        ASSERT_TRUE(std::regex_match(shown, pages, std::regex("Writing page 1 of (\\d+)…"))) << shown;
        const std::string bytes = read_text(pdf);
        if (cancel) {
            EXPECT_EQ(bytes, "the previous report");
            EXPECT_EQ(shown_texts().size(), 1u); // the question about the keys, nothing after it
        } else {
            EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
            EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos);
            EXPECT_EQ(pdf_page_count(bytes), std::stoi(pages[1]));
            EXPECT_EQ(shown_texts().size(), 3u);
        }
    }
    for (const auto& entry : fs::directory_iterator(ws()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A device's heading never ends a page while its rules start on the next. With 14 devices the heading of device
// 10 stood alone at the foot of page 5 when the headings came before their tables.
TEST_F(ReportTest, NoPageEndsWithAHeading) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const fs::path dir = ws() / "PROJECTS" / "Sized";
    test_projects::write_sized(dir, 14);
    StringTable strings;
    strings.Build_Default_Strings();
    const QByteArray pdf = report_pdf(dir, strings, false);
    const fs::path file = ws() / "sized.pdf";
    write_text(file, pdf.toStdString());
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(file.string()), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 5);
    int headings = 0;
    for (int i = 0; i < pages.size(); ++i) {
        QStringList lines = pages[i].split('\n', Qt::SkipEmptyParts);
        // The footer, then the last line of the page's text.
        while (!lines.isEmpty() && (lines.last().trimmed().isEmpty() || lines.last().contains(" Page ")))
            lines.removeLast();
        ASSERT_FALSE(lines.isEmpty()) << "page " << i + 1;
        const QString last = lines.last().trimmed();
        EXPECT_FALSE(last.startsWith("Rules of device") || last == "Uplink Rules" || last == "Downlink Rules")
            << "page " << i + 1 << " ends with " << last.toStdString();
        headings += pages[i].count("Rules of device");
    }
    EXPECT_GE(headings, 14);
}

TEST_F(ReportTest, NothingWithoutANameAndAnErrorWhenItCannotBeWritten) {
    TFTesseraFirmWare& w = start_with_project();
    QTest::mouseClick(w.Btn_Report, Qt::LeftButton); // the file dialog cancelled
    EXPECT_TRUE(shown_texts().empty());

    const fs::path out = ws() / "missing folder" / "report.pdf";
    FileDialog::queue_answer(QString::fromStdString(out.string()), 0);
    QTest::mouseClick(w.Btn_Report, Qt::LeftButton);
    ASSERT_EQ(shown_texts().size(), 2u);
    EXPECT_TRUE(shown_texts()[1].startsWith("The report cannot be saved: ")) << shown_texts()[1].toStdString();
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
} // namespace tessera::gui::test
