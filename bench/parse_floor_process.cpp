// The floor under any compilation, as a whole process: parse the three project files with pugixml and touch
// every attribute and text once. bench/compile_vs_floor.sh runs it beside `tessera-cli compile` on the same
// project, so the ratio says how much the compiler adds to reading.
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

size_t touch(pugi::xml_node node) {
    size_t sum = 0;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            sum += static_cast<unsigned char>(a.value()[0]);
        if (n.type() == pugi::node_pcdata)
            sum += static_cast<unsigned char>(n.value()[0]);
        sum += touch(n);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_floor_process PROJECT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    size_t sum = 0;
    for (const char* name : {"ParGen.xml", "S7_Protocol.xml", "LoRaWAN_Gateway.xml"}) {
        pugi::xml_document doc;
        if (!doc.load_file((dir / name).c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single)) {
            std::fprintf(stderr, "%s: not readable\n", name);
            return 1;
        }
        sum += touch(doc);
    }
    // Printed so that the work cannot be optimised away.
    std::printf("%zu\n", sum);
    return 0;
}
