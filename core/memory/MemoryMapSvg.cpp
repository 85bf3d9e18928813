/*
 * Draws a MemoryMap as one SVG picture: for each memory chosen in the options a title, a usage
 * line and a grid of bytes_per_line cells per row, then an optional legend. Writer draws the
 * memories into a body stream first, because the picture's height is known only afterwards, and
 * wraps it with the header, the shared patterns and a white background. While drawing,
 * remember_group records each colour group in order of first use, so the legend, drawn last, lists
 * only groups of the memories shown. memory_map_svg clamps the options before any geometry is
 * computed.
 */
#include "core/memory/MemoryMapSvg.h"

#include "core/lang/StringTable.h"
#include "core/memory/MemoryMapTexts.h"
#include "core/memory/MemoryPalette.h"

#include <algorithm>
#include <map>
#include <span>
#include <sstream>

namespace tessera {
namespace {

// Sizes in SVG user units.
constexpr int Margin = 16;
constexpr int Offset_Column = 44; // byte offsets left of each line
constexpr int Title_Height = 22;
constexpr int Usage_Height = 18;
constexpr int Gap = 18;
constexpr int Legend_Line = 18;

// Equal index lists mean equal owners and equal overlap state, which is what lets a run of bytes
// share one rectangle and one title.
bool same_ranges(const Memory& m, int a, int b) {
    const std::span<const int> x = m.ranges_at(a);
    const std::span<const int> y = m.ranges_at(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

struct LegendGroup {
    std::string label;
    int group = 0;
};

// S7comm groups are named by PLC address, devices by row and name, falling back to the Device EUI
// when the name is empty.
std::string group_label(const MemoryOwner& o, const StringTable& strings) {
    if (o.table == OwnerTable::S7_Read || o.table == OwnerTable::S7_Write)
        return format_text(strings.text(Txt_Legend_PLC), {o.plc_address});
    return format_text(strings.text(Txt_Legend_Device),
                       {std::to_string(o.device), o.device_name.empty() ? o.dev_eui : o.device_name});
}

class Writer {
public:
    Writer(const MemoryMap& map, const StringTable& strings, const MemoryMapSvgOptions& o)
        : map_(map), strings_(strings), o_(o) {}

    std::string svg() {
        const int line_width = o_.bytes_per_line * o_.cell;
        const int width = Margin * 2 + Offset_Column + line_width;
        int y = Margin;
        std::ostringstream body;
        for (const Memory& m : map_.memories) {
            // memories is a bit mask indexed by MemoryKind: 0b101 draws the LoRaWAN memory and the
            // S7comm output area only.
            if (!(o_.memories & (1u << static_cast<unsigned>(m.kind))))
                continue;
            y = draw_memory(body, m, y) + Gap;
        }
        if (o_.legend)
            y = draw_legend(body, y, width);
        const int height = y + Margin;
        std::ostringstream out;
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width << "\" height=\"" << height
            << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
        // Pattern ids carry id_prefix through id(), the same call every url(#...) reference uses,
        // so references always match.
        out << "<defs>\n"
            << "<pattern id=\"" << id("hatch") << "\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\""
            << " patternTransform=\"rotate(45)\"><rect width=\"2.5\" height=\"6\" fill=\"" << colour_hex(Overlap_Colour)
            << "\"/></pattern>\n"
            << "<pattern id=\"" << id("grid") << "\" width=\"" << o_.cell << "\" height=\"" << o_.cell
            << "\" patternUnits=\"userSpaceOnUse\"><path d=\"M " << o_.cell << " 0 L 0 0 0 " << o_.cell
            << "\" fill=\"none\" stroke=\"" << colour_hex(Grid_Colour) << "\" stroke-width=\"1\"/></pattern>\n"
            << "</defs>\n";
        // Written before the body, so the background lies under everything drawn.
        out << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#ffffff\"/>\n";
        out << body.str() << "</svg>\n";
        return out.str();
    }

private:
    std::string id(const char* name) const { return o_.id_prefix + name; }

    // The key pairs the S7comm flag with the group, since device numbers and connection numbers
    // both start at 1 and device 1 must not hide connection 1.
    void remember_group(const MemoryOwner& owner) {
        const bool s7 = owner.table == OwnerTable::S7_Read || owner.table == OwnerTable::S7_Write;
        const auto key = std::make_pair(s7, owner.group);
        if (seen_.emplace(key, true).second)
            groups_.push_back({group_label(owner, strings_), owner.group});
    }

    int draw_memory(std::ostringstream& out, const Memory& m, int y) {
        const int cell = o_.cell;
        const int x0 = Margin + Offset_Column;
        out << "<g class=\"memory\" id=\"" << id(memory_name(m.kind)) << "\">\n";
        out << "<text x=\"" << Margin << "\" y=\"" << y + 15 << "\" font-size=\"14\" font-weight=\"bold\">"
            << xml_escaped(memory_title(m, strings_)) << "</text>\n";
        y += Title_Height;
        out << "<text x=\"" << Margin << "\" y=\"" << y + 12 << "\" fill=\"#444444\">"
            << xml_escaped(memory_usage_text(m, strings_)) << "</text>\n";
        y += Usage_Height;
        // Rows round up: 100 bytes at 32 per row give 4 rows, the last holding 4 bytes.
        const int lines = (m.size + o_.bytes_per_line - 1) / o_.bytes_per_line;
        for (const MemoryRange& r : m.ranges)
            remember_group(r.owner);
        for (int line = 0; line < lines; ++line) {
            const int first = line * o_.bytes_per_line;
            const int last = std::min(first + o_.bytes_per_line, m.size);
            const int ly = y + line * cell;
            out << "<text x=\"" << x0 - 4 << "\" y=\"" << ly + cell - 2 << "\" text-anchor=\"end\" font-size=\""
                << std::max(8, cell - 2) << "\" fill=\"#666666\">" << first << "</text>\n";
            // Runs of bytes with the same owners become one titled rectangle.
            for (int b = first; b < last;) {
                int e = b + 1;
                while (e < last && same_ranges(m, b, e))
                    ++e;
                // The colour comes from the first writer, else the first reader; free runs get no
                // rectangle and show the white background.
                const int shown = m.shown_range(b);
                if (shown >= 0) {
                    const MemoryRange& r = m.ranges[static_cast<size_t>(shown)];
                    out << "<rect x=\"" << x0 + (b - first) * cell << "\" y=\"" << ly << "\" width=\"" << (e - b) * cell
                        << "\" height=\"" << cell << "\" fill=\"" << colour_hex(owner_colour(r.owner.group, r.access))
                        << "\"><title>" << xml_escaped(run_title(m, b, e)) << "</title></rect>\n";
                }
                b = e;
            }
        }
        const int grid_height = lines * cell;
        // The grid covers full rows with one rectangle and the short last row with another, so it
        // stops at the memory's end: 100 bytes at 32 per row give 3 full rows and a tail of 4.
        // pointer-events none keeps the run titles underneath reachable.
        const int full_lines = m.size / o_.bytes_per_line;
        const int tail = m.size % o_.bytes_per_line;
        out << "<rect x=\"" << x0 << "\" y=\"" << y << "\" width=\"" << o_.bytes_per_line * cell << "\" height=\""
            << full_lines * cell << "\" fill=\"url(#" << id("grid") << ")\" stroke=\"" << colour_hex(Grid_Colour)
            << "\" pointer-events=\"none\"/>\n";
        if (tail)
            out << "<rect x=\"" << x0 << "\" y=\"" << y + full_lines * cell << "\" width=\"" << tail * cell
                << "\" height=\"" << cell << "\" fill=\"url(#" << id("grid") << ")\" stroke=\""
                << colour_hex(Grid_Colour) << "\" pointer-events=\"none\"/>\n";
        for (const MemoryOverlap& o : m.overlaps)
            for (int b = o.start; b < o.start + o.length;) {
                const int line = b / o_.bytes_per_line;
                const int e = std::min(o.start + o.length, (line + 1) * o_.bytes_per_line);
                out << "<rect class=\"overlap\" x=\"" << x0 + (b % o_.bytes_per_line) * cell << "\" y=\""
                    << y + line * cell << "\" width=\"" << (e - b) * cell << "\" height=\"" << cell << "\" fill=\"url(#"
                    << id("hatch") << ")\" stroke=\"" << colour_hex(Overlap_Colour) << "\" pointer-events=\"none\"/>\n";
                b = e;
            }
        if (m.diagnostic_position >= 0) {
            const int b = m.diagnostic_position;
            // Inset by one unit on each side so the outline sits inside the cell.
            out << "<rect class=\"diagnostic\" x=\"" << x0 + (b % o_.bytes_per_line) * cell + 1 << "\" y=\""
                << y + (b / o_.bytes_per_line) * cell + 1 << "\" width=\"" << cell - 2 << "\" height=\"" << cell - 2
                << "\" fill=\"none\" stroke=\"" << colour_hex(Diagnostic_Colour) << "\" stroke-width=\"2\"><title>"
                << xml_escaped(format_text(strings_.text(Txt_Diagnostic_At), {std::to_string(b)}))
                << "</title></rect>\n";
        }
        out << "</g>\n";
        // The caller adds Gap before the next memory.
        return y + grid_height;
    }

    // Range ends are shown inclusive, "b-(e-1)"; checking the first byte for overlap is enough,
    // since every byte of a run has the same ranges.
    std::string run_title(const Memory& m, int b, int e) const {
        std::string text = format_text(strings_.text(Txt_Byte), {std::to_string(b)});
        if (e - b > 1)
            text += "-" + std::to_string(e - 1);
        if (m.overlapped(b))
            text += "\n" + strings_.text(Txt_Legend_Overlap);
        for (const int i : m.ranges_at(b))
            text += "\n" + owner_text(m.ranges[static_cast<size_t>(i)].owner, strings_);
        return text;
    }

    void swatch(std::ostringstream& out, int x, int y, const std::string& fill, const std::string& label) const {
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\"" << fill
            << "\" stroke=\"#888888\"/>\n<text x=\"" << x + 18 << "\" y=\"" << y + 10 << "\">" << xml_escaped(label)
            << "</text>\n";
    }

    // Reads groups_, so it must follow every draw_memory call, as svg() does.
    int draw_legend(std::ostringstream& out, int y, int width) const {
        out << "<g class=\"legend\">\n";
        const int column = (width - 2 * Margin) / 2;
        const Rgb sample = owner_colour(1, MemoryAccess::Write);
        swatch(out, Margin, y, colour_hex(sample), strings_.text(Txt_Legend_Write));
        swatch(out, Margin + column, y, colour_hex(owner_colour(1, MemoryAccess::Read)),
               strings_.text(Txt_Legend_Read));
        y += Legend_Line;
        swatch(out, Margin, y, "url(#" + id("hatch") + ")", strings_.text(Txt_Legend_Overlap));
        swatch(out, Margin + column, y, colour_hex(Free_Colour), strings_.text(Txt_Legend_Free));
        y += Legend_Line;
        out << "<rect x=\"" << Margin + 1 << "\" y=\"" << y + 1
            << "\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"" << colour_hex(Diagnostic_Colour)
            << "\" stroke-width=\"2\"/>\n<text x=\"" << Margin + 18 << "\" y=\"" << y + 10 << "\">"
            << xml_escaped(strings_.text(1406)) << "</text>\n";
        y += Legend_Line + 6;
        const int per_line = 3;
        const int group_column = (width - 2 * Margin) / per_line;
        // A negative legend_groups is taken as 0, which shows no group and counts all of them as
        // more.
        const size_t shown = std::min(groups_.size(), static_cast<size_t>(std::max(0, o_.legend_groups)));
        for (size_t i = 0; i < shown; ++i) {
            const int x = Margin + static_cast<int>(i % per_line) * group_column;
            const LegendGroup& g = groups_[i];
            // Each group swatch is split: its write colour on the left half, its read colour on
            // the right.
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"6\" height=\"12\" fill=\""
                << colour_hex(owner_colour(g.group, MemoryAccess::Write)) << "\"/><rect x=\"" << x + 6 << "\" y=\"" << y
                << "\" width=\"6\" height=\"12\" fill=\"" << colour_hex(owner_colour(g.group, MemoryAccess::Read))
                << "\"/>\n<text x=\"" << x + 18 << "\" y=\"" << y + 10 << "\">" << xml_escaped(g.label) << "</text>\n";
            // Moves down after each third group or after the last, so 5 groups take two rows of 3
            // and 2.
            if (i % per_line == per_line - 1 || i + 1 == shown)
                y += Legend_Line;
        }
        if (groups_.size() > shown) {
            out << "<text x=\"" << Margin << "\" y=\"" << y + 10 << "\">"
                << xml_escaped(format_text(strings_.text(Txt_Legend_More), {std::to_string(groups_.size() - shown)}))
                << "</text>\n";
            y += Legend_Line;
        }
        out << "</g>\n";
        return y;
    }

    const MemoryMap& map_;
    const StringTable& strings_;
    const MemoryMapSvgOptions& o_;
    std::map<std::pair<bool, int>, bool> seen_;
    std::vector<LegendGroup> groups_;
};

} // namespace

// Replaces the five XML special characters with entities and any control character other than tab
// and line break, carriage return included, with a space; bytes of 0x80 and above pass unchanged,
// so UTF-8 text survives.
std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters other than tab and line break have no place in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

std::string memory_map_svg(const MemoryMap& map, const StringTable& strings, const MemoryMapSvgOptions& options) {
    MemoryMapSvgOptions o = options;
    // At least one byte per row keeps the row arithmetic away from division by zero, and a cell of
    // at least 4 keeps the inset diagnostic outline, cell - 2 wide, positive; the copy lives for
    // the whole of svg(), since Writer keeps a reference to it.
    o.bytes_per_line = std::max(1, o.bytes_per_line);
    o.cell = std::max(4, o.cell);
    return Writer(map, strings, o).svg();
}

} // namespace tessera
