#include "core/shell/Configurations.h"

#include "core/common/Text.h"
#include "core/shell/AppValues.h"

#include <algorithm>
#include <system_error>

namespace tessera {
namespace {

// Lower case for ASCII letters and the Latin-1 capitals (U+00C0 to U+00DE, but not the sign U+00D7).
std::string fold_case(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return out;
}

bool is_hidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Any entry of PROJECTS, hidden or not, whose name equals `name` ignoring case.
bool folder_exists_ignoring_case(const std::filesystem::path& dir_projects, const std::string& name) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir_projects, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec) && same_name_ignoring_case(it->path().filename().string(), name))
            return true;
    }
    return false;
}

} // namespace

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && fold_case(a) == fold_case(b);
}

bool is_safe_configuration_name(const std::string& name) {
    if (name == "." || name == "..")
        return false;
    // The workstation cannot create a folder whose name is only blanks.
    if (!name.empty() && trim_view(name).empty())
        return false;
#ifdef _WIN32
    // A drive prefix would take the folder out of PROJECTS too.
    if (name.find(':') != std::string::npos)
        return false;
#endif
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::filesystem::path configuration_folder(const AppValues& app, const std::string& name) {
    if (name.empty() || !is_safe_configuration_name(name))
        return {};
    return app.Dir_Projects / name;
}

int create_configuration(AppValues& app, const std::string& name) {
    if (name.empty())
        return Msg_Name_Empty;
    if (!is_safe_configuration_name(name))
        return Msg_Name_Not_Valid;
    const std::filesystem::path folder = app.Dir_Projects / name;
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && std::filesystem::is_directory(folder, ec))
        return Msg_Name_Exists;
    if (folder_exists_ignoring_case(app.Dir_Projects, name))
        return Msg_Name_Exists;
    ec.clear();
    const bool created = std::filesystem::create_directory(folder, ec);
    if (ec)
        return Msg_Name_Not_Valid;
    if (!created) // appeared meanwhile, or the file system folds a case we do not
        return Msg_Name_Exists;
    std::filesystem::create_directories(folder / "bin", ec);
    if (ec) {
        // A configuration without its bin folder cannot be compiled into; leave nothing half made.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return Msg_Name_Not_Valid;
    }
    app.Name_Project = name;
    app.Dir_Project = folder;
    app.Set_Files();
    return 0;
}

std::vector<std::string> list_configurations(const std::filesystem::path& dir_projects) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir_projects, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        std::string name = it->path().filename().string();
        if (it->is_directory(type_ec) && !is_hidden(name))
            names.push_back(std::move(name));
    }
    // Directory order on Linux file systems is arbitrary; users expect the alphabetical list they know.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& n : names)
        keyed.emplace_back(fold_case(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& k : keyed)
        names.push_back(std::move(k.second));
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (same_name_ignoring_case(names[i], name))
            return static_cast<int>(i);
    return -1;
}

int preselect_configuration(const std::vector<std::string>& names, const std::string& active_name) {
    const int found = Search_Open_Conf(names, active_name);
    if (found >= 0)
        return found;
    return names.empty() ? -1 : 0;
}

std::string active_configuration_name(const AppValues& app) {
    if (app.Dir_Project.empty())
        return {};
    return app.Dir_Project.filename().string();
}

void open_configuration(AppValues& app, const std::string& name) {
    app.Name_Project = name;
    app.Dir_Project = configuration_folder(app, name);
    app.Set_Files();
}

} // namespace tessera
