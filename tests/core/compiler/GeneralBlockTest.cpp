/*
 * Tests Read_ParGen, which fills the general block, the LoRaWAN settings record and the LoRaWAN
 * infos from ParGen.xml, along with bank 1 of a compilation. Cases pin byte offsets in the block,
 * defaults, how numbers, flags, band names and hex keys are parsed, and the 16-bit value at the
 * end of bank 1. They also cover the US915 sub-band check and show that every compilation starts
 * again from defaults.
 */
#include "core/compiler/GeneralBlock.h"
#include "core/compiler/Compiler.h"

#include "core/common/Error.h"

#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessera;
using compiler_test::TempDir;

namespace {

// The block is value-initialised, so bytes that Read_ParGen does not touch read as zero.
struct ParGenResult {
    General_Block block{};
    TLoRaWAN_ParGen pg;
    TLoRaWAN_Infos infos;
};

// Each call uses its own folder and appends an SW_VERSION comment after the root element. The
// block is initialised and the settings record set to defaults before reading.
ParGenResult read_par_gen(const std::string& elements) {
    TempDir dir("pargen");
    compiler_test::write_text(dir / "ParGen.xml", "<Par_Gen>" + elements + "</Par_Gen><!--SW_VERSION = 1.000-->");
    ParGenResult r;
    Init_General_Block(r.block);
    r.pg = Default_LoRaWAN_ParGen();
    Read_ParGen(dir / "ParGen.xml", r.block, r.pg, r.infos);
    return r;
}

// Copies n bytes starting at offset, for comparing a field with a byte list.
std::vector<uint8_t> at(const General_Block& b, size_t offset, size_t n) {
    return {b.begin() + static_cast<std::ptrdiff_t>(offset), b.begin() + static_cast<std::ptrdiff_t>(offset + n)};
}

// Reads four bytes little-endian, so 88 13 00 00 gives 0x1388 = 5000.
uint32_t u32(const General_Block& b, size_t o) {
    return uint32_t{b[o]} | uint32_t{b[o + 1]} << 8 | uint32_t{b[o + 2]} << 16 | uint32_t{b[o + 3]} << 24;
}

} // namespace

TEST(GeneralBlock, ChecksumsWithoutAndWithAnEmptyParGen) {
    TempDir dir("checksum");
    ConfigurationCompiler compiler;
    // Without ParGen.xml, bank 1 is 2048 bytes and ends in 02 0E 00 00, while the eight bytes at
    // 1644 stay zero.
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));
    std::vector<uint8_t> bank1(compiler.Bank1().begin(), compiler.Bank1().end());
    ASSERT_EQ(bank1.size(), 2048u);
    EXPECT_EQ(compiler_test::hex_dump(bank1, 2044, 4), "02 0E 00 00 ");
    EXPECT_EQ(compiler_test::hex_dump(bank1, 1644, 8), "00 00 00 00 00 00 00 00 ");

    compiler_test::write_text(dir / "ParGen.xml", "<Par_Gen/>");
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));
    bank1.assign(compiler.Bank1().begin(), compiler.Bank1().end());
    EXPECT_EQ(bank1[2044] | bank1[2045] << 8, 3728);
    EXPECT_EQ(compiler_test::hex_dump(bank1, 40, 12), "C0 A8 00 0A FF FF FF 00 FF FF FF FF ");
    EXPECT_EQ(bank1[1434] | bank1[1435] << 8, 100);
    EXPECT_EQ(compiler_test::hex_dump(bank1, 1644, 8), "31 2E 30 30 30 00 00 00 ");
    EXPECT_EQ(compiler_test::hex_dump(bank1, 1340, 4), "00 00 00 00 ");
    EXPECT_EQ(compiler_test::hex_dump(bank1, 1420, 4), "00 00 00 00 ");
    EXPECT_EQ(compiler_test::hex_dump(bank1, 276, 4), "00 00 00 00 ");
}

TEST(GeneralBlock, ValuesOfParGen) {
    struct Case {
        const char* name;
        std::string elements;
        std::function<void(const ParGenResult&)> check;
    };
    const Case cases[] = {
        {"device name cut to 31 characters",
         "<Eth_Conn_Device_Name>" + std::string(40, 'N') + "</Eth_Conn_Device_Name>",
         [](const ParGenResult& r) {
             // Forty characters are cut to 31, and byte 1331 stays 0 as the terminator.
             EXPECT_EQ(at(r.block, 1300, 31), std::vector<uint8_t>(31, 'N'));
             EXPECT_EQ(at(r.block, 1331, 1), std::vector<uint8_t>{0});
         }},
        {"device name one byte per character", "<Eth_Conn_Device_Name>Pumpé</Eth_Conn_Device_Name>",
         [](const ParGenResult& r) {
             // é is stored as the single byte 0xE9, followed by a 0 byte.
             EXPECT_EQ(at(r.block, 1300, 6), (std::vector<uint8_t>{'P', 'u', 'm', 'p', 0xE9, 0}));
         }},
        {"gateway disabled",
         "<S7_Protocol_EN_GAT>0</S7_Protocol_EN_GAT><S7_Protocol_GAT1>10</S7_Protocol_GAT1>"
         "<S7_Protocol_GAT2>0</S7_Protocol_GAT2><S7_Protocol_GAT3>0</S7_Protocol_GAT3>"
         "<S7_Protocol_GAT4>1</S7_Protocol_GAT4>",
         [](const ParGenResult& r) {
             EXPECT_EQ(at(r.block, 48, 4), (std::vector<uint8_t>{255, 255, 255, 255}));
         }},
        {"gateway enabled with defaults", "<S7_Protocol_EN_GAT>1</S7_Protocol_EN_GAT>",
         [](const ParGenResult& r) {
             EXPECT_EQ(at(r.block, 48, 4), (std::vector<uint8_t>{192, 168, 0, 1}));
         }},
        {"reset time-out in milliseconds",
         "<S7_Protocol_Enable_Reset_TimeOut>1</S7_Protocol_Enable_Reset_TimeOut>"
         "<S7_Protocol_Reset_TimeOut>5</S7_Protocol_Reset_TimeOut>",
         [](const ParGenResult& r) {
             // 5 becomes 5 × 1000 = 5000 = 0x1388, stored low byte first. Enabled without a value
             // gives 100000, and a value without the enable flag gives 0.
             EXPECT_EQ(at(r.block, 276, 4), (std::vector<uint8_t>{0x88, 0x13, 0, 0}));
         }},
        {"reset time-out default", "<S7_Protocol_Enable_Reset_TimeOut>1</S7_Protocol_Enable_Reset_TimeOut>",
         [](const ParGenResult& r) { EXPECT_EQ(u32(r.block, 276), 100000u); }},
        {"reset time-out disabled", "<S7_Protocol_Reset_TimeOut>5</S7_Protocol_Reset_TimeOut>",
         [](const ParGenResult& r) { EXPECT_EQ(u32(r.block, 276), 0u); }},
        {"address part above 255 keeps its low byte", "<S7_Protocol_IP1>300</S7_Protocol_IP1>",
         [](const ParGenResult& r) {
             // 300 keeps only its low byte, 300 − 256 = 44, while the other parts keep their
             // defaults.
             EXPECT_EQ(at(r.block, 40, 4), (std::vector<uint8_t>{44, 168, 0, 10}));
         }},
        {"address and mask as written",
         "<S7_Protocol_IP1>$0A</S7_Protocol_IP1><S7_Protocol_IP2>x</S7_Protocol_IP2>"
         "<S7_Protocol_SM3>0</S7_Protocol_SM3>",
         [](const ParGenResult& r) {
             // "$0A" is read as hexadecimal 10, "x" leaves the default 168, and SM3 0 turns the
             // mask into 255.255.0.0.
             EXPECT_EQ(at(r.block, 40, 8), (std::vector<uint8_t>{10, 168, 0, 10, 255, 255, 0, 0}));
         }},
        {"DNS enabled with defaults", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>",
         [](const ParGenResult& r) {
             EXPECT_EQ(at(r.block, 1420, 4), (std::vector<uint8_t>{8, 8, 8, 8}));
             EXPECT_EQ(at(r.block, 1340, 4), (std::vector<uint8_t>{8, 8, 4, 4}));
         }},
        {"DNS disabled ignores the servers",
         "<Eth_Conn_Enable_DNS>true</Eth_Conn_Enable_DNS>"
         "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>",
         [](const ParGenResult& r) {
             EXPECT_EQ(at(r.block, 1420, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
             EXPECT_EQ(at(r.block, 1340, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
         }},
        {"DHCP set", "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>",
         [](const ParGenResult& r) {
             EXPECT_EQ(at(r.block, 1256, 2), (std::vector<uint8_t>{1, 0}));
         }},
        {"DHCP only for exactly 1", "<Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable>",
         [](const ParGenResult& r) {
             // As with DNS, "true" does not count as 1 here.
             EXPECT_EQ(at(r.block, 1256, 2), (std::vector<uint8_t>{0, 0}));
         }},
        {"S7 time-out", "<S7_Protocol_TimeOut>70000</S7_Protocol_TimeOut>",
         [](const ParGenResult& r) {
             // The field is 16 bits wide: 70000 − 65536 = 4464 = 0x1170, stored as 70 11.
             EXPECT_EQ(at(r.block, 1434, 2), (std::vector<uint8_t>{0x70, 0x11}));
         }},
        {"S7 time-out not a number", "<S7_Protocol_TimeOut>250 </S7_Protocol_TimeOut>",
         [](const ParGenResult& r) {
             // The trailing blank makes the value not a number, so the default 100 is kept.
             EXPECT_EQ(at(r.block, 1434, 2), (std::vector<uint8_t>{100, 0}));
         }},
        {"RF band is case-sensitive", "<LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band>",
         [](const ParGenResult& r) {
             // Lower-case "us915" is not recognised, and both records keep band 0.
             EXPECT_EQ(r.pg.RF_Band, 0);
             EXPECT_EQ(r.infos.RF_Band, 0);
         }},
        {"RF band AS923 and its data rate",
         "<LoRaWAN_RF_Band>AS923</LoRaWAN_RF_Band>"
         "<LoRaWAN_RX2_Datarate>SF8BW125</LoRaWAN_RX2_Datarate>",
         [](const ParGenResult& r) {
             EXPECT_EQ(r.pg.RF_Band, 3);
             EXPECT_EQ(r.infos.RF_Band, 3);
             // SF8BW125 in AS923 maps to 4, while SF9BW125 is not known for US915 and gives 0.
             EXPECT_EQ(r.infos.DataRate, 4);
         }},
        {"RX2 data rate unknown for the band",
         "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>"
         "<LoRaWAN_RX2_Datarate>SF9BW125</LoRaWAN_RX2_Datarate>",
         [](const ParGenResult& r) { EXPECT_EQ(r.infos.DataRate, 0); }},
        {"gateway settings",
         "<LoRaWAN_Mode>Gateway</LoRaWAN_Mode><LoRaWAN_Server_Address>10.0.0.5</LoRaWAN_Server_Address>"
         "<LoRaWAN_Server_Port_Up>1700</LoRaWAN_Server_Port_Up>"
         "<LoRaWAN_Server_Port_Down>1701</LoRaWAN_Server_Port_Down>"
         "<LoRaWAN_KeepAlive_Interval>30</LoRaWAN_KeepAlive_Interval>"
         "<LoRaWAN_Network_Type> public </LoRaWAN_Network_Type>"
         "<LoRaWAN_Diagostic_Position>1536</LoRaWAN_Diagostic_Position>"
         "<LoRaWAN_Frequency_Sub_Band>7</LoRaWAN_Frequency_Sub_Band>",
         [](const ParGenResult& r) {
             // The network type is trimmed and " public " gives "true". The diagnostic position
             // and sub-band are copied into the infos.
             EXPECT_TRUE(r.pg.ModeMaster);
             EXPECT_EQ(r.infos.opzioni_funzionamento, 0x1111u);
             EXPECT_EQ(r.pg.Server_Add, "10.0.0.5");
             EXPECT_EQ(r.pg.Server_Port_Up, "1700");
             EXPECT_EQ(r.pg.Server_Port_Down, "1701");
             EXPECT_EQ(r.pg.KA_Interval, "30");
             EXPECT_EQ(r.pg.NetworkType, "true");
             EXPECT_EQ(r.infos.position_diagnostic, 1536u);
             EXPECT_EQ(r.infos.Freq_SubBand, 7);
         }},
        {"gateway defaults", "",
         [](const ParGenResult& r) {
             // With no elements the record is in gateway mode with localhost, 1780, 1780, 10 and
             // "false", and the sub-band is 1.
             EXPECT_TRUE(r.pg.ModeMaster);
             EXPECT_EQ(r.pg.Server_Add, "localhost");
             EXPECT_EQ(r.pg.Server_Port_Up, "1780");
             EXPECT_EQ(r.pg.Server_Port_Down, "1780");
             EXPECT_EQ(r.pg.KA_Interval, "10");
             EXPECT_EQ(r.pg.NetworkType, "false");
             EXPECT_EQ(r.infos.DataRate, 0);
             EXPECT_EQ(r.infos.Freq_SubBand, 1);
             EXPECT_EQ(r.infos.position_diagnostic, 0u);
         }},
        {"end node by personalisation",
         "<LoRaWAN_Mode>end node</LoRaWAN_Mode><LoRaWAN_Server_Address>10.0.0.5</LoRaWAN_Server_Address>"
         "<LoRaWAN_Network_Type>Private</LoRaWAN_Network_Type><LoRaWAN_Adaptive_DataRate>1</LoRaWAN_Adaptive_DataRate>"
         "<LoRaWAN_Transmission_Type>Confirmed</LoRaWAN_Transmission_Type>"
         "<LoRaWAN_Join_EUI>0004A30B001C0530</LoRaWAN_Join_EUI>"
         "<LoRaWAN_Device_Address> 26011BDA </LoRaWAN_Device_Address>"
         "<LoRaWAN_Network_Session_Key>000102030405060708090A0B0C0D0E0F</LoRaWAN_Network_Session_Key>"
         "<LoRaWAN_Application_Session_Key>F0</LoRaWAN_Application_Session_Key>"
         "<LoRaWAN_Application_Key>FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF</LoRaWAN_Application_Key>"
         "<LoRaWAN_Class> b </LoRaWAN_Class>",
         [](const ParGenResult& r) {
             EXPECT_FALSE(r.pg.ModeMaster);
             // " end node " style mode text in any case selects end-node mode. There the server
             // address is not read and stays "localhost", and "Private" gives "false".
             EXPECT_EQ(r.infos.opzioni_funzionamento, 0x2100u);
             EXPECT_EQ(r.pg.Server_Add, "localhost");
             EXPECT_EQ(r.pg.NetworkType, "false");
             EXPECT_EQ(r.infos.Adaptive_DataRate, 1);
             // "Confirmed" gives 1 here, while "confirmed" gives 0 in the next case.
             EXPECT_EQ(r.infos.Transmission_Type, 1);
             // Hex texts are stored last byte first: 0004A30B001C0530 becomes 30 05 1C 00 0B A3 04
             // 00, and the trimmed device address 26011BDA becomes DA 1B 01 26.
             EXPECT_EQ(r.pg.JoinEUI, (std::array<uint8_t, 8>{0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00}));
             EXPECT_EQ(r.pg.Activation_method, 0);
             EXPECT_EQ(r.pg.Dev_Address, (std::array<uint8_t, 4>{0xDA, 0x1B, 0x01, 0x26}));
             EXPECT_EQ(r.pg.NwkSKey[0], 0x00);
             EXPECT_EQ(r.pg.NwkSKey[15], 0x0F);
             // A short key is right-aligned, so "F0" lands in the last byte. The given AppKey is
             // not stored in this activation and stays all zero, and class " b " gives 1.
             EXPECT_EQ(r.pg.AppSKey[15], 0xF0);
             EXPECT_EQ(r.pg.AppKey, (std::array<uint8_t, 16>{}));
             EXPECT_EQ(r.pg.LoRaWAN_Class, 1);
         }},
        {"end node over the air",
         "<LoRaWAN_Mode>END NODE</LoRaWAN_Mode><LoRaWAN_Transmission_Type>confirmed</LoRaWAN_Transmission_Type>"
         "<LoRaWAN_Activation_Method>Over-the-Air Activation [OTAA]</LoRaWAN_Activation_Method>"
         "<LoRaWAN_Device_Address>26011BDA</LoRaWAN_Device_Address>"
         "<LoRaWAN_Application_Key>0102</LoRaWAN_Application_Key><LoRaWAN_Class>C</LoRaWAN_Class>",
         [](const ParGenResult& r) {
             EXPECT_EQ(r.infos.Transmission_Type, 0);
             // With OTAA the device address is not stored and stays zero, while "0102" fills the
             // last two AppKey bytes. Class "C" gives 2.
             EXPECT_EQ(r.pg.Activation_method, 1);
             EXPECT_EQ(r.pg.Dev_Address, (std::array<uint8_t, 4>{}));
             EXPECT_EQ(r.pg.AppKey[14], 0x01);
             EXPECT_EQ(r.pg.AppKey[15], 0x02);
             EXPECT_EQ(r.pg.LoRaWAN_Class, 2);
         }},
        {"end-node mode needs the exact words", "<LoRaWAN_Mode>End-Node</LoRaWAN_Mode>",
         [](const ParGenResult& r) { EXPECT_TRUE(r.pg.ModeMaster); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads its own file into a fresh result, so cases do not affect each other.
        c.check(read_par_gen(c.elements));
    }
}

TEST(GeneralBlock, US915SubBandOutsideOneToEightStops) {
    // 257 is refused even though its low byte is 1, so the value is checked whole. The message
    // must name the file, the element and the quoted value.
    for (const char* band : {"0", "9", "257", "-1"}) {
        SCOPED_TRACE(band);
        try {
            read_par_gen(std::string("<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>") + band +
                         "</LoRaWAN_Frequency_Sub_Band>");
            ADD_FAILURE() << "expected an error";
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("ParGen.xml"), std::string::npos) << what;
            EXPECT_NE(what.find("LoRaWAN_Frequency_Sub_Band"), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("\"") + band + "\""), std::string::npos) << what;
        }
    }
    // 8 is the largest sub-band accepted with US915.
    EXPECT_EQ(read_par_gen("<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>8"
                           "</LoRaWAN_Frequency_Sub_Band>")
                  .infos.Freq_SubBand,
              8);
    // With the default band the sub-band is not range-checked, so 9 is kept.
    EXPECT_EQ(read_par_gen("<LoRaWAN_Frequency_Sub_Band>9</LoRaWAN_Frequency_Sub_Band>").infos.Freq_SubBand, 9);
}

TEST(GeneralBlock, MalformedParGenStops) {
    TempDir dir("badpargen");
    // The unclosed S7_Protocol_IP1 element makes the XML malformed, and the error names the file.
    compiler_test::write_text(dir / "ParGen.xml", "<Par_Gen><S7_Protocol_IP1>1</Par_Gen>");
    General_Block block{};
    TLoRaWAN_ParGen pg;
    TLoRaWAN_Infos infos;
    try {
        Read_ParGen(dir / "ParGen.xml", block, pg, infos);
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("ParGen.xml"), std::string::npos);
    }
}

TEST(GeneralBlock, SettingsRecordStartsFromDefaultsInEveryCompilation) {
    TempDir with("with_pargen");
    TempDir without("without_pargen");
    compiler_test::write_text(with / "ParGen.xml",
                              "<Par_Gen><LoRaWAN_Mode>END NODE</LoRaWAN_Mode><LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>"
                              "<LoRaWAN_Frequency_Sub_Band>3</LoRaWAN_Frequency_Sub_Band>"
                              "<LoRaWAN_Device_Address>26011BDA</LoRaWAN_Device_Address></Par_Gen>");
    // The first compilation of reused sets end-node mode, US915 and a device address. The second,
    // from a folder without ParGen.xml, must match a fresh compiler's defaults and bank 2 byte for
    // byte.
    ConfigurationCompiler fresh;
    fresh.Compile_Configuration(ProjectFiles::In_Folder(without.path()));
    const std::vector<uint8_t> fresh2(fresh.Bank2().begin(), fresh.Bank2().end());

    ConfigurationCompiler reused;
    reused.Compile_Configuration(ProjectFiles::In_Folder(with.path()));
    EXPECT_FALSE(reused.LoRaWAN_ParGen().ModeMaster);
    reused.Compile_Configuration(ProjectFiles::In_Folder(without.path()));
    const TLoRaWAN_ParGen& pg = reused.LoRaWAN_ParGen();
    EXPECT_TRUE(pg.ModeMaster);
    EXPECT_EQ(pg.RF_Band, 0);
    EXPECT_EQ(pg.NetworkType, "false");
    EXPECT_EQ(pg.Server_Add, "localhost");
    EXPECT_EQ(pg.Dev_Address, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(std::vector<uint8_t>(reused.Bank2().begin(), reused.Bank2().end()), fresh2);
    // Without ParGen.xml the header's settings stay 0.
    EXPECT_EQ(reused.LoRaWAN_Infos().opzioni_funzionamento, 0u);
    EXPECT_EQ(reused.LoRaWAN_Infos().Freq_SubBand, 0);
}

TEST(GeneralBlock, ValueIsTheWholeTextOfItsElement) {
    // Comments are dropped and CDATA sections joined into the element's text. So "2<!-- -->50"
    // reads as 250, "KR" plus "920" as band 2, and the name keeps the CDATA's leading blank.
    const ParGenResult r = read_par_gen("<Eth_Conn_Device_Name>Pump<!-- edited -->house<![CDATA[ 2]]></Eth_Conn_Device_Name>"
                                        "<LoRaWAN_RF_Band>KR<![CDATA[920]]></LoRaWAN_RF_Band>"
                                        "<S7_Protocol_TimeOut>2<!-- -->50</S7_Protocol_TimeOut>"
                                        "<LoRaWAN_Server_Address>lns<!-- -->.example</LoRaWAN_Server_Address>");
    EXPECT_EQ(at(r.block, 1300, 12), (std::vector<uint8_t>{'P', 'u', 'm', 'p', 'h', 'o', 'u', 's', 'e', ' ', '2', 0}));
    EXPECT_EQ(r.pg.RF_Band, 2);
    EXPECT_EQ(r.block[1434] | r.block[1435] << 8, 250);
    EXPECT_EQ(r.pg.Server_Add, "lns.example");
}
