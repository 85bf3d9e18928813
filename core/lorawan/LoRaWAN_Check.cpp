/*
 * Validates the LoRaWAN device list field by field and stops at the first failure. Check_Data
 * walks the devices in row order: first check_device on the device's own fields, then check_uplink
 * and check_downlink on each enabled rule. Each check returns a LoRaWANFailure holding a
 * string-table message index, its numeric arguments as decimal texts, and the cell to point at.
 * The exported per-record functions call the same checks, so the CSV import refuses a row with the
 * same message a save would show.
 */
#include "core/lorawan/LoRaWAN_Check.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Tables.h"

namespace tessera {
namespace {

constexpr int Memory_Size = 1536; // bytes of the converter's internal data memory

// Characters are Unicode code points of the UTF-8 text: count every byte that does not continue a sequence.
int64_t count_characters(std::string_view text) {
    // A two-byte character counts once: the lead byte counts, and each continuation byte (bit
    // pattern 10xxxxxx) does not.
    int64_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

int32_t number(const std::string& text) {
    // -1 lies below every range checked here, so whenever read_whole_number gives it back, the
    // field fails its range check.
    return read_whole_number(text, -1);
}

bool outside(int64_t value, int64_t low, int64_t high) {
    return value < low || value > high;
}

LoRaWANFailure failure(int message, LoRaWANPlace place, std::initializer_list<int64_t> args) {
    // Each argument becomes a decimal text, in order, to fill the message's placeholders.
    LoRaWANFailure f{message, {}, place};
    for (const int64_t a : args)
        f.args.push_back(std::to_string(a));
    return f;
}

// Steps 1 to 10: the device's identity, keys and time-out.
std::optional<LoRaWANFailure> check_device(const TDeviceLoRa& d, int dev) {
    // A hex field fails with `wrong_length` or `bad_digit` as CheckStringHex answers 1 or 2.
    const auto at = [dev](int column) { return LoRaWANPlace{dev, LoRaWANPlace::Devices, 0, column}; };
    const auto hex = [&](const std::string& text, int length, int column, int wrong_length,
                         int bad_digit) -> std::optional<LoRaWANFailure> {
        switch (CheckStringHex(text, length)) {
        case 1:
            return failure(wrong_length, at(column), {dev});
        case 2:
            return failure(bad_digit, at(column), {dev});
        default:
            return std::nullopt;
        }
    };
    // The order of these steps decides which message the user sees first. Each hex field has a
    // wrong-length message and a bad-digit message; for the device address the second is 5514, not
    // the next number.
    if (auto f = hex(d.FDeviceEUI, 16, dev_col::DeviceEUI, 5485, 5486))
        return f;
    if (auto f = hex(d.FJoinEUI, 16, dev_col::JoinEUI, 5487, 5488))
        return f;
    // An empty method fails before any key is looked at. Any non-empty text other than the ABP one
    // is treated as OTAA and needs only the App Key.
    if (trim_view(d.FActMethod).empty())
        return failure(5489, at(dev_col::ActMethod), {dev});
    if (d.FActMethod == Act_Meth_ABP) {
        if (auto f = hex(d.FNetSessKey, 32, dev_col::NetSessKey, 5490, 5491))
            return f;
        if (auto f = hex(d.FAppSessKey, 32, dev_col::AppSessKey, 5492, 5493))
            return f;
    } else if (auto f = hex(d.FAppKey, 32, dev_col::AppKey, 5494, 5495)) {
        return f;
    }
    // The device address is required for ABP and OTAA alike.
    if (auto f = hex(d.FDevAdd, 8, dev_col::DevAdd, 5496, 5514))
        return f;
    // The 64-bit reader is used because the upper limit 4294967295 does not fit in int32_t. An
    // unreadable text gives -1 and fails.
    if (outside(read_whole_number64(d.FDiagTimeOut, -1), 0, 4294967295LL))
        return failure(5497, at(dev_col::DiagTimeOut), {dev});
    return std::nullopt;
}

std::optional<LoRaWANFailure> check_uplink(const TRuleLoRa& r, int dev, int rule) {
    const auto at = [dev, rule](int column) { return LoRaWANPlace{dev, LoRaWANPlace::Uplink, rule, column}; };
    if (outside(number(r.FPort), 0, 65535))
        return failure(5498, at(up_col::Port), {dev, rule});
    // The test fields count only when Start Test has text. With it empty, Len Test and Value Test
    // are not checked at all.
    if (!trim_view(r.FStartTest).empty()) {
        if (number(r.FStartTest) < 0)
            return failure(5499, at(up_col::StartTest), {dev, rule});
        const int64_t len = number(r.FLenTest);
        if (len < 0)
            return failure(5500, at(up_col::LenTest), {dev, rule});
        if (r.FHexTest) {
            // A hex value takes two digits per byte: Len Test 4 needs 8 hex digits, and message
            // 5501 names both 4 and 8.
            const int result = CheckStringHex(r.FValueTest, 2 * len);
            if (result == 1)
                return failure(5501, at(up_col::ValueTest), {dev, rule, len, 2 * len});
            if (result == 2)
                return failure(5502, at(up_col::ValueTest), {dev, rule});
        } else if (count_characters(r.FValueTest) != len) {
            return failure(5503, at(up_col::ValueTest), {dev, rule, len});
        }
    }
    if (outside(number(r.FStartBit), 0, 500))
        return failure(5504, at(up_col::StartByte), {dev, rule});
    const int32_t n = number(r.FNumBits);
    if (outside(n, 1, Memory_Size))
        return failure(5505, at(up_col::NumberBytes), {dev, rule, Memory_Size});
    const int32_t p = number(r.FPosBit);
    if (outside(p, 0, Memory_Size - 1))
        return failure(5506, at(up_col::PositionByte), {dev, rule, Memory_Size - 1});
    // The bytes must fit in memory. Position 1500 with 40 bytes reaches 1540, which is above 1536,
    // and fails; 36 bytes ends exactly at the last byte and passes.
    if (p + n > Memory_Size)
        return failure(5507, at(up_col::PositionByte), {dev, rule, Memory_Size});
    return std::nullopt;
}

std::optional<LoRaWANFailure> check_downlink(const TRuleLoRa& r, int dev, int rule) {
    const auto at = [dev, rule](int column) { return LoRaWANPlace{dev, LoRaWANPlace::Downlink, rule, column}; };
    if (outside(number(r.FPort), 0, 65535))
        return failure(5508, at(down_col::Port), {dev, rule});
    if (outside(number(r.FStartBit), 0, 500))
        return failure(5509, at(down_col::StartByte), {dev, rule});
    const int32_t n = number(r.FNumBits);
    if (outside(n, 1, Memory_Size))
        return failure(5510, at(down_col::NumberBytes), {dev, rule, Memory_Size});
    // Time is checked only when the timer trigger is on; with it off, any text passes.
    if (r.FOnTimer && outside(number(r.FTime), 0, 100000000))
        return failure(5511, at(down_col::Time), {dev, rule});
    const int32_t p = number(r.FPosBit);
    if (outside(p, 0, Memory_Size - 1))
        return failure(5512, at(down_col::PositionByte), {dev, rule, Memory_Size - 1});
    if (p + n > Memory_Size)
        return failure(5513, at(down_col::PositionByte), {dev, rule, Memory_Size});
    return std::nullopt;
}

} // namespace

std::string LoRaWANFailure::format(const StringTable& table) const {
    return format_text(table.text(message), args);
}

int CheckStringHex(std::string_view text, int64_t length) {
    // The text is trimmed and upper-cased first, so " ab12 " passes as a length-4 value. A
    // non-ASCII character counts once toward the length and then fails as a non-digit.
    const std::string value = to_upper_ascii(trim_view(text));
    if (count_characters(value) != length)
        return 1;
    for (const char c : value)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return 2;
    return 0;
}

std::optional<LoRaWANFailure> Check_Data(const LoRaWANDeviceList& list, bool mode_master) {
    const std::span<const TDeviceLoRa> devices = list.devices();
    for (size_t i = 0; i < devices.size(); ++i) {
        const TDeviceLoRa& d = devices[i];
        if (trim_view(d.FDeviceEUI).empty())
            continue;
        const int dev = static_cast<int>(i) + 1;
        // In end-node mode the first row (i 0) skips its own fields, but its rules below are still
        // checked.
        if (mode_master || i > 0)
            if (auto f = check_device(d, dev))
                return f;
        // Rules are numbered from 1 in list order, so the message names the row the user sees in
        // the rule table.
        for (size_t k = 0; k < d.UpLinkRules.size(); ++k)
            if (d.UpLinkRules[k].FEnable)
                if (auto f = check_uplink(d.UpLinkRules[k], dev, static_cast<int>(k) + 1))
                    return f;
        for (size_t k = 0; k < d.DownLinkRules.size(); ++k)
            if (d.DownLinkRules[k].FEnable)
                if (auto f = check_downlink(d.DownLinkRules[k], dev, static_cast<int>(k) + 1))
                    return f;
    }
    return std::nullopt;
}

// These wrappers expose the unnamed-namespace checks, so the CSV import can test one record before
// adding it.
std::optional<LoRaWANFailure> check_device_fields(const TDeviceLoRa& device, int device_number) {
    return check_device(device, device_number);
}

std::optional<LoRaWANFailure> check_uplink_rule(const TRuleLoRa& rule, int device_number, int rule_number) {
    return check_uplink(rule, device_number, rule_number);
}

std::optional<LoRaWANFailure> check_downlink_rule(const TRuleLoRa& rule, int device_number, int rule_number) {
    return check_downlink(rule, device_number, rule_number);
}

} // namespace tessera
