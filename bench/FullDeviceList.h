/*
 * Builds a filled LoRaWAN device list for the benchmarks: every slot of LoRaWANDeviceList gets its
 * own Device EUI, the same keys and settings, and as many uplink and downlink rules as
 * DeviceListShape asks for. With csv_quoting set, names and mnemonics carry characters that a CSV
 * export has to quote.
 */
#pragma once

// The largest LoRaWAN device list, shared by the benchmarks: 1000 devices that pass every check, each with
// its rules.
#include "core/lorawan/DeviceLoRa.h"

#include <cstdio>
#include <string>

namespace tessera::bench {

struct DeviceListShape {
    // Rules appended to each device; zero or a negative count leaves that rule list empty, because
    // the loop does not run.
    int uplink_rules = 10;
    int downlink_rules = 10;
    // Names and mnemonics holding the CSV delimiter and quotes, which an export must quote.
    bool csv_quoting = false;
};

// Fills every one of LoRaWANDeviceList::Size slots in order and returns the list by value.
inline LoRaWANDeviceList full_device_list(const DeviceListShape& shape = {}) {
    LoRaWANDeviceList list;
    for (int i = 0; i < LoRaWANDeviceList::Size; ++i) {
        TDeviceLoRa& d = list[i];
        char eui[17];
        // Eleven fixed characters plus five hex digits make 16 characters, and the NUL needs the
        // 17th byte; i = 255 gives "70B3D57ED00000FF", so EUIs stay distinct while i is below
        // 0x100000.
        std::snprintf(eui, sizeof eui, "70B3D57ED00%05X", i);
        d.FDeviceEUI = eui;
        d.FJoinEUI = "0000000000000001";
        // Numbering starts at 1: device 0 is "Sensor 1", or "Sensor; hall 1" with csv_quoting.
        d.FDeviceName = (shape.csv_quoting ? "Sensor; hall " : "Sensor ") + std::to_string(i + 1);
        d.FActMethod = i % 2 == 0 ? Act_Meth_ABP : Act_Meth_OTAA;
        d.FNetSessKey = "000102030405060708090A0B0C0D0E0F";
        d.FAppSessKey = "101112131415161718191A1B1C1D1E1F";
        d.FAppKey = "20E944A6F321D02E10EFCD020546FEFA";
        d.FDevAdd = "26011BDA";
        d.FClassLoRa = "A";
        d.FDiagTimeOut = "3600000";
        d.FRX2Datarate = "SF9BW125";
        d.FMnemonic = shape.csv_quoting ? "Line 7 \"tank\" level" : "Line 7 tank level";
        for (int k = 0; k < shape.uplink_rules; ++k) {
            TRuleLoRa& up = d.UpLinkRules.emplace_back();
            up.FPort = std::to_string(k + 1);
            up.FStartTest = "0";
            up.FLenTest = "2";
            up.FHexTest = true;
            up.FValueTest = "0A0B";
            up.FStartBit = "2";
            up.FNumBits = "4";
            // Each uplink rule starts 4 bits after the one before: k = 3 gives position "12".
            up.FPosBit = std::to_string(k * 4);
            up.FMnemonic = "Uplink value " + std::to_string(k);
        }
        for (int k = 0; k < shape.downlink_rules; ++k) {
            TRuleLoRa& down = d.DownLinkRules.emplace_back();
            down.FPort = std::to_string(k + 100);
            down.FStartBit = "0";
            down.FNumBits = "4";
            down.FOnTimer = true;
            down.FTime = "60000";
            // Downlink positions start at 800 and step by 4: k = 9 gives "836".
            down.FPosBit = std::to_string(800 + k * 4);
            down.FMnemonic = "Downlink value " + std::to_string(k);
        }
    }
    return list;
}

} // namespace tessera::bench
