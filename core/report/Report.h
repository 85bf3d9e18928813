#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

class StringTable;

// Texts of the report, in the update block of the string table.
constexpr int Txt_Report_Title = 1664;
constexpr int Txt_Report_Configuration = 1665;
constexpr int Txt_Report_Folder = 1666;
constexpr int Txt_Report_Created = 1667;
constexpr int Txt_Report_Program = 1668;
constexpr int Txt_Report_Settings = 1669;
constexpr int Txt_Report_Yes = 1670;
constexpr int Txt_Report_No = 1671;
constexpr int Txt_Report_Keys = 1672;
constexpr int Txt_Report_Keys_Hidden = 1673;
constexpr int Txt_Report_Siemens_Address = 1674;
constexpr int Txt_Report_Memory_Map = 1675;
constexpr int Txt_Report_Checks = 1676;
constexpr int Txt_Report_No_Findings = 1677;
constexpr int Txt_Report_Images = 1678;
constexpr int Txt_Report_File = 1679;
constexpr int Txt_Report_Size = 1680;
constexpr int Txt_Report_Sha256 = 1681;
constexpr int Txt_Report_Modified = 1682;
constexpr int Txt_Report_Status = 1683;
constexpr int Txt_Report_Image_Current = 1684;
constexpr int Txt_Report_Image_Older = 1685;
constexpr int Txt_Report_Image_Missing = 1686;
constexpr int Txt_Report_Converter = 1687;
constexpr int Txt_Report_Page = 1688;
constexpr int Txt_Report_Not_Compiled = 1689;
constexpr int Txt_Report_None = 1690;
constexpr int Txt_Report_Device_Count = 1691;
constexpr int Txt_Report_S7_Count = 1692;

struct ReportOptions {
    // The devices' session and application keys in full; otherwise "••••" and their last 4 digits.
    bool show_keys = false;
    std::chrono::system_clock::time_point created = std::chrono::system_clock::now();
    // Empty: the memory map's pictures go in as inline SVG. Otherwise an <img> stands in for each, named this
    // text followed by its number from 1 and ".png", for a renderer that draws no SVG and is handed the pictures
    // under those names.
    std::string map_image_source;
    // Borders and padding set once on each table, not on every cell, and not collapsed: much the same grid to
    // the eye, and a renderer that looks up each cell's neighbours to draw collapsed borders lays it out several
    // times faster. The text's colour is left to the renderer, which draws it black.
    bool plain_tables = false;
    // The headings of each device's rules, of the keys and of the S7comm tables, with the note under a heading,
    // go into the header rows of their table, which a paginating renderer keeps with the table's first row and
    // repeats on every page: for a renderer that cannot keep a heading with what follows it, so that no page
    // ends with a heading whose rows start on the next.
    bool captions_in_tables = false;
};

// The commissioning report of the configuration in `project_dir` as one self-contained HTML page: the
// settings, every device with its rules, the S7comm rules with their PLC operands, the memory map, what the
// windows' checks say and the fingerprints of the compiled images. Texts come from `strings`. A project file
// that cannot be read shows what was read of it and its error among the checks; only an image that exists but
// cannot be read throws (tessera::Error naming it).
std::string Report_Html(const std::filesystem::path& project_dir, const StringTable& strings,
                        const ReportOptions& options = {});

// The page, and the memory map's pictures as SVG by themselves for a renderer that is handed them (see
// ReportOptions::map_image_source): the LoRaWAN memory with its devices, then the two S7comm areas with their
// PLCs, each of a size that fits one page.
struct ReportPage {
    std::string html;
    std::vector<std::string> map_svgs;
};
ReportPage Report_Page(const std::filesystem::path& project_dir, const StringTable& strings,
                       const ReportOptions& options = {});

// A key as the report shows it without show_keys: "••••" and its last 4 characters, or only the dots for a
// text too short to keep most of it hidden; an empty key stays empty.
std::string hidden_key(const std::string& key);

// The local date and time with its offset from UTC, "YYYY-MM-DD HH:MM:SS +hhmm", as the report shows it.
std::string report_time(std::chrono::system_clock::time_point time);

} // namespace tessera
