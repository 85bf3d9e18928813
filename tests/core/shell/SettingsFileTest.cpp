/*
 * Tests the settings file: settings_document builds the exact one-line XML text, Save_Setting
 * writes it over whatever file was there, and read_settings fills an AppValues from a file. The
 * reading cases show that each value falls back to its own default when its element is missing or
 * unreadable, and that a file that cannot be parsed gives all defaults. Values, values_of and
 * expect_values compare the seven persisted fields one by one. dirty_app starts every read from
 * non-default values, so a default that read_settings fails to set shows up as a failure.
 */
#include "core/shell/SettingsFile.h"

#include "ShellTestFolder.h"
#include "core/common/Error.h"
#include "core/shell/AppValues.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tessera;
using tessera::test::ShellTestFolder;

namespace {

// The seven fields the settings file carries, in the same order values_of fills them and the test
// cases list them.
struct Values {
    std::string name, ip, language;
    bool internet, update, jump, auto_size;
};

// Aggregate initialisation follows field order: name, IP address, language, then the four flags.
Values values_of(const AppValues& app) {
    return {app.Name_Project,          app.Update_IP_Address, app.Language,
            app.Enable_Internet,       app.Enable_Update,     app.Enable_Jump_Field_Tables,
            app.Double_Click_Auto_Size};
}

// Each field is checked separately, so a failure names the field that differs.
void expect_values(const AppValues& app, const Values& want) {
    const Values got = values_of(app);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.ip, want.ip);
    EXPECT_EQ(got.language, want.language);
    EXPECT_EQ(got.internet, want.internet);
    EXPECT_EQ(got.update, want.update);
    EXPECT_EQ(got.jump, want.jump);
    EXPECT_EQ(got.auto_size, want.auto_size);
}

// Values left over from an earlier read, so that a default that is not set again shows.
AppValues dirty_app() {
    AppValues app;
    app.Name_Project = "Old";
    app.Update_IP_Address = "10.0.0.1";
    app.Language = "Deutsch";
    // The chained assignment sets all four flags to true, the opposite of their defaults.
    app.Enable_Internet = app.Enable_Update = app.Enable_Jump_Field_Tables = app.Double_Click_Auto_Size = true;
    return app;
}

// The values read_settings must leave when the file supplies nothing: empty name, this IP address,
// English, and all four flags false.
const Values Defaults{"", "192.168.2.205", "English", false, false, false, false};

} // namespace

// The name's markup characters become &lt;, &gt; and &amp;; flags are written as 1 or 0; there is
// no declaration and no whitespace, and the elements always come in this order.
TEST(SettingsFile, WritesTheExactOneLineDocument) {
    AppValues app;
    app.Name_Project = "Plant <A> & B";
    app.Update_IP_Address = "192.168.1.50";
    app.Language = "Italiano";
    app.Enable_Internet = true;
    app.Double_Click_Auto_Size = true;
    EXPECT_EQ(settings_document(app),
              "<Conf_Settings><lastproj><projectname>Plant &lt;A&gt; &amp; B</projectname></lastproj>"
              "<lastipadd><ipaddress>192.168.1.50</ipaddress></lastipadd>"
              "<lastlang><language>Italiano</language></lastlang>"
              "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

// The file starts out with a declaration, a comment and another root, and each save must replace
// the whole content rather than merge into it. Spaces, quotes and non-ASCII letters must survive
// the round trip unchanged.
TEST(SettingsFile, SavedFileReadsBackAndReplacesWhatWasThere) {
    ShellTestFolder dir;
    const auto file = dir.path() / "Tessera.xml";
    ShellTestFolder::write(file, "<?xml version=\"1.0\"?><!-- by hand --><Other><lastlang><language>X</language>"
                                 "</lastlang></Other>");
    const struct {
        Values values;
    } cases[] = {
        {{"Plant A", "192.168.1.50", "Deutsch", true, false, true, false}},
        {{"", "", "English", false, true, false, true}},
        {{"Würzburg \"Nord\" ", "  ", "Français", true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.name);
        AppValues app;
        app.Name_Project = c.values.name;
        app.Update_IP_Address = c.values.ip;
        app.Language = c.values.language;
        app.Enable_Internet = c.values.internet;
        app.Enable_Update = c.values.update;
        app.Enable_Jump_Field_Tables = c.values.jump;
        app.Double_Click_Auto_Size = c.values.auto_size;
        Save_Setting(app, file);
        EXPECT_EQ(ShellTestFolder::read(file), settings_document(app));
        // Read into non-default values, so each matching field proves it was read back from the
        // file.
        AppValues back = dirty_app();
        read_settings(back, file);
        expect_values(back, c.values);
    }
    // After three saves only the settings file is in the folder, so nothing else is left behind by
    // Save_Setting.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

// The parent folder is missing: Save_Setting throws Error and does not create it.
TEST(SettingsFile, WriteFailureIsReported) {
    ShellTestFolder dir;
    EXPECT_THROW(Save_Setting(AppValues{}, dir.path() / "missing" / "Tessera.xml"), Error);
}

// A truncated document gives all defaults even though its projectname element was complete, so a
// parse failure discards everything. The root's name is not checked; flags count only as the exact
// text "1" inside lastinternet; names are case-sensitive; values are read only inside their own
// group. An empty element gives an empty string, but one holding child elements keeps the default.
// Text is not trimmed, entities and CDATA are decoded, a byte-order mark is skipped, and a byte
// that is not valid UTF-8 becomes U+FFFD (EF BF BD).
TEST(SettingsFile, ReadingGivesEachValueItsOwnDefault) {
    const std::string internet_all =
        "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
        "<enable_jump_field_tables>1</enable_jump_field_tables>"
        "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>";
    const struct {
        const char* name;
        std::optional<std::string> content; // none: no file
        Values want;
    } cases[] = {
        {"no file", std::nullopt, Defaults},
        {"empty file", "", Defaults},
        {"not XML", "this is not XML", Defaults},
        {"truncated XML", "<Conf_Settings><lastproj><projectname>A</projectname>", Defaults},
        {"root only", "<Conf_Settings/>", Defaults},
        {"full file",
         ("<Conf_Settings><lastproj><projectname>Plant A</projectname></lastproj><lastipadd><ipaddress>10.1.2.3"
          "</ipaddress></lastipadd><lastlang><language>Deutsch</language></lastlang>" +
          internet_all + "</Conf_Settings>"),
         {"Plant A", "10.1.2.3", "Deutsch", true, true, true, true}},
        {"root of another name",
         "<Whatever><lastproj><projectname>P</projectname></lastproj></Whatever>",
         {"P", "192.168.2.205", "English", false, false, false, false}},
        {"declaration and comment before the root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by an editor -->\n<Conf_Settings>\n  <lastlang>\n"
         "    <language>Deutsch</language>\n  </lastlang>\n</Conf_Settings>\n",
         {"", "192.168.2.205", "Deutsch", false, false, false, false}},
        {"flags other than exactly 1",
         "<Conf_Settings><lastinternet><enable_internet>true</enable_internet><enable_update> 1</enable_update>"
         "<enable_jump_field_tables>1 </enable_jump_field_tables><Double_Click_Auto_Size>01"
         "</Double_Click_Auto_Size></lastinternet></Conf_Settings>",
         Defaults},
        {"flag names are case-sensitive",
         "<Conf_Settings><lastinternet><Enable_Internet>1</Enable_Internet><enable_update>1</enable_update>"
         "</lastinternet></Conf_Settings>",
         {"", "192.168.2.205", "English", false, true, false, false}},
        {"flags outside lastinternet", "<Conf_Settings><enable_internet>1</enable_internet></Conf_Settings>", Defaults},
        {"empty elements give empty values, not defaults",
         "<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress></ipaddress></lastipadd>"
         "<lastlang><language/></lastlang></Conf_Settings>",
         {"", "", "", false, false, false, false}},
        {"value element without its group",
         "<Conf_Settings><projectname>P</projectname><ipaddress>1.2.3.4</ipaddress></Conf_Settings>", Defaults},
        {"element holding elements instead of text",
         "<Conf_Settings><lastipadd><ipaddress><b>1.2.3.4</b></ipaddress></lastipadd>"
         "<lastlang><language>Deutsch</language></lastlang></Conf_Settings>",
         {"", "192.168.2.205", "Deutsch", false, false, false, false}},
        {"text kept untrimmed, CDATA and entities read",
         "<Conf_Settings><lastproj><projectname> A &amp; <![CDATA[<B>]]> </projectname></lastproj></Conf_Settings>",
         {" A & <B> ", "192.168.2.205", "English", false, false, false, false}},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBF<Conf_Settings><lastproj><projectname>Stra\xC3\x9F"
         "e</projectname></lastproj></Conf_Settings>",
         {"Stra\xC3\x9F"
          "e",
          "192.168.2.205", "English", false, false, false, false}},
        {"bytes that are not UTF-8 become U+FFFD",
         "<Conf_Settings><lastproj><projectname>Pla\x8Ct</projectname></lastproj><lastlang><language>Fran\xE7"
         "ais</language></lastlang></Conf_Settings>",
         {"Pla\xEF\xBF\xBDt", "192.168.2.205",
          "Fran\xEF\xBF\xBD"
          "ais",
          false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the no-file case really finds no file.
        ShellTestFolder dir;
        const auto file = dir.path() / "Tessera.xml";
        if (c.content)
            ShellTestFolder::write(file, *c.content);
        AppValues app = dirty_app();
        read_settings(app, file);
        expect_values(app, c.want);
    }
}
