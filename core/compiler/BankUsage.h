#pragma once

#include "core/editing/RowWarning.h"
#include "core/compiler/Compiler.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

class LoRaWANDeviceList;
class StringTable;

// Bytes bank2.bin gets from the project files, read by the compiler's own readers; nothing is written. Throws
// what Compile_Configuration throws for a file it cannot use, but not for a size over the limit.
size_t Bank2_Size(const ProjectFiles& files);
// The same with the devices as the LoRaWAN window holds them instead of LoRaWAN_Gateway.xml: what the
// file would give once OK saved them.
size_t Bank2_Size(const ProjectFiles& files, const LoRaWANDeviceList& devices);

constexpr int Msg_Bank2_Nearly_Full = 5569;
constexpr int Msg_Bank2_Too_Large = 5570;
constexpr int Msg_Bank2_Use = 5571;

// How much of bank 2 a configuration takes.
struct BankUsage {
    size_t size = 0;
    size_t capacity = Bank2_Buffer_Size;

    // Whole per cent, rounded to the nearest.
    int percent() const;
    bool too_large() const { return size > capacity; }
    // Over 90 % (and still fitting).
    bool nearly_full() const { return !too_large() && size * 10 > capacity * 9; }

    // "Bank 2: 312 480 of 524 288 bytes (60 %)", the figure of the LoRaWAN window.
    std::string label(const StringTable& strings) const;
    // The note for a bank over 90 % or over its size; nothing below.
    std::optional<RowWarning> warning() const;
};

// "312 480": groups of three digits separated by `separator`.
std::string group_digits(size_t value, std::string_view separator = " ");

} // namespace tessera
