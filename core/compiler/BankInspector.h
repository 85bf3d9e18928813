#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// One named item of a decoded bank image: a group of items, a list, or a value. Decoded from the bytes by
// the image layouts alone, without the compiler's writers, so that it cross-checks them.
struct DumpNode {
    enum class Kind { Object, Array, Text, Number, Bool };

    Kind kind = Kind::Object;
    std::string name;
    std::string text;      // Text: UTF-8
    uint64_t number = 0;   // Number
    bool hex = false;      // Number: shown as 0x... in the readable dump
    bool flag = false;     // Bool
    bool verbatim = false; // Array of texts shown line by line as they are (the concentrator text)
    std::vector<DumpNode> children;

    // A child by a dotted path of names, e.g. "Header.Address_DevList" or "Devices.0.DevEUI" (an array
    // element by its position); nullptr when there is none.
    const DumpNode* find(std::string_view path) const;
    // A value as the readable dump shows it: the text, "yes"/"no", a number (0x... when `hex`); "" for a group.
    std::string readable_value() const;

    DumpNode& add_object(std::string name);
    DumpNode& add_array(std::string name);
    DumpNode& add_text(std::string name, std::string value);
    DumpNode& add_number(std::string name, uint64_t value, bool hex = false);
    DumpNode& add_bool(std::string name, bool value);
};

struct BankDump {
    int bank = 0;                      // 1 or 2
    std::string file_name;             // as given to the inspector, for the dump's title
    size_t size = 0;                   // bytes in the file
    std::vector<std::string> problems; // layout inconsistencies found while decoding; empty for a sound image
    DumpNode root;                     // the decoded fields
};

// Decodes a bank1.bin (exactly 2048 bytes) or bank2.bin (any other size) image. Inconsistencies (a wrong
// checksum, addresses that disagree with the lists, non-zero bytes where the layout has zeros) are reported
// in `problems`. Throws tessera::Error naming `file_name` when the bytes cannot be either bank.
BankDump Inspect_Bank(std::span<const uint8_t> bytes, const std::string& file_name);

// Reads the file and decodes it; throws tessera::Error when it cannot be read.
BankDump Inspect_Bank_File(const std::filesystem::path& file);

} // namespace tessera
