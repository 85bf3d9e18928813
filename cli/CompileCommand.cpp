/*
 * Compiles a project folder into its two bank images and writes them to the project's bin folder,
 * or to the folder given by --out. The compiler object carries the compiled images from
 * Compile_Configuration to Write_Bank_Files and then to the size report, so these calls must run
 * in that order. Warnings about S7 rules left out go to err and the sizes go to out. The status is
 * Exit_OK whenever no exception escapes.
 */
#include "Arguments.h"
#include "Cli.h"
#include "ProjectArgument.h"

#include "core/common/Error.h"
#include "core/compiler/BankUsage.h"
#include "core/compiler/Compiler.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

namespace tessera::cli {

int cmd_compile(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--out", true}, Workspace_Option});
    // The one operand, named PROJECT_DIR, is resolved by project_argument together with the parsed
    // options, Workspace_Option among them.
    const std::filesystem::path project = project_argument(args.expect_operands({"PROJECT_DIR"})[0], args);
    const std::optional<std::string> out_option = args.value("--out");
    // Without --out the images go under the project itself, e.g. project/bin/bank1.bin.
    const std::filesystem::path bin = out_option ? std::filesystem::path(*out_option) : project / "bin";

    std::error_code ec;
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(project));
    // Only after a successful compilation, so that a failure leaves no new folder behind either.
    std::filesystem::create_directories(bin, ec);
    if (ec)
        throw Error("Cannot create folder " + bin.string() + ": " + ec.message());
    compiler.Write_Bank_Files(bin);

    // The images are complete for what they hold; a file with more rules than the converter's table says so.
    const S7_Rules_Left_Out& left_out = compiler.S7_Left_Out();
    const std::pair<uint32_t, const char*> sections[] = {{left_out.Read, "S7_Protocol_Read"},
                                                         {left_out.Write, "S7_Protocol_Write"}};
    // A section is reported only when its count is nonzero; a count of 1 prints "rule", and any
    // other count prints "rules".
    for (const auto& [count, section] : sections)
        if (count != 0)
            err << "tessera-cli compile: warning: S7_Protocol.xml: " << count << " enabled rule"
                << (count == 1 ? "" : "s") << " of " << section << " left out: the converter's S7comm table holds "
                << S7_Table_Entries << " rules\n";
    out << (bin / "bank1.bin").string() << ": " << compiler.Bank1().size() << " bytes\n"
        << (bin / "bank2.bin").string() << ": " << compiler.Bank2().size() << " bytes\n";
    // Only bank 2 is set against its capacity as a percentage; bank 1 is reported by size alone.
    const BankUsage bank2{compiler.Bank2().size()};
    out << "bank 2: " << bank2.size << " of " << bank2.capacity << " bytes (" << bank2.percent() << " %)\n";
    return Exit_OK;
}

} // namespace tessera::cli
