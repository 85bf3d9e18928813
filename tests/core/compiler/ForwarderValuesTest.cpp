/*
 * Tests how compiling ParGen.xml checks and normalises the forwarder settings: server address, up
 * and down ports, and keep-alive interval. It also checks that the resulting concentrator text
 * parses as strict JSON once comments are removed. Each test reuses one compiler and one folder,
 * rewriting ParGen.xml before every compilation. A refused value stops the compilation with an
 * error naming the file, the element and the value.
 */
#include "core/compiler/Compiler.h"

#include "core/common/Error.h"
#include "core/compiler/ConcentratorText.h"
#include "tests/support/StrictJson.h"

#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessera;
using compiler_test::TempDir;

namespace {

// The concentrator text as the converter's forwarder reads it: the bytes up to the NUL, comments removed.
std::string forwarder_view(const ConfigurationCompiler& compiler) {
    // Bytes from the first NUL on are dropped before comments are stripped.
    const std::string bytes = Concentrator_Text_Bytes(compiler.Concentrator_Text());
    return test::strip_json_comments(bytes.substr(0, bytes.find('\0')));
}

void compile_par_gen(ConfigurationCompiler& compiler, const TempDir& dir, const std::string& elements) {
    compiler_test::write_text(dir / "ParGen.xml", "<Par_Gen>" + elements + "</Par_Gen>");
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));
}

std::string element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

} // namespace

TEST(StrictJsonChecker, RefusesWhatTheForwarderCannotParse) {
    EXPECT_EQ(test::StrictJson::error(test::strip_json_comments("{ /* a */ \"a\": [1, -2.5e3, \"x/*y*/\"] } // z")),
              "");
    for (const char* bad : {"{\"a\": 01700}", "{\"a\": 0x6A4}", "{\"a\": 1 0}", "{\"a\": }", "{\"a\": \"\"\"}",
                            "{\"a\": \"\\q\"}", "{\"a\": 1,}", "{\"a\": 1} x"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(test::StrictJson::error(bad), "");
    }
}

TEST(ForwarderValues, AcceptedValuesAreWrittenAsNumbersAndATrimmedAddress) {
    struct Case {
        std::string elements;
        const char* address;
        const char* up;
        const char* down;
        const char* keep_alive;
    };
    // Without elements the defaults are used. Blanks, tabs and newlines around a value are trimmed
    // and leading zeros dropped, so " 01700 " becomes "1700". 2147483647 and 65535 are accepted as
    // they are, and ":" and "~" are allowed in an address.
    const Case cases[] = {
        {"", "localhost", "1780", "1780", "10"},
        {element("LoRaWAN_Server_Address", " \t10.0.0.5 ") + element("LoRaWAN_Server_Port_Up", " 01700 ") +
             element("LoRaWAN_Server_Port_Down", "\n1\n") + element("LoRaWAN_KeepAlive_Interval", "0002147483647"),
         "10.0.0.5", "1700", "1", "2147483647"},
        {element("LoRaWAN_Server_Address", "eu1.lns-example.org:x~") + element("LoRaWAN_Server_Port_Up", "65535") +
             element("LoRaWAN_Server_Port_Down", "00000000000065535") + element("LoRaWAN_KeepAlive_Interval", "1"),
         "eu1.lns-example.org:x~", "65535", "65535", "1"},
    };
    TempDir dir("forwarder_ok");
    ConfigurationCompiler compiler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        compile_par_gen(compiler, dir, c.elements);
        const TLoRaWAN_ParGen& pg = compiler.LoRaWAN_ParGen();
        EXPECT_EQ(pg.Server_Add, c.address);
        EXPECT_EQ(pg.Server_Port_Up, c.up);
        EXPECT_EQ(pg.Server_Port_Down, c.down);
        EXPECT_EQ(pg.KA_Interval, c.keep_alive);
        EXPECT_EQ(test::StrictJson::error(forwarder_view(compiler)), "");
    }
}

TEST(ForwarderValues, EveryBandAndNetworkGivesATextTheForwarderParses) {
    TempDir dir("forwarder_bands");
    ConfigurationCompiler compiler;
    for (const char* band : {"EU868", "US915", "KR920", "AS923"}) {
        for (const char* network : {"Public", "Private"}) {
            // Four bands, two network types and eight sub-bands give 64 compilations, and each
            // text must parse.
            for (int sub_band = 1; sub_band <= 8; ++sub_band) {
                SCOPED_TRACE(std::string(band) + " " + network + " " + std::to_string(sub_band));
                compile_par_gen(compiler, dir,
                                element("LoRaWAN_RF_Band", band) + element("LoRaWAN_Network_Type", network) +
                                    element("LoRaWAN_Frequency_Sub_Band", std::to_string(sub_band)) +
                                    element("LoRaWAN_Server_Address", "192.168.1.20"));
                EXPECT_EQ(test::StrictJson::error(forwarder_view(compiler)), "");
            }
        }
    }
}

TEST(ForwarderValues, RefusedValuesStopTheCompilationNamingElementAndValue) {
    struct Case {
        const char* element;
        std::string value;
    };
    // Ports must be plain decimal from 1 to 65535, with no sign, fraction, inner blank or
    // hexadecimal, and the keep-alive may not exceed 2147483647. Full-width digits do not count as
    // digits. The address must be non-blank ASCII without quotes, backslashes or inner spaces.
    const Case cases[] = {
        {"LoRaWAN_Server_Port_Up", ""},
        {"LoRaWAN_Server_Port_Up", "0x6A4"},
        {"LoRaWAN_Server_Port_Up", " 1 0"},
        {"LoRaWAN_Server_Port_Up", "0"},
        {"LoRaWAN_Server_Port_Down", "65536"},
        {"LoRaWAN_Server_Port_Down", "-5"},
        {"LoRaWAN_Server_Port_Down", "+5"},
        {"LoRaWAN_Server_Port_Down", "1780.0"},
        {"LoRaWAN_KeepAlive_Interval", "2147483648"},
        {"LoRaWAN_KeepAlive_Interval", "99999999999999999999"},
        {"LoRaWAN_KeepAlive_Interval", "１０"},
        {"LoRaWAN_Server_Address", ""},
        {"LoRaWAN_Server_Address", "  "},
        {"LoRaWAN_Server_Address", "lns\"x"},
        {"LoRaWAN_Server_Address", "lns\\x"},
        {"LoRaWAN_Server_Address", "lns x"},
        {"LoRaWAN_Server_Address", "lnsé.example"},
    };
    TempDir dir("forwarder_refused");
    ConfigurationCompiler compiler;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " [" + c.value + "]");
        try {
            compile_par_gen(compiler, dir, element(c.element, c.value));
            ADD_FAILURE() << "compiled";
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find((dir / "ParGen.xml").string()), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("element ") + c.element + ":"), std::string::npos) << what;
            // The value is quoted as written, untrimmed, for example " 1 0".
            EXPECT_NE(what.find("\"" + c.value + "\""), std::string::npos) << what;
        }
        // After a refused compilation the compiler also refuses to write bank files.
        EXPECT_THROW(compiler.Write_Bank_Files(dir.path()), Error);
    }
}

TEST(ForwarderValues, EndNodeModeReadsNoneOfThem) {
    TempDir dir("forwarder_end_node");
    ConfigurationCompiler compiler;
    // In End Node mode these elements are not read, so values that would be refused leave the
    // defaults in place, with port up staying "1780".
    compile_par_gen(compiler, dir,
                    element("LoRaWAN_Mode", "End Node") + element("LoRaWAN_Server_Port_Up", "0x6A4") +
                        element("LoRaWAN_Server_Address", "a\"b"));
    EXPECT_EQ(compiler.LoRaWAN_ParGen().Server_Port_Up, "1780");
    EXPECT_EQ(test::StrictJson::error(forwarder_view(compiler)), "");
}
