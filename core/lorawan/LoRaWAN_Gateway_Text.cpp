// The direct reader of LoRaWAN_Gateway.xml: one pass over the file's text, each value copied once into its
// field. It takes only the shape the program writes and declines everything else, so the document reader
// keeps the last word on any other file, its faults and their messages.
#include "core/lorawan/LoRaWAN_Gateway_Read.h"

#include "core/common/Text.h"

#include <array>
#include <cstring>
#include <string>

namespace tessera {
namespace {

constexpr std::array<bool, 256> Space_Byte = [] {
    std::array<bool, 256> space{};
    for (const char c : {' ', '\t', '\n', '\r'})
        space[static_cast<unsigned char>(c)] = true;
    return space;
}();

bool is_space(char c) {
    return Space_Byte[static_cast<unsigned char>(c)];
}

// Bytes an attribute value takes as they are. The XML reader turns tabs and line ends into blanks and decodes
// references; such values, a '<' and a NUL are left to it.
constexpr std::array<bool, 256> Plain_Value_Byte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; ++c)
        plain[static_cast<size_t>(c)] = c != '&' && c != '<' && c != '"' && c != '\'';
    return plain;
}();

bool is_yes(std::string_view text) {
    const std::string_view t = trim_view(text);
    return t.size() == 1 && (t[0] == 'Y' || t[0] == 'y');
}

class TextReader {
public:
    TextReader(std::string_view text, size_t rule_limit)
        : p_(text.data()), end_(text.data() + text.size()), rule_limit_(rule_limit) {}

    bool read(bool mode_master, LoRaWANDeviceList& list, LoRaWANLoadResult& result) {
        if (!open("LoRaWAN_Gateway") || tag_end() != Tag::Open || !open("LoRaWAN_Devices_List"))
            return false;
        const Tag devices = tag_end();
        if (devices == Tag::Bad)
            return false;
        const int limit = mode_master ? LoRaWANDeviceList::Size : 1;
        while (devices == Tag::Open) {
            if (!misc())
                return false;
            if (at("</")) {
                if (!close("LoRaWAN_Devices_List"))
                    return false;
                break;
            }
            // Devices beyond the table are counted by the document reader.
            if (result.devices_read == limit || !device(list[result.devices_read]))
                return false;
            ++result.devices_read;
        }
        if (!close("LoRaWAN_Gateway") || !misc() || p_ != end_)
            return false;
        result.file_found = true;
        result.devices_in_file = result.devices_read;
        return true;
    }

private:
    enum class Tag { Bad, Open, Empty };

    bool at(std::string_view s) const {
        return static_cast<size_t>(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }

    // The NUL after the text is no blank.
    void skip_spaces() {
        while (is_space(*p_))
            ++p_;
    }

    // Blanks and comments between elements.
    bool misc() {
        for (;;) {
            skip_spaces();
            if (!at("<!--"))
                return true;
            for (p_ += 4;; ++p_) {
                if (p_ == end_ || *p_ == '\0')
                    return false;
                if (at("-->"))
                    break;
            }
            p_ += 3;
        }
    }

    // "<name" followed by the end of the name, after any blanks and comments.
    bool open(std::string_view name) {
        if (!misc() || p_ == end_ || *p_ != '<')
            return false;
        ++p_;
        if (!at(name) || static_cast<size_t>(end_ - p_) == name.size())
            return false;
        p_ += name.size();
        return is_space(*p_) || *p_ == '/' || *p_ == '>';
    }

    Tag tag_end() {
        skip_spaces();
        if (at("/>")) {
            p_ += 2;
            return Tag::Empty;
        }
        if (at(">")) {
            ++p_;
            return Tag::Open;
        }
        return Tag::Bad;
    }

    // "</name>", after any blanks and comments.
    bool close(std::string_view name) {
        if (!misc() || !at("</"))
            return false;
        p_ += 2;
        if (!at(name))
            return false;
        p_ += name.size();
        skip_spaces();
        if (!at(">"))
            return false;
        ++p_;
        return true;
    }

    // The next attribute, which must be `name`, its value into `out`. The name's length is known when compiled,
    // so comparing it takes a few instructions.
    template <size_t N>
    bool attribute(const char (&name)[N], std::string& out) {
        constexpr size_t length = N - 1;
        if (!is_space(*p_))
            return false;
        ++p_;
        skip_spaces();
        if (static_cast<size_t>(end_ - p_) <= length + 1 || std::memcmp(p_, name, length) != 0 || p_[length] != '=')
            return false;
        p_ += length + 1;
        return value(out);
    }

    // A quoted value. The text ends in a NUL, which is no plain byte, so the scan never passes its end.
    bool value(std::string& out) {
        const char quote = *p_;
        if (quote != '"' && quote != '\'')
            return false;
        const char* piece = ++p_;
        while (Plain_Value_Byte[static_cast<unsigned char>(*p_)])
            ++p_;
        out.clear();
        if (*p_ == quote) {
            out.append(piece, static_cast<size_t>(p_ - piece));
            ++p_;
            return true;
        }
        return value_rest(out, quote, piece);
    }

    // The rare rest of a value from the first byte that is not plain: the other quote or a reference.
    [[gnu::noinline]] bool value_rest(std::string& out, char quote, const char* piece) {
        for (;;) {
            const char c = *p_;
            if (p_ == end_)
                return false;
            if (c == quote) {
                out.append(piece, static_cast<size_t>(p_ - piece));
                ++p_;
                return true;
            }
            if (c == '"' || c == '\'') {
                ++p_;
            } else {
                if (c != '&')
                    return false;
                out.append(piece, static_cast<size_t>(p_ - piece));
                if (!reference(out))
                    return false;
                piece = p_;
            }
            while (Plain_Value_Byte[static_cast<unsigned char>(*p_)])
                ++p_;
        }
    }

    bool reference(std::string& out) {
        static constexpr struct {
            std::string_view text;
            char value;
        } Predefined[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& r : Predefined)
            if (at(r.text)) {
                out += r.value;
                p_ += r.text.size();
                return true;
            }
        return false;
    }

    template <size_t N>
    bool yes_attribute(const char (&name)[N], bool& out) {
        if (!attribute(name, scratch_))
            return false;
        out = is_yes(scratch_);
        return true;
    }

    // An element with no attributes whose content follows.
    bool open_bare(std::string_view name) { return open(name) && tag_end() == Tag::Open; }

    bool device(TDeviceLoRa& d) {
        if (!open("LoRaWAN_Device") || !attribute("Enable", scratch_))
            return false;
        // Exactly "Y": unlike the rules, a device's flag is neither trimmed nor case-folded.
        d.FEnable = scratch_ == "Y";
        if (!attribute("DeviceEUI", d.FDeviceEUI) || !attribute("JoinEUI", d.FJoinEUI) ||
            !attribute("DeviceName", d.FDeviceName) || !attribute("ActivationMethod", d.FActMethod) ||
            !attribute("NetworkSessionKey", d.FNetSessKey) || !attribute("ApplicationSessionKey", d.FAppSessKey) ||
            !attribute("ApplicationKey", d.FAppKey) || !attribute("DeviceAddress", d.FDevAdd) ||
            !attribute("Class", d.FClassLoRa) || !attribute("DiagTimeOut", d.FDiagTimeOut) ||
            !attribute("RX2_Datarate", d.FRX2Datarate) || !attribute("Mnemonic", d.FMnemonic))
            return false;
        return tag_end() == Tag::Open && open_bare("LoRaWAN_Rules") &&
               rules("LoRaWAN_UpLink_Rules", false, d.UpLinkRules) &&
               rules("LoRaWAN_DownLink_Rules", true, d.DownLinkRules) && close("LoRaWAN_Rules") &&
               close("LoRaWAN_Device");
    }

    bool rules(std::string_view name, bool downlink, std::vector<TRuleLoRa>& list) {
        if (!open(name))
            return false;
        const Tag tag = tag_end();
        if (tag != Tag::Open)
            return tag == Tag::Empty;
        list.reserve(tags_ahead());
        for (;;) {
            if (!misc())
                return false;
            if (at("</"))
                return close(name);
            if (list.size() == rule_limit_)
                return false;
            TRuleLoRa& r = list.emplace_back();
            if (!(downlink ? downlink_rule(r) : uplink_rule(r)))
                return false;
        }
    }

    // Room for the rules of a list at once: one '<' each up to the list's end tag (a comment may claim more).
    size_t tags_ahead() const {
        size_t n = 0;
        for (const char* s = p_; n <= rule_limit_; ++n) {
            s = static_cast<const char*>(std::memchr(s, '<', static_cast<size_t>(end_ - s)));
            if (s == nullptr || end_ - s < 2 || s[1] == '/')
                break;
            ++s;
        }
        return n;
    }

    bool uplink_rule(TRuleLoRa& r) {
        return open("Rule") && yes_attribute("Enable", r.FEnable) && attribute("Port", r.FPort) &&
               attribute("StartTest", r.FStartTest) && attribute("LenTest", r.FLenTest) &&
               yes_attribute("HexTest", r.FHexTest) && attribute("ValueTest", r.FValueTest) &&
               attribute("StartBit", r.FStartBit) && attribute("NumberBits", r.FNumBits) &&
               attribute("PositionBit", r.FPosBit) && attribute("Mnemonic", r.FMnemonic) && rule_end();
    }

    bool downlink_rule(TRuleLoRa& r) {
        return open("Rule") && yes_attribute("Enable", r.FEnable) && attribute("Port", r.FPort) &&
               attribute("StartBit", r.FStartBit) && attribute("NumberBits", r.FNumBits) &&
               yes_attribute("OnChange", r.FOnChange) && yes_attribute("OnCommand", r.FOnCMD) &&
               yes_attribute("OnTimer", r.FOnTimer) && attribute("Time", r.FTime) &&
               attribute("PositionBit", r.FPosBit) && attribute("Mnemonic", r.FMnemonic) && rule_end();
    }

    bool rule_end() {
        switch (tag_end()) {
        case Tag::Empty:
            return true;
        case Tag::Open:
            return close("Rule");
        default:
            return false;
        }
    }

    const char* p_;
    const char* end_;
    size_t rule_limit_;
    std::string scratch_;
};

} // namespace

bool read_lorawan_gateway_text(std::string_view text, bool mode_master, LoRaWANDeviceList& list,
                               LoRaWANLoadResult& result, size_t rule_limit) {
    return TextReader(text, rule_limit).read(mode_master, list, result);
}

} // namespace tessera
