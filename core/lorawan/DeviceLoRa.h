#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// One uplink or downlink rule; the same record serves both lists. Texts are held exactly as typed: the check
// and the compiler interpret them.
struct TRuleLoRa {
    bool FEnable = true;
    std::string FPort;
    std::string FStartTest; // uplink only; empty means no test
    std::string FLenTest;   // uplink only
    bool FHexTest = false;  // uplink only
    std::string FValueTest; // uplink only
    std::string FStartBit;  // byte offset in the frame, despite the name
    std::string FNumBits;   // number of bytes, despite the name
    bool FOnChange = false; // downlink only
    bool FOnCMD = false;    // downlink only
    bool FOnTimer = false;  // downlink only
    std::string FTime;      // downlink only
    std::string FPosBit;    // byte offset in the internal memory, despite the name
    std::string FMnemonic;

    bool operator==(const TRuleLoRa&) const = default;
};

// One LoRaWAN device with the rules it owns. An empty (after trimming) Device EUI marks an unused device.
struct TDeviceLoRa {
    static constexpr int Max_Rules = 1024; // per list: the capacity of a rule table

    bool FEnable = true;
    std::string FDeviceEUI;
    std::string FJoinEUI;
    std::string FDeviceName;
    std::string FActMethod;
    std::string FNetSessKey;
    std::string FAppSessKey;
    std::string FAppKey;
    std::string FDevAdd;
    std::string FClassLoRa;
    std::string FDiagTimeOut;
    std::string FRX2Datarate;
    std::string FMnemonic;
    std::vector<TRuleLoRa> UpLinkRules;   // at most Max_Rules
    std::vector<TRuleLoRa> DownLinkRules; // at most Max_Rules

    bool operator==(const TDeviceLoRa&) const = default;
};

// The devices of the gateway window: always exactly Size records, record i shown in row i+1 of the device
// table. Row operations move whole devices, so every device keeps its own rules.
class LoRaWANDeviceList {
public:
    static constexpr int Size = 1000;

    LoRaWANDeviceList() : devices_(Size) {}

    TDeviceLoRa& operator[](int index) { return devices_.at(static_cast<size_t>(index)); }
    const TDeviceLoRa& operator[](int index) const { return devices_.at(static_cast<size_t>(index)); }
    std::span<TDeviceLoRa> devices() { return devices_; }
    std::span<const TDeviceLoRa> devices() const { return devices_; }

    // Every device back to its defaults: enabled, empty texts, no rules.
    void reset();
    // Removes the device at `index` with its rules and appends an empty device, keeping Size records.
    // Throws std::out_of_range for an index outside the list.
    void Delete_Device_From_List(int index);
    // Inserts an empty device at `index`; the last device and its rules drop out, keeping Size records.
    // Throws std::out_of_range for an index outside the list.
    void Insert_Device_In_List(int index);

    // The same two moves handing back the device that leaves the list, so that an undo can put it back:
    // `take_device` removes the device at `index` (an empty one takes the last place); `put_device` inserts
    // `device` at `index` and returns the last device, which drops out.
    TDeviceLoRa take_device(int index);
    TDeviceLoRa put_device(int index, TDeviceLoRa device);

    bool operator==(const LoRaWANDeviceList&) const = default;

private:
    std::vector<TDeviceLoRa> devices_;
};

// Fixed texts of the device table's drop-downs.
inline constexpr const char* Act_Meth_ABP = "Activation by Personalization [ABP]";
inline constexpr const char* Act_Meth_OTAA = "Over-the-Air Activation [OTAA]";
std::span<const char* const> activation_method_list(); // Act_Meth_SL: ABP, OTAA
std::span<const char* const> device_class_list();      // Class_SL: "A", "C"
// RX2_SL: the 500 kHz list when the RF band text is exactly "US915", else the 125 kHz list; both end with an
// empty entry.
std::span<const char* const> rx2_list_for_band(std::string_view rf_band);

// Device EUI given to device 1 in end-node mode when the file brings none, so its rules are saved.
inline constexpr const char* End_Node_Device_EUI = "7832491195139259";

} // namespace tessera
