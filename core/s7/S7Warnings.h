#pragma once

#include "core/editing/RowWarning.h"

#include <vector>

namespace tessera {

struct S7Tables;

// Tables an S7comm warning points into (RowWarning::table).
constexpr int Warn_S7_Read = 0;
constexpr int Warn_S7_Write = 1;

constexpr int Msg_S7_Write_Overlap = 5272;
constexpr int Msg_S7_Read_Overlap = 5273;

// Faults between rows that Controllo_dati lets pass, read table first: an active read rule landing on
// converter bytes (Position with the size of its data type) that an earlier active read rule fills, and an
// active write rule writing PLC bytes that an earlier active write rule writes in the same PLC address, area
// and data block. Bits count on their own: two Bit rules on different bits of one byte do not overlap.
// Reading the same PLC bytes twice, or writing two PLCs from the same converter bytes, is no fault.
std::vector<RowWarning> S7_Warnings(const S7Tables& tables);

} // namespace tessera
