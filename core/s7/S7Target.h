#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/RuleGrid.h"

namespace tessera {

struct S7Tables;

// TSAPs of the COTP connection to a PLC.
struct S7Tsaps {
    uint16_t local = 0;
    uint16_t remote = 0;
};
// S7-300/400/1200/1500: a PG connection (0x01) to rack × 32 + slot. S7-200: the TSAPs 10.00 and 10.01 that a
// CP 243-1 offers by default. LOGO 0BA8: the client TSAP 01.00 and server TSAP 02.00 of a LOGO server
// connection as its configuration tool sets them up by default. `rack_slot` is the image's Rack × 32 + Slot.
S7Tsaps s7_tsaps(uint8_t plc_type_code, uint8_t rack_slot);

// What the converter reads (read rule) or writes (write rule) for one enabled rule, from the values the
// compiler puts into its image.
struct S7Target {
    bool write = false;
    int row = 0;
    std::string plc_address; // dotted IPv4 text; empty when the rule's text is not a valid address
    uint16_t port = 0;
    uint8_t plc_type = 0;
    uint8_t rack_slot = 0;
    uint8_t data_type = 1; // data type code
    uint8_t area = 0x80;   // S7 area of the item: 0x84 for a data block, else the PLC Area's code
    uint16_t db = 0;
    uint16_t start = 0;
    uint8_t bit = 0;
    uint8_t length = 1;  // bytes; 1 for Bit
    std::string address; // Siemens notation ("DB5.DBW20", "MB10", "IW4", "DB1.DBX2.3")

    // Rules with the same key share one connection.
    bool same_connection(const S7Target& other) const {
        return plc_address == other.plc_address && port == other.port && plc_type == other.plc_type &&
               rack_slot == other.rack_slot;
    }
};

// The enabled rules of the read table, then of the write table, each up to its first row without PLC address.
std::vector<S7Target> s7_targets(const S7Tables& tables);

// Siemens notation of the item a target reads.
std::string s7_address_notation(const S7Target& target);

// The bytes read shown as their S7 type's value: TRUE/FALSE, unsigned or signed numbers, a REAL, a character or
// a string in quotes (other bytes as \xNN).
std::string s7_value_text(uint8_t data_type, std::span<const uint8_t> bytes);

// "0x01F4" for the bytes 01 F4.
std::string s7_hex_text(std::span<const uint8_t> bytes);

} // namespace tessera
