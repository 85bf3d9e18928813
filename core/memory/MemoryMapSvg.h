#pragma once

#include "core/memory/MemoryMap.h"

#include <string>

namespace tessera {

class StringTable;

struct MemoryMapSvgOptions {
    int bytes_per_line = 64;
    int cell = 12;             // pixels per byte square
    unsigned memories = 0b111; // bit k draws memory k (MemoryKind)
    bool legend = true;
    std::string id_prefix = "mm-"; // keeps ids apart when several pictures share one page
    int legend_groups = 48;        // device or PLC swatches listed before "… and N more"
};

// The map as a standalone SVG document: each memory a grid of byte squares coloured by owner, overlaps hatched
// in the warning colour, the diagnostic position framed, every coloured run titled with its owners, and a
// legend. Texts come from `strings`.
std::string memory_map_svg(const MemoryMap& map, const StringTable& strings, const MemoryMapSvgOptions& options = {});

// Text escaped for XML content and attribute values.
std::string xml_escaped(std::string_view text);

} // namespace tessera
