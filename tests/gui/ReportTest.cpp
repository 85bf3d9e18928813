#include <QTest>

#include "GuiTestSupport.h"
#include "core/compiler/Compiler.h"
#include "gui/common/FileDialog.h"

#include <regex>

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
