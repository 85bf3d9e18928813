#include "Cli.h"

#include "core/common/Error.h"
#include "core/compiler/Compiler.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_compile(const Args& arguments, std::ostream& out, std::ostream& err) {
    Args args = arguments;
    const std::string out_option = take_option(args, "--out");
    for (const std::string& a : args)
        if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option " + a);
    if (args.size() != 1)
        throw UsageError(args.empty() ? "the project folder is missing" : "only one project folder may be given");

    const std::filesystem::path project = args[0];
    std::error_code ec;
    if (!std::filesystem::is_directory(project, ec)) {
        err << "tessera-cli compile: " << project.string() << " is not a configuration folder\n";
        return Exit_Failure;
    }
    const std::filesystem::path bin = out_option.empty() ? project / "bin" : std::filesystem::path(out_option);

    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(project));
    // Only after a successful compilation, so that a failure leaves no new folder behind either.
    std::filesystem::create_directories(bin, ec);
    if (ec)
        throw Error("Cannot create folder " + bin.string() + ": " + ec.message());
    compiler.Write_Bank_Files(bin);

    out << (bin / "bank1.bin").string() << ": " << compiler.Bank1().size() << " bytes\n"
        << (bin / "bank2.bin").string() << ": " << compiler.Bank2().size() << " bytes\n";
    return Exit_OK;
}

} // namespace tessera::cli
