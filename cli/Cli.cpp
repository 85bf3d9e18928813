/*
 * Dispatches the command line of tessera-cli: the first word picks an entry of the Commands table,
 * and its function runs on the remaining words with the output and error streams. The same table
 * supplies every synopsis, for the general help, for "COMMAND --help" and for the usage line after
 * a usage error. Exceptions leaving a command become exit codes: UsageError gives Exit_Usage with
 * the synopsis, and any other std::exception gives Exit_Failure with its message.
 */
#include "Cli.h"

#include <ostream>

namespace tessera::cli {
namespace {

// One command: the name is matched exactly against the first word, the synopsis may span several
// lines that carry their own indentation, and run receives the arguments without the command name.
struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const Args&, std::ostream&, std::ostream&);
};

// Table order is the order of the help listing; run_cli searches it in that order and runs the
// first entry whose name matches.
constexpr Command Commands[] = {
    {"language",
     "language export [--workspace DIR] [--language NAME]   print the string table as a language file\n"
     "  language check FILE [--against English.lng]      list what a translation lacks or gets wrong",
     cmd_language},
    {"new", "new NAME [--workspace DIR]               create a configuration under the workspace's PROJECTS", cmd_new},
    {"validate",
     "validate [--strict] PROJECT_DIR          check the project files as OK does (--strict: warnings fail)",
     cmd_validate},
    {"resave", "resave PROJECT_DIR                       load, check and rewrite the project files", cmd_resave},
    {"compile", "compile PROJECT_DIR [--out DIR]          write bank1.bin and bank2.bin", cmd_compile},
    {"inspect", "inspect FILE [--json]                    show every field of bank1.bin or bank2.bin, and its SHA-256",
     cmd_inspect},
    {"diff",
     "diff PROJECT_A PROJECT_B [--json]          what differs, field by field (exit 1 when anything does)\n"
     "  diff --images A B [--json]                 the same for two bank files, or the banks of two folders",
     cmd_diff},
    {"export",
     "export devices|uplink|downlink|s7-read|s7-write PROJECT_DIR [--out FILE] [--delimiter ';'|','|tab]\n"
     "                                           write a table as CSV",
     cmd_export},
    {"import",
     "import devices|uplink|downlink|s7-read|s7-write PROJECT_DIR FILE [--replace] [--accept-valid]\n"
     "                                           add (or replace) a table's rows from CSV\n"
     "  import devices ... [--address-from HEX]   devices without an address get the lowest free one from\n"
     "                                           HEX on (default 00000001)",
     cmd_import},
    {"rules",
     "rules copy PROJECT_DIR --from DEV_EUI --to DEV_EUI...|--all [--start POS] [--stride N] [--keep]\n"
     "  rules apply PROJECT_DIR PROFILE.csv --to DEV_EUI...|--all [--start POS] [--stride N] [--keep]\n"
     "                                           copy a device's or a profile's rules to devices, each at its own\n"
     "                                           block of the memory (--keep: add to their rules)",
     cmd_rules},
    {"map",
     "map PROJECT_DIR [--json] [--svg FILE]     each memory's ranges, overlaps and free bytes (--svg: as a picture)",
     cmd_map},
    {"simulate",
     "simulate uplink PROJECT_DIR DEV_EUI PORT HEX [--json]\n"
     "                                           what each uplink rule of the device does with the frame\n"
     "  simulate downlink PROJECT_DIR DEV_EUI MEMORY_HEX [--from POS] [--json]\n"
     "                                           the frames its downlink rules send from those memory bytes",
     cmd_simulate},
    {"report",
     "report PROJECT_DIR [--out FILE.html] [--with-keys] [--language NAME [--workspace DIR]]\n"
     "                                           the configuration on paper: one HTML page with the fingerprints\n"
     "                                           of the compiled images; keys only by their last 4 digits",
     cmd_report},
    {"plc-check",
     "plc-check PROJECT_DIR [--timeout MS] [--json]\n"
     "                                           read every enabled S7comm rule's item from its PLC (never writes)",
     cmd_plc_check},
};

// Each synopsis is printed after two spaces, and its continuation lines bring their own
// indentation.
void print_help(std::ostream& out) {
    out << "Usage: tessera-cli COMMAND [ARGUMENTS]\n"
           "Command-line configurator of the KQ-2231 converter.\n\n"
           "Commands:\n";
    for (const Command& c : Commands)
        out << "  " << c.synopsis << '\n';
    out << "\nPROJECT_DIR is a configuration's folder, or the name of a configuration of the workspace.\n"
           "COMMAND --help shows that command's usage.\n"
           "\nA word that starts with '-' is an option; give such a file or folder name as ./NAME or after --.\n"
           "\nOptions:\n"
           "  --help      show this help\n"
           "  --version   show the version\n\n"
           "Workspace: --workspace DIR, else TESSERA_WORKSPACE, else ~/.local/share/Tessera for an installed\n"
           "program ($XDG_DATA_HOME/Tessera) or the program's own folder for a portable copy.\n\n"
           "Exit status: 0 success, 1 the work failed, 2 bad usage.\n";
}

// "COMMAND --help" (or -h) before any "--": the words after "--" are operands.
bool asks_for_help(const Args& args) {
    // Starts at 1 because args[0] is the command name, and stops at "--": "compile -- --help"
    // passes "--help" on to the command as an operand.
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == "--help" || args[i] == "-h")
            return true;
    return false;
}

// Asked-for usage goes to out with Exit_OK, unlike the usage printed on err after a usage error.
int print_usage(const Command& c, std::ostream& out) {
    out << "Usage: tessera-cli " << c.synopsis << '\n';
    return Exit_OK;
}

} // namespace

int run_cli(const Args& args, std::ostream& out, std::ostream& err) {
    // With no words at all, the help goes to err and the exit status reports bad usage.
    if (args.empty()) {
        print_help(err);
        return Exit_Usage;
    }
    // Help and version are checked before the command table, so no command can use these words as
    // its name.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_help(out);
        return Exit_OK;
    }
    if (args[0] == "--version") {
        out << "tessera-cli " << TESSERA_VERSION << '\n';
        return Exit_OK;
    }
    for (const Command& c : Commands) {
        if (args[0] != c.name)
            continue;
        // Help is checked before the command runs, so "compile DIR --help" prints usage and
        // compiles nothing.
        if (asks_for_help(args))
            return print_usage(c, out);
        try {
            // The command name is dropped, so each command's ParsedArgs sees only its own words.
            return c.run(Args(args.begin() + 1, args.end()), out, err);
        } catch (const UsageError& e) {
            err << "tessera-cli " << c.name << ": " << e.what() << "\nUsage: tessera-cli " << c.synopsis << '\n';
            return Exit_Usage;
        } catch (const std::exception& e) {
            err << "tessera-cli " << c.name << ": " << e.what() << '\n';
            return Exit_Failure;
        }
    }
    // Reached only when no entry of Commands matched the first word.
    err << "tessera-cli: unknown command '" << args[0] << "'; try tessera-cli --help\n";
    return Exit_Usage;
}

} // namespace tessera::cli
