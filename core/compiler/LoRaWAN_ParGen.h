#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tessera {

// The compiler's LoRaWAN settings record, filled from ParGen.xml and read by the device image and the
// concentrator text. RF band codes: 0 EU868, 1 US915, 2 KR920, 3 AS923.
struct TLoRaWAN_ParGen {
    bool ModeMaster = false;
    int32_t RF_Band = 0;
    std::string Server_Add;
    std::string Server_Port_Up;
    std::string Server_Port_Down;
    std::string KA_Interval;
    std::string NetworkType;
    std::array<uint8_t, 8> JoinEUI{};
    uint8_t Activation_method = 0;
    std::array<uint8_t, 16> DevNAME{};
    std::array<uint8_t, 4> Dev_Address{};
    std::array<uint8_t, 16> NwkSKey{};
    std::array<uint8_t, 16> AppSKey{};
    std::array<uint8_t, 16> AppKey{};
    uint8_t LoRaWAN_Class = 0;
};

} // namespace tessera
