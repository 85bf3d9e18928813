/*
 * Builds the packet forwarder's configuration as indented text lines for one of four radio bands,
 * and turns those lines into the bytes of a text stored in the image. Build_Concentrator_Text
 * picks the band's row of Bands by RF_Band, with US915 taking its radio frequencies from the
 * sub-band table. It then assembles the text through a LineWriter from fixed blocks and from the
 * settings' values. Concentrator_Text_Size and Store_Concentrator_Text must agree byte for byte,
 * because callers size the destination by the first before the second writes through a raw
 * pointer. Concentrator_Text_Bytes pairs the two.
 */
#include "core/compiler/ConcentratorText.h"

#include "core/common/Error.h"
#include "core/compiler/ImageBytes.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace tessera {
namespace {

// The values of RF_Band that this file accepts; they double as indexes into Bands, so the order of
// Bands must follow these numbers.
constexpr int32_t Band_EU868 = 0;
constexpr int32_t Band_US915 = 1;
constexpr int32_t Band_KR920 = 2;
constexpr int32_t Band_AS923 = 3;

// The most lines any band has (EU868), so one reservation covers every template.
constexpr size_t Max_Lines = 125;

// One row of a transmit gain table: the pa_gain and pwr_idx written for one rf_power.
struct GainStep {
    int pa_gain;
    int pwr_idx;
};

// rf_power 12 to 27.
constexpr std::array<GainStep, 16> Gain_Table_A{{{0, 15},
                                                 {0, 16},
                                                 {0, 17},
                                                 {0, 19},
                                                 {0, 20},
                                                 {0, 22},
                                                 {1, 1},
                                                 {1, 2},
                                                 {1, 3},
                                                 {1, 4},
                                                 {1, 5},
                                                 {1, 6},
                                                 {1, 7},
                                                 {1, 9},
                                                 {1, 11},
                                                 {1, 14}}};
// Same indexing as Gain_Table_A: entry i is written for rf_power 12 + i, so both tables cover 12
// to 27 dBm.
constexpr std::array<GainStep, 16> Gain_Table_B{{{1, 4},
                                                 {1, 5},
                                                 {1, 6},
                                                 {1, 7},
                                                 {1, 8},
                                                 {1, 9},
                                                 {1, 10},
                                                 {1, 11},
                                                 {1, 12},
                                                 {1, 13},
                                                 {1, 14},
                                                 {1, 15},
                                                 {1, 16},
                                                 {1, 17},
                                                 {1, 19},
                                                 {1, 20}}};

// The parts of the text that differ by band; one row per band in Bands, indexed by the band
// number.
struct BandValues {
    std::string_view radio0_freq; // empty: taken from the US915 sub-band
    std::string_view radio1_freq;
    std::string_view tx_freq_min;
    std::string_view tx_freq_max;
    const std::array<GainStep, 16>* gain_table;
    size_t member_indent;
    size_t gain_indent;
    std::string_view gateway_id;
    std::string_view beacon_period;
    std::string_view beacon_freq;
};

// Rows in the order EU868, US915, KR920, AS923, matching Band_EU868 to Band_AS923; the US915 row
// has empty radio frequencies because Build_Concentrator_Text replaces them from US915_Sub_Bands.
constexpr std::array<BandValues, 4> Bands{{
    {"867500000", "868500000", "863000000", "870000000", &Gain_Table_A, 12, 16, "DCA632FFFFB3DC2B",
     "\"beacon_period\": 0,", "869525000"},
    {"", "", "923000000", "928000000", &Gain_Table_A, 12, 16, "AA555A0000000000",
     "\"beacon_period\": 0, /* disable class B beacon */", "869525000"},
    {"922400000", "923000000", "920900000", "923300000", &Gain_Table_B, 12, 17, "AA555A0000000000",
     "\"beacon_period\": 0,", "923100000"},
    {"923500000", "924300000", "915000000", "928000000", &Gain_Table_B, 10, 14, "AA555A0000000000",
     "\"beacon_period\": 0,", "923400000"},
}};

// Radio 0 and radio 1 centre frequencies of the US915 sub-bands 1 to 8.
constexpr std::array<std::array<std::string_view, 2>, 8> US915_Sub_Bands{{
    {"902700000", "903400000"},
    {"904300000", "905000000"},
    {"905900000", "906600000"},
    {"907500000", "908200000"},
    {"909100000", "909800000"},
    {"910700000", "911400000"},
    {"912300000", "913000000"},
    {"913900000", "914600000"},
}};

// Shared by radio_0 and radio_1, written at each radio's member indentation.
constexpr std::string_view Rssi_Tcomp =
    "\"rssi_tcomp\": {\"coeff_a\": 0, \"coeff_b\": 0, \"coeff_c\": 20.41, \"coeff_d\": 2162.56, \"coeff_e\": 0},";

// Continuation of the chan_Lora_std line in the EU868 and US915 channel blocks, written at indent
// 27 so it lines up under the opening brace.
constexpr std::string_view Implicit_Line = "\"implicit_hdr\": false, \"implicit_payload_length\": 17, "
                                           "\"implicit_crc_en\": false, \"implicit_coderate\": 1},";

// A fixed line of a template: spaces to put before it and its text.
struct IndentedLine {
    size_t indent;
    std::string_view text;
};

// The sx1261 block, only for EU868 and US915; the one empty text marks where add_sx1261_block
// writes the band's start frequency.
constexpr IndentedLine SX1261_Scan[] = {
    {8, "\"sx1261_conf\": {"},
    {12, "\"spi_path\": \"/dev/spidev0.1\","},
    {12, "\"rssi_offset\": 0, /* dB */"},
    {12, "\"spectral_scan\": {"},
    {16, "\"enable\": false,"},
    {16, ""}, // the start frequency, which differs by band
    {16, "\"nb_chan\": 8,"},
    {16, "\"nb_scan\": 2000,"},
    {16, "\"pace_s\": 10"},
    {12, "},"},
};

// The listen-before-talk channels that close the sx1261 block for EU868.
constexpr IndentedLine SX1261_LBT_EU868[] = {
    {12, "\"lbt\": {"},
    {16, "\"enable\": false,"},
    {16, "\"rssi_target\": -70, /* dBm */"},
    {16, "\"channels\":[ /* 16 channels maximum */"},
    {20, R"({ "freq_hz": 867100000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 867300000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 867500000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 867700000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 867900000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 868100000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 868300000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 868500000, "bandwidth": 125000, "scan_time_us": 128,  "transmit_time_ms": 400 },)"},
    {20, R"({ "freq_hz": 869525000, "bandwidth": 125000, "scan_time_us": 5000, "transmit_time_ms": 4000 },)"},
    {20, R"({ "freq_hz": 868300000, "bandwidth": 250000, "scan_time_us": 128,  "transmit_time_ms": 400 })"},
    {16, "]"},
    {12, "}"},
    {8, "},"},
};

// The shorter listen-before-talk part used instead of the EU868 one for US915.
constexpr IndentedLine SX1261_LBT_US915[] = {
    {12, "\"lbt\": {"},
    {16, "\"enable\": false /* LBT for 500 Khz channels is not supported */"},
    {12, "}"},
    {8, "},"},
};

// Channel blocks, one per band, written after radio_1 by the switch in Build_Concentrator_Text;
// the last line of each has no trailing comma because it closes SX130x_conf.
constexpr IndentedLine Channels_EU868[] = {
    {8, R"("chan_multiSF_All": {"spreading_factor_enable": [ 5, 6, 7, 8, 9, 10, 11, 12 ]},)"},
    {8, R"("chan_multiSF_0": {"enable": true, "radio": 1, "if": -400000},)"},
    {8, R"("chan_multiSF_1": {"enable": true, "radio": 1, "if": -200000},)"},
    {8, R"("chan_multiSF_2": {"enable": true, "radio": 1, "if":  0},)"},
    {8, R"("chan_multiSF_3": {"enable": true, "radio": 0, "if": -400000},)"},
    {8, R"("chan_multiSF_4": {"enable": true, "radio": 0, "if": -200000},)"},
    {8, R"("chan_multiSF_5": {"enable": true, "radio": 0, "if":  0},)"},
    {8, R"("chan_multiSF_6": {"enable": true, "radio": 0, "if":  200000},)"},
    {8, R"("chan_multiSF_7": {"enable": true, "radio": 0, "if":  400000},)"},
    {8, R"("chan_Lora_std":  {"enable": true, "radio": 1, "if": -200000, "bandwidth": 250000, "spread_factor": 7,)"},
    {27, Implicit_Line},
    {8, R"("chan_FSK":       {"enable": true, "radio": 1, "if":  300000, "bandwidth": 125000, "datarate": 50000})"},
};

constexpr IndentedLine Channels_US915[] = {
    {8, R"("chan_multiSF_All": {"spreading_factor_enable": [ 5, 6, 7, 8, 9, 10, 11, 12 ]},)"},
    {8, R"("chan_multiSF_0": {"enable": true, "radio": 0, "if": -400000},  /* Freq : 903.9 MHz*/)"},
    {8, R"("chan_multiSF_1": {"enable": true, "radio": 0, "if": -200000},  /* Freq : 904.1 MHz*/)"},
    {8, R"("chan_multiSF_2": {"enable": true, "radio": 0, "if":  0},       /* Freq : 904.3 MHz*/)"},
    {8, R"("chan_multiSF_3": {"enable": true, "radio": 0, "if":  200000},  /* Freq : 904.5 MHz*/)"},
    {8, R"("chan_multiSF_4": {"enable": true, "radio": 1, "if": -300000},  /* Freq : 904.7 MHz*/)"},
    {8, R"("chan_multiSF_5": {"enable": true, "radio": 1, "if": -100000},  /* Freq : 904.9 MHz*/)"},
    {8, R"("chan_multiSF_6": {"enable": true, "radio": 1, "if":  100000},  /* Freq : 905.1 MHz*/)"},
    {8, R"("chan_multiSF_7": {"enable": true, "radio": 1, "if":  300000},  /* Freq : 905.3 MHz*/)"},
    {8, "\"chan_Lora_std\":  {\"enable\": true, \"radio\": 0, \"if\":  300000, \"bandwidth\": 500000, "
        "\"spread_factor\": 8,\t\t\t\t\t\t/* Freq : 904.6 MHz*/"},
    {27, Implicit_Line},
    {8, "\"chan_FSK\":       {\"enable\": false, \"radio\": 1, \"if\":  300000, \"bandwidth\": 125000, "
        "\"datarate\": 50000}\t\t\t\t\t\t/* Freq : 868.8 MHz*/"},
};

constexpr IndentedLine Channels_KR920[] = {
    {8, R"("chan_multiSF_0": {"enable": true, "radio": 0, "if": -300000},)"},
    {8, R"("chan_multiSF_1": {"enable": true, "radio": 0, "if": -100000},)"},
    {8, R"("chan_multiSF_2": {"enable": true, "radio": 0, "if": 100000},)"},
    {8, R"("chan_multiSF_3": {"enable": true, "radio": 0, "if": 300000},)"},
    {8, R"("chan_multiSF_4": { "enable": true, "radio": 1, "if": -100000},)"},
    {8, R"("chan_multiSF_5": {"enable": true, "radio": 1, "if": 100000},)"},
    {8, R"("chan_multiSF_6": {"enable": true, "radio": 1, "if": 300000},)"},
    {8, R"("chan_multiSF_7": {"enable": false},)"},
    {8, R"("chan_Lora_std": { "enable": false},)"},
    {8, R"("chan_FSK": {"enable": false, "radio": 0, "if": -600000, "bandwidth": 250000, "datarate": 100000})"},
};

constexpr IndentedLine Channels_AS923[] = {
    {8, R"("chan_multiSF_0": {"enable": true, "radio": 0, "if": -300000},)"},
    {8, R"("chan_multiSF_1": {"enable": true, "radio": 0, "if": -100000},)"},
    {8, R"("chan_multiSF_2": {"enable": true, "radio": 0, "if":  100000},)"},
    {8, R"("chan_multiSF_3": {"enable": true, "radio": 0, "if":  300000},)"},
    {8, R"("chan_multiSF_4": {"enable": true, "radio": 1, "if": -300000},)"},
    {8, R"("chan_multiSF_5": {"enable": true, "radio": 1, "if": -100000},)"},
    {8, R"("chan_multiSF_6": {"enable": true, "radio": 1, "if":  100000},)"},
    {8, R"("chan_multiSF_7": {"enable": true, "radio": 1, "if":  300000},)"},
    {8, R"("chan_Lora_std": { "enable": false},)"},
    {8, R"("chan_FSK": {"enable": false, "radio": 0, "if": -600000, "bandwidth": 250000, "datarate": 100000})"},
};

// The closing block of every text; its last line closes the outermost brace opened by the first
// line.
constexpr IndentedLine Debug_Block[] = {
    {4, "\"debug_conf\": {"},
    {8, "\"ref_payload\":["},
    {12, "{\"id\": \"0xCAFE1234\"},"},
    {12, "{\"id\": \"0xCAFE2345\"}"},
    {8, "],"},
    {8, "\"log_file\": \"loragw_hal.log\""},
    {4, "}"},
    {0, "}"},
};

// Twelve characters hold any int, including the sign of the most negative one (eleven characters).
void append_number(std::string& out, int value) {
    char buf[12];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

// Appends lines to a vector it only refers to, so the vector must outlive the writer.
class LineWriter {
public:
    explicit LineWriter(std::vector<std::string>& lines) : lines_(lines) {}

    // A line made of its indentation and up to three pieces, built in one allocation.
    void add(size_t indent, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        // The new line is filled through the returned reference before any other line is added, so
        // a reallocation of the vector cannot invalidate it.
        std::string& line = lines_.emplace_back();
        line.reserve(indent + a.size() + b.size() + c.size());
        line.append(indent, ' ');
        line.append(a);
        line.append(b);
        line.append(c);
    }
    // Writes every line of a fixed block unchanged, in order.
    template <size_t N> void add_all(const IndentedLine (&block)[N]) {
        for (const IndentedLine& l : block)
            add(l.indent, l.text);
    }
    // Builds a line of the form {"rf_power": 12, "pa_gain": 0, "pwr_idx": 15}, with a comma after
    // the brace unless `last`; 48 bytes of reserve cover the fixed parts and typical numbers.
    void add_gain_line(size_t indent, int rf_power, GainStep step, bool last) {
        std::string& line = lines_.emplace_back();
        line.reserve(indent + 48);
        line.append(indent, ' ');
        line.append("{\"rf_power\": ");
        append_number(line, rf_power);
        line.append(", \"pa_gain\": ");
        append_number(line, step.pa_gain);
        line.append(", \"pwr_idx\": ");
        append_number(line, step.pwr_idx);
        line.append(last ? "}" : "},");
    }

private:
    std::vector<std::string>& lines_;
};

// Writes the sx1261 block for a band; only EU868 and US915 call it, so the else branches here mean
// EU868.
void add_sx1261_block(LineWriter& w, int32_t band) {
    for (const IndentedLine& l : SX1261_Scan) {
        if (l.text.empty())
            w.add(l.indent, band == Band_US915 ? "\"freq_start\": 903900000," : "\"freq_start\": 867100000,");
        else
            w.add(l.indent, l.text);
    }
    // The scan part is shared; the listen-before-talk part that follows differs by band.
    if (band == Band_US915)
        w.add_all(SX1261_LBT_US915);
    else
        w.add_all(SX1261_LBT_EU868);
}

// Writes radio_0, the transmitting radio, with the band's frequency limits and gain table.
void add_radio_0(LineWriter& w, const BandValues& b, std::string_view freq) {
    const size_t m = b.member_indent;
    w.add(8, "\"radio_0\": {");
    w.add(m, "\"enable\": true,");
    w.add(m, "\"type\": \"SX1250\",");
    // An empty frequency leaves the freq line out; for US915 Build_Concentrator_Text fills it from
    // the sub-band first, so it is present for every band.
    if (!freq.empty())
        w.add(m, "\"freq\": ", freq, ",");
    w.add(m, "\"rssi_offset\": -215.4,");
    w.add(m, Rssi_Tcomp);
    w.add(m, "\"tx_enable\": true,");
    w.add(m, "\"tx_freq_min\": ", b.tx_freq_min, ",");
    w.add(m, "\"tx_freq_max\": ", b.tx_freq_max, ",");
    w.add(m, "\"tx_gain_lut\":[");
    const auto& table = *b.gain_table;
    // The final row gets no trailing comma so the list ends cleanly; e.g. i = 15 gives rf_power 27
    // and, for table A, pa_gain 1 and pwr_idx 14.
    for (size_t i = 0; i < table.size(); ++i)
        w.add_gain_line(b.gain_indent, static_cast<int>(12 + i), table[i], i + 1 == table.size());
    w.add(m, "]");
    w.add(8, "},");
}

// Writes radio_1, a receive-only radio, always at indent 12 whatever the band.
void add_radio_1(LineWriter& w, std::string_view freq) {
    w.add(8, "\"radio_1\": {");
    w.add(12, "\"enable\": true,");
    w.add(12, "\"type\": \"SX1250\",");
    if (!freq.empty())
        w.add(12, "\"freq\": ", freq, ",");
    w.add(12, "\"rssi_offset\": -215.4,");
    w.add(12, Rssi_Tcomp);
    w.add(12, "\"tx_enable\": false");
    w.add(8, "},");
}

// Writes the gateway block, taking the server address, both ports and the keep-alive interval from
// the settings as they are, and beacon values from the band.
void add_gateway_block(LineWriter& w, const BandValues& b, const TLoRaWAN_ParGen& pg) {
    w.add(4, "\"gateway_conf\": {");
    w.add(8, "\"gateway_ID\": \"", b.gateway_id, "\",");
    w.add(8, "/* change with default server address/ports */");
    w.add(8, "\"server_address\": \"", pg.Server_Add, "\",");
    w.add(8, "\"serv_port_up\": ", pg.Server_Port_Up, ",");
    w.add(8, "\"serv_port_down\": ", pg.Server_Port_Down, ",");
    w.add(8, "/* adjust the following parameters for your network */");
    w.add(8, "\"keepalive_interval\": ", pg.KA_Interval, ",");
    w.add(8, "\"stat_interval\": 30,");
    w.add(8, "\"push_timeout_ms\": 100,");
    w.add(8, "/* forward only valid packets */");
    w.add(8, "\"forward_crc_valid\": true,");
    w.add(8, "\"forward_crc_error\": false,");
    w.add(8, "\"forward_crc_disabled\": false,");
    w.add(8, "/* GPS configuration */");
    w.add(8, "\"gps_tty_path\": \"/dev/ttyS0\",");
    w.add(8, "/* GPS reference coordinates */");
    w.add(8, "\"ref_latitude\": 0.0,");
    w.add(8, "\"ref_longitude\": 0.0,");
    w.add(8, "\"ref_altitude\": 0,");
    w.add(8, "/* Beaconing parameters */");
    w.add(8, b.beacon_period);
    w.add(8, "\"beacon_freq_hz\": ", b.beacon_freq, ",");
    w.add(8, "\"beacon_datarate\": 9,");
    w.add(8, "\"beacon_bw_hz\": 125000,");
    w.add(8, "\"beacon_power\": 14,");
    w.add(8, "\"beacon_infodesc\": 0");
    w.add(4, "},");
}

} // namespace

// Returns the lines for the band in pg.RF_Band; throws tessera::Error only for US915 with a
// sub-band outside 1 to 8.
std::vector<std::string> Build_Concentrator_Text(const TLoRaWAN_ParGen& pg, int freq_sub_band) {
    std::vector<std::string> lines;
    const int32_t band = pg.RF_Band;
    // An unknown band yields no lines; Concentrator_Text_Size and Store_Concentrator_Text then
    // store just a blank line and its NUL.
    if (band < Band_EU868 || band > Band_AS923)
        return lines;
    const BandValues& b = Bands[static_cast<size_t>(band)];
    std::string_view freq0 = b.radio0_freq;
    std::string_view freq1 = b.radio1_freq;
    if (band == Band_US915) {
        // Without a centre frequency the packet forwarder refuses the radios, so the converter would
        // accept the image and then never start its LoRa side.
        if (freq_sub_band < 1 || freq_sub_band > 8)
            throw Error("ParGen.xml, element LoRaWAN_Frequency_Sub_Band: the US915 frequency sub-band " +
                        std::to_string(freq_sub_band) + " is not between 1 and 8");
        // Sub-band 3, for example, reads row 2 and gives radio 0 at 905900000 and radio 1 at
        // 906600000.
        freq0 = US915_Sub_Bands[static_cast<size_t>(freq_sub_band - 1)][0];
        freq1 = US915_Sub_Bands[static_cast<size_t>(freq_sub_band - 1)][1];
    }

    // One reservation before any line is written avoids reallocations while the writer appends.
    lines.reserve(Max_Lines);
    LineWriter w(lines);

    w.add(0, "{");
    w.add(4, "\"SX130x_conf\": {");
    w.add(8, "\"com_type\": \"SPI\",");
    w.add(8, "\"com_path\": \"/dev/spidev0.0\",");
    // AS923 always declares a public network; the other bands write NetworkType from the settings
    // as it is.
    if (band == Band_AS923)
        w.add(8, "\"lorawan_public\": true,");
    else
        w.add(8, "\"lorawan_public\": ", pg.NetworkType, ",");
    w.add(8, "\"clksrc\": 0,");
    w.add(8, "\"antenna_gain\": 0, /* antenna gain, in dBi */");
    w.add(8, "\"full_duplex\": false,");
    w.add(8, "\"fine_timestamp\": {");
    w.add(12, "\"enable\": false,");
    w.add(12, "\"mode\": \"all_sf\" /* high_capacity or all_sf */");
    w.add(8, "},");

    if (band == Band_EU868 || band == Band_US915)
        add_sx1261_block(w, band);
    add_radio_0(w, b, freq0);
    add_radio_1(w, freq1);

    // The band was checked to be 0 to 3 above, so the default case is AS923.
    switch (band) {
    case Band_EU868:
        w.add_all(Channels_EU868);
        break;
    case Band_US915:
        w.add_all(Channels_US915);
        break;
    case Band_KR920:
        w.add_all(Channels_KR920);
        break;
    default:
        w.add_all(Channels_AS923);
        break;
    }

    w.add(4, "},");
    // Only EU868 goes straight from SX130x_conf to gateway_conf without a blank line.
    if (band != Band_EU868)
        w.add(0, "");
    add_gateway_block(w, b, pg);
    w.add(0, "");
    w.add_all(Debug_Block);
    return lines;
}

// The packet forwarder reads LF line ends only; a carriage return inside a value (possible only through a
// hand-edited file) is left out like those of the line ends.
constexpr uint32_t Carriage_Return = 13;

// Counts what Store_Concentrator_Text writes: one byte for each code point that is not a carriage
// return, one LF per line and a final NUL. For the lines "{" and "}" that is 1 + 1 + 1 + 1 + 1 = 5
// bytes; for no lines it is 2, the lone LF and the NUL.
size_t Concentrator_Text_Size(const std::vector<std::string>& lines) {
    size_t n = 0;
    for (const std::string& line : lines) {
        // The loop has no step of its own; next_code_point moves i past the code point it reads.
        for (size_t i = 0; i < line.size();)
            if (next_code_point(line, i) != Carriage_Return)
                ++n;
        // The LF that ends every line, the last one included.
        ++n;
    }
    // The NUL, plus the extra LF written when there are no lines.
    return n + (lines.empty() ? 2 : 1);
}

// Writes the text to `dest`, which must have room for Concentrator_Text_Size(lines) bytes, and
// returns the count written, equal to that size.
size_t Store_Concentrator_Text(const std::vector<std::string>& lines, uint8_t* dest) {
    uint8_t* p = dest;
    for (const std::string& line : lines) {
        for (size_t i = 0; i < line.size();) {
            const uint32_t c = next_code_point(line, i);
            if (c != Carriage_Return)
                *p++ = static_cast<uint8_t>(c);
        }
        *p++ = '\n';
    }
    // An empty text still stores its one LF, so the device finds a (blank) line before the NUL.
    if (lines.empty())
        *p++ = '\n';
    *p++ = 0;
    // The returned count includes the NUL, so callers can place the next record right after it.
    return static_cast<size_t>(p - dest);
}

// The stored bytes as a string, NUL included.
std::string Concentrator_Text_Bytes(const std::vector<std::string>& lines) {
    // Sized first so Store_Concentrator_Text writes only within the string's existing buffer.
    std::string bytes(Concentrator_Text_Size(lines), '\0');
    Store_Concentrator_Text(lines, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

} // namespace tessera
