/*
 * Encodes the LoRaWAN device, rule and header records into their image bytes, and turns the
 * project files' hexadecimal and data-rate texts into field values. Each Store writes exactly its
 * type's Image_Size bytes at dest, so the caller must provide that much room. Hex_Text_To_Field
 * trims the text and tries a fast path for exactly two plain digits per byte. Any other text is
 * padded to two digits per byte and read by convert_pairs, from a local buffer when it is ASCII
 * and otherwise code point by code point. Append_Test_Bytes uses the same helpers to grow a rule's
 * test pool.
 */
#include "core/compiler/LoRaWAN_Records.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/compiler/ImageBytes.h"

#include <algorithm>
#include <cstring>

namespace tessera {

// Layout is 84 bytes of arrays copied in their held order, options at 84, timeout at 88,
// DL_settings at 92 and three zero bytes up to 96.
void TLoRaWAN_Device::Store(uint8_t* dest) const {
    uint8_t* p = dest;
    // Advancing p after each copy places the arrays back to back with no gaps.
    const auto copy = [&p](const auto& bytes) {
        std::memcpy(p, bytes.data(), bytes.size());
        p += bytes.size();
    };
    copy(DevEUI);
    copy(JoinEUI);
    copy(DevNAME);
    copy(NwkSKey);
    copy(AppSKey);
    copy(AppKey);
    copy(DevADDR);
    put_u32(p, options);
    put_u32(p + 4, timeout);
    p[8] = DL_settings;
    std::memset(p + 9, 0, 3);
}

// Writes 24 bytes. data_test_offset and data_test_length only locate the test bytes in Test_Data
// and are not written; the image carries data_test_add instead.
void TLoRaWAN_Rule::Store(uint8_t* dest) const {
    put_u16(dest, num_device);
    put_u16(dest + 2, port);
    put_u16(dest + 4, start_test);
    put_u16(dest + 6, len_test);
    put_u32(dest + 8, data_test_add);
    put_u32(dest + 12, time_poll);
    put_u16(dest + 16, byte_offset_frame);
    put_u16(dest + 18, byte_offset_memory);
    put_u16(dest + 20, num_bytes);
    put_u16(dest + 22, options);
}

void TLoRaWAN_Infos::clear() {
    Num_Devices = Num_Rules = 0;
    Address_DevList = Address_RuleList = Address_ConfFile = 0;
    opzioni_funzionamento = 0;
    RF_Band = DataRate = Adaptive_DataRate = Transmission_Type = 0;
    position_diagnostic = 0;
    Freq_SubBand = 0;
    Devices_List.clear();
    Rules_List.clear();
    Test_Data.clear();
}

// Five 32-bit fields fill bytes 0 to 19, the options go at 20 and four single bytes at 24 to 27.
// Then come position_diagnostic at 28, Freq_SubBand at 32 and zeros up to 36.
void TLoRaWAN_Infos::Store(uint8_t* dest) const {
    put_u32(dest, Num_Devices);
    put_u32(dest + 4, Num_Rules);
    put_u32(dest + 8, Address_DevList);
    put_u32(dest + 12, Address_RuleList);
    put_u32(dest + 16, Address_ConfFile);
    put_u32(dest + 20, opzioni_funzionamento);
    dest[24] = RF_Band;
    dest[25] = DataRate;
    dest[26] = Adaptive_DataRate;
    dest[27] = Transmission_Type;
    put_u32(dest + 28, position_diagnostic);
    dest[32] = Freq_SubBand;
    std::memset(dest + 33, 0, 3);
}

uint8_t DataRate_Code(std::string_view text, int32_t rf_band, uint8_t default_code) {
    struct Entry {
        const char* name;
        int eu868, us915, kr_as; // -1: not known for that band
    };
    // Columns hold one band's codes; -1 marks a text that band does not know.
    static constexpr Entry Table[] = {
        {"SF12BW125", 0, -1, 0},  {"SF11BW125", 1, -1, 1},   {"SF10BW125", 2, -1, 2},  {"SF9BW125", 3, -1, 3},
        {"SF8BW125", 4, -1, 4},   {"SF7BW125", 5, -1, 5},    {"SF7BW250", 6, -1, -1},  {"SF12BW500", -1, 8, -1},
        {"SF11BW500", -1, 9, -1}, {"SF10BW500", -1, 10, -1}, {"SF9BW500", -1, 11, -1}, {"SF8BW500", -1, 12, -1},
        {"SF7BW500", -1, 13, -1},
    };
    const std::string_view t = trim_view(text);
    for (const Entry& e : Table) {
        if (!iequals_ascii(t, e.name))
            continue;
        // Band 1 reads the us915 column and bands 2 and 3 read kr_as, while any other band reads
        // eu868. For example, "SF7BW250" gives 6 for band 0 but -1, and so default_code, for band
        // 1.
        const int code = rf_band == 1 ? e.us915 : (rf_band == 2 || rf_band == 3) ? e.kr_as : e.eu868;
        return code < 0 ? default_code : static_cast<uint8_t>(code);
    }
    return default_code;
}

// Counts code points, not bytes, so a multi-byte character counts as one digit. For example, "ABC"
// with 4 digits gives "0ABC".
std::string Pad_Hex(std::string_view text, size_t digits) {
    const size_t n = code_point_count(text);
    std::string out;
    if (n < digits)
        out.assign(digits - n, '0');
    out += text;
    return out;
}

namespace {

// Returns -1 for a non-hexadecimal character, and callers treat any negative value as an invalid
// digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Converts the text as though `pad` "0" characters stood in front of it. Each pair is read as the whole number
// "0x" + pair would be: a pair with a character that is not a hexadecimal digit gives 0, and so does a pair
// holding a character outside ASCII.
// Exactly two plain hexadecimal digits per byte, the form the editors write: converted straight from the text.
// False for any other text, which then takes the general path (that path writes every byte again).
bool convert_plain_pairs(std::string_view text, std::span<uint8_t> field, bool reversed) {
    const size_t n = field.size();
    if (text.size() != 2 * n)
        return false;
    for (size_t pair = 0; pair < n; ++pair) {
        const int high = hex_value(text[2 * pair]);
        const int low = hex_value(text[2 * pair + 1]);
        // The OR is negative whenever either digit is -1.
        if ((high | low) < 0)
            return false;
        // Reversed, "01020304" into four bytes gives 04 03 02 01.
        field[reversed ? n - 1 - pair : pair] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

void convert_pairs(std::string_view text, size_t pad, std::span<uint8_t> field, bool reversed) {
    const size_t n = field.size();
    // ASCII text, the usual case, is its own sequence of characters: pairs are read straight from it.
    char chars[128];
    // The fast path needs the padded text to fit the 128-byte buffer and every byte to be ASCII.
    if (pad + text.size() <= sizeof chars &&
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::fill_n(chars, pad, '0');
        // An embedded NUL becomes 'g' so its pair converts to 0, as the code-point path does.
        std::replace_copy(text.begin(), text.end(), chars + pad, '\0', 'g');
        const size_t total = pad + text.size();
        // Stops at the end of the field or of the text, so a short text leaves the later bytes
        // untouched. For example, "ABC" into two bytes gives AB, 0C.
        for (size_t pair = 0, j = 0; pair < n && j < total; ++pair, j += 2) {
            int v = hex_value(chars[j]);
            if (j + 1 < total) {
                const int low = hex_value(chars[j + 1]);
                v = v >= 0 && low >= 0 ? v * 16 + low : -1;
            }
            field[reversed ? n - 1 - pair : pair] = static_cast<uint8_t>(v >= 0 ? v : 0);
        }
        return;
    }
    // k counts characters handed out, padding included, and i is the byte index into text.
    size_t i = 0;
    size_t k = 0;
    const auto next_char = [&]() -> char {
        if (k++ < pad)
            return '0';
        const uint32_t cp = next_code_point(text, i);
        // A NUL or non-ASCII code point becomes 'g', so its pair gives 0.
        return cp < 128 && cp != 0 ? static_cast<char>(cp) : 'g';
    };
    const auto available = [&]() { return k < pad || i < text.size(); };
    for (size_t pair = 0; pair < n && available(); ++pair) {
        int v = hex_value(next_char());
        if (available()) {
            const int low = hex_value(next_char());
            v = v >= 0 && low >= 0 ? v * 16 + low : -1;
        }
        field[reversed ? n - 1 - pair : pair] = static_cast<uint8_t>(v >= 0 ? v : 0);
    }
}

} // namespace

void Hex_To_Bytes(std::string_view hex, std::span<uint8_t> field) {
    convert_pairs(hex, 0, field, false);
}

void Hex_To_Bytes_Reversed(std::string_view hex, std::span<uint8_t> field) {
    convert_pairs(hex, 0, field, true);
}

// With an 8-byte field reversed, "1A2" misses the fast path and gets 13 leading zeros. Its last
// pairs 01 and A2 land in bytes 1 and 0, and the rest are 0. A text longer than 16 digits gets no
// padding, and its extra digits are ignored.
void Hex_Text_To_Field(std::string_view text, std::span<uint8_t> field, bool reversed) {
    const std::string_view t = trim_view(text);
    if (t.empty()) { // an unused key or address: all zeros, as the padding would give
        std::fill(field.begin(), field.end(), uint8_t{0});
        return;
    }
    if (convert_plain_pairs(t, field, reversed))
        return;
    const size_t digits = 2 * field.size();
    const size_t n = code_point_count(t);
    convert_pairs(t, n < digits ? digits - n : 0, field, reversed);
}

size_t Append_Test_Bytes(std::string_view value, bool hex, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    if (hex) {
        // Sized for the fast path. If that fails, the size is set again from the code-point count;
        // new bytes start at 0.
        out.resize(start + value.size() / 2);
        if (value.size() % 2 == 0 && convert_plain_pairs(value, std::span<uint8_t>(out.data() + start, value.size() / 2), false))
            return value.size() / 2;
        const size_t n = code_point_count(value);
        // An odd count gets one leading "0". For example, "ABC" gives pad 1, count 2 and the bytes
        // 0A BC.
        const size_t pad = n % 2;
        const size_t count = (n + pad) / 2;
        out.resize(start + count);
        convert_pairs(value, pad, std::span<uint8_t>(out.data() + start, count), false);
    } else {
        for (size_t i = 0; i < value.size();)
            out.push_back(static_cast<uint8_t>(next_code_point(value, i)));
    }
    return out.size() - start;
}

} // namespace tessera
