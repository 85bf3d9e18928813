/*
 * Tests Build_Concentrator_Text, which turns LoRaWAN settings and a sub-band into the lines of a
 * packet-forwarder configuration, and Concentrator_Text_Bytes, which turns those lines into stored
 * bytes. Whole outputs are compared with a template file per band, and single lines are checked by
 * 1-based position. Further tests pin down how US915 sub-bands change the text, which sub-bands
 * are refused, how settings strings are copied in, and how the stored byte form ends.
 */
#include "core/compiler/ConcentratorText.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessera;

namespace {

// Fixed settings for every test, with only RF_Band varying, so differences between outputs come
// from the band and the sub-band.
TLoRaWAN_ParGen settings(int32_t band) {
    TLoRaWAN_ParGen pg;
    pg.ModeMaster = true;
    pg.RF_Band = band;
    pg.NetworkType = "false";
    pg.Server_Add = "10.0.0.5";
    pg.Server_Port_Up = "1700";
    pg.Server_Port_Down = "1700";
    pg.KA_Interval = "10";
    return pg;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    // Every line, the last one included, is followed by "\n", the form in which the template files
    // are compared.
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

std::string spaces(size_t n) {
    return std::string(n, ' ');
}

} // namespace

// The expected texts were written from the packet forwarder's templates, line by line.
TEST(ConcentratorText, EveryBandMatchesItsTemplate) {
    // Bands 0 to 3 each have their own template and line count. US915 is checked with sub-band 3,
    // the others with sub-band 1.
    struct Case {
        int32_t band;
        int sub_band;
        const char* file;
        size_t lines;
    } const cases[] = {
        {0, 1, "eu868.txt", 125},
        {1, 3, "us915_sub_band_3.txt", 113},
        {2, 1, "kr920.txt", 97},
        {3, 1, "as923.txt", 97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::string> lines = Build_Concentrator_Text(settings(c.band), c.sub_band);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(joined(lines),
                  read_file_bytes(std::string(TESSERA_TEST_DATA_DIR) + "/inspect/concentrator/" + c.file));
    }
}

TEST(ConcentratorText, QuotedLines) {
    struct Case {
        int32_t band;
        int sub_band;
        size_t line; // 1-based
        std::string text;
    } const cases[] = {
        {0, 1, 5, spaces(8) + "\"lorawan_public\": false,"},
        {0, 1, 88, spaces(4) + "},"},
        {0, 1, 89, spaces(4) + "\"gateway_conf\": {"},
        {0, 1, 92, spaces(8) + "\"server_address\": \"10.0.0.5\","},
        {0, 1, 117, ""},
        {0, 1, 56, spaces(16) + "{\"rf_power\": 18, \"pa_gain\": 1, \"pwr_idx\": 1},"},
        {1, 3, 30, spaces(12) + "\"freq\": 905900000,"},
        {1, 3, 58, spaces(12) + "\"freq\": 906600000,"},
        {1, 3, 64,
         spaces(8) + "\"chan_multiSF_0\": {\"enable\": true, \"radio\": 0, \"if\": -400000},  /* Freq : 903.9 MHz*/"},
        {1, 3, 72,
         spaces(8) + "\"chan_Lora_std\":  {\"enable\": true, \"radio\": 0, \"if\":  300000, \"bandwidth\": 500000, "
                     "\"spread_factor\": 8,\t\t\t\t\t\t/* Freq : 904.6 MHz*/"},
        {1, 3, 76, ""},
        {1, 3, 98, spaces(8) + "\"beacon_period\": 0, /* disable class B beacon */"},
        {2, 1, 23, spaces(17) + "{\"rf_power\": 12, \"pa_gain\": 1, \"pwr_idx\": 4},"},
        {2, 1, 53, spaces(8) + "\"chan_multiSF_4\": { \"enable\": true, \"radio\": 1, \"if\": -100000},"},
        {3, 1, 5, spaces(8) + "\"lorawan_public\": true,"},
        {3, 1, 14, spaces(10) + "\"enable\": true,"},
        {3, 1, 38, spaces(14) + "{\"rf_power\": 27, \"pa_gain\": 1, \"pwr_idx\": 20}"},
        {3, 1, 97, "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("band " + std::to_string(c.band) + " line " + std::to_string(c.line));
        const std::vector<std::string> lines = Build_Concentrator_Text(settings(c.band), c.sub_band);
        // ASSERT stops the case before indexing past the end when the text is shorter than
        // expected. The line number is 1-based, hence c.line - 1.
        ASSERT_LE(c.line, lines.size());
        EXPECT_EQ(lines[c.line - 1], c.text);
    }
}

TEST(ConcentratorText, US915SubBandsSetBothRadioFrequenciesOnly) {
    // Each sub-band moves both radio frequencies up by 1600000 Hz, and radio 1 sits 700000 Hz
    // above radio 0. For example, sub-band 2 gives 902700000 + 1600000 = 904300000 and 904300000 +
    // 700000 = 905000000.
    const char* const freqs[8][2] = {
        {"902700000", "903400000"}, {"904300000", "905000000"}, {"905900000", "906600000"}, {"907500000", "908200000"},
        {"909100000", "909800000"}, {"910700000", "911400000"}, {"912300000", "913000000"}, {"913900000", "914600000"},
    };
    const std::vector<std::string> first = Build_Concentrator_Text(settings(1), 1);
    for (int sub = 1; sub <= 8; ++sub) {
        SCOPED_TRACE(sub);
        const std::vector<std::string> lines = Build_Concentrator_Text(settings(1), sub);
        ASSERT_EQ(lines.size(), 113u);
        EXPECT_EQ(lines[29], spaces(12) + "\"freq\": " + freqs[sub - 1][0] + ",");
        EXPECT_EQ(lines[57], spaces(12) + "\"freq\": " + freqs[sub - 1][1] + ",");
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i != 29 && i != 57) {
                EXPECT_EQ(lines[i], first[i]) << "line " << i + 1;
            }
        }
    }
}

TEST(ConcentratorText, US915WithoutAValidSubBandIsRefused) {
    // Both 9 and 255 are tried, so any value outside 1 to 8 is refused. The message must quote the
    // number followed by a space and name the ParGen element.
    for (int sub : {0, 9, -1, 255}) {
        SCOPED_TRACE(sub);
        try {
            Build_Concentrator_Text(settings(1), sub);
            FAIL() << "expected an error";
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("sub-band " + std::to_string(sub) + " "), std::string::npos) << what;
            EXPECT_NE(what.find("LoRaWAN_Frequency_Sub_Band"), std::string::npos) << what;
        }
    }
    // Other bands do not use the sub-band at all.
    EXPECT_EQ(Build_Concentrator_Text(settings(0), 0).size(), 125u);
    EXPECT_EQ(Build_Concentrator_Text(settings(2), 9).size(), 97u);
}

TEST(ConcentratorText, SettingsTextsAreInsertedAsTheyAre) {
    TLoRaWAN_ParGen pg = settings(0);
    pg.NetworkType = "";
    pg.Server_Add = " lns.example \"x\"";
    pg.Server_Port_Up = "17 00";
    pg.Server_Port_Down = "";
    pg.KA_Interval = "abc";
    const std::vector<std::string> lines = Build_Concentrator_Text(pg, 1);
    EXPECT_EQ(lines[4], spaces(8) + "\"lorawan_public\": ,");
    EXPECT_EQ(lines[91], spaces(8) + "\"server_address\": \" lns.example \"x\"\",");
    EXPECT_EQ(lines[92], spaces(8) + "\"serv_port_up\": 17 00,");
    EXPECT_EQ(lines[93], spaces(8) + "\"serv_port_down\": ,");
    EXPECT_EQ(lines[95], spaces(8) + "\"keepalive_interval\": abc,");
}

TEST(ConcentratorText, UnknownBandGivesNoLines) {
    for (int32_t band : {-1, 4, 100}) {
        SCOPED_TRACE(band);
        // An empty line list is still stored as a newline followed by the terminating NUL.
        const std::vector<std::string> lines = Build_Concentrator_Text(settings(band), 1);
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(Concentrator_Text_Bytes(lines), std::string("\n\0", 2));
    }
}

TEST(ConcentratorText, StoredBytesEndWithBraceLfNulAndHoldNoCr) {
    for (int32_t band = 0; band <= 3; ++band) {
        SCOPED_TRACE(band);
        TLoRaWAN_ParGen pg = settings(band);
        // "ô" is one character, stored as the single byte 0xF4; a carriage return (from "&#13;" in a
        // hand-edited ParGen.xml) is not stored at all.
        pg.Server_Add = "h\xC3\xB4st\r";
        const std::vector<std::string> lines = Build_Concentrator_Text(pg, 2);
        const std::string bytes = Concentrator_Text_Bytes(lines);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("}\n\0", 3));
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 1);
        // One newline per line means the last line also ends in a newline, right before the NUL.
        EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')), lines.size());
        EXPECT_NE(bytes.find("\"server_address\": \"h\xF4st\",\n"), std::string::npos);
        // The final NUL makes up for one of the two bytes that the stored text no longer has.
        EXPECT_EQ(bytes.size(), joined(lines).size() - 1);
    }
}
