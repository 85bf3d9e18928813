/*
 * Turns the cells of one S7comm rule into an operand in the PLC tools' notation. Each cell is
 * matched by its exact text or read as a whole number within a range, and any cell that fails
 * makes the whole result empty. The prefix comes from the data block or the area, followed by the
 * size letter and the byte address, and for a bit the bit number; a string becomes the byte area
 * it spans.
 */
#include "core/report/SiemensAddress.h"

#include "core/common/WholeNumber.h"

#include <array>
#include <optional>

namespace tessera {
namespace {

// Size letter of the access: X a bit, B a byte, W two bytes, D four; 'S' marks a string.
std::optional<char> size_letter(std::string_view data_type) {
    struct Entry {
        std::string_view type;
        char letter;
    };
    static constexpr std::array<Entry, 9> Letters{{{"Bit", 'X'},
                                                   {"Byte", 'B'},
                                                   {"Char", 'B'},
                                                   {"Word", 'W'},
                                                   {"Int", 'W'},
                                                   {"DWord", 'D'},
                                                   {"DInt", 'D'},
                                                   {"Real", 'D'},
                                                   {"String", 'S'}}};
    // The first entry whose text matches exactly, case included, gives the letter; any other text
    // gives nothing.
    for (const Entry& e : Letters)
        if (e.type == data_type)
            return e.letter;
    return std::nullopt;
}

// Only these four exact texts are known. Peripheral access is the one area whose prefix depends on
// direction: PQ when writing, PI when reading.
std::optional<std::string> area_prefix(std::string_view area, bool write) {
    if (area == "Direct peripheral access (P)")
        return write ? "PQ" : "PI";
    if (area == "Inputs (I)")
        return "I";
    if (area == "Output (Q)")
        return "Q";
    if (area == "Flags (M) (Merker)")
        return "M";
    return std::nullopt;
}

// The number in text when it reads as a whole number from 0 to highest; any result below 0 or
// above highest gives nothing.
std::optional<int> number_in(std::string_view text, int highest) {
    const int32_t value = read_whole_number(text, -1);
    if (value < 0 || value > highest)
        return std::nullopt;
    return value;
}

} // namespace

std::string siemens_address(const S7PlcOperand& operand) {
    const std::optional<char> letter = size_letter(operand.data_type);
    const std::optional<int> address = number_in(operand.plc_add, 65535);
    if (!letter || !address)
        return {};
    // Only the exact text "DB" selects a data block. db_number is read only then, and plc_area
    // only otherwise.
    const bool data_block = operand.data_identifier == "DB";
    std::string prefix;
    if (data_block) {
        const std::optional<int> db = number_in(operand.db_number, 65535);
        if (!db)
            return {};
        prefix = "DB" + std::to_string(*db) + ".DB";
    } else {
        const std::optional<std::string> area = area_prefix(operand.plc_area, operand.write);
        if (!area)
            return {};
        prefix = *area;
    }
    const std::string at = std::to_string(*address);
    if (*letter == 'S') {
        const std::optional<int> length = number_in(operand.string_len, 65535);
        if (!length)
            return {};
        // DB 10, address 4 and length 20 give "P#DB10.DBX4.0 BYTE 20", and the M area with the
        // same numbers gives "P#M4.0 BYTE 20"; the X is added only inside a data block.
        return "P#" + prefix + (data_block ? "X" : "") + at + ".0 BYTE " + std::to_string(*length);
    }
    if (*letter == 'X') {
        const std::optional<int> bit = number_in(operand.plc_bit, 7);
        if (!bit)
            return {};
        return prefix + (data_block ? "X" : "") + at + "." + std::to_string(*bit);
    }
    // Sizes other than bit and string take no bit number: DB 5, Word and address 20 give "DB5.DB"
    // + "W" + "20", that is "DB5.DBW20".
    return prefix + *letter + at;
}

} // namespace tessera
