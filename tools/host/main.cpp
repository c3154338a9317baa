// kestrove-host: the stand-in runtime as a program. Each subcommand is one job.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/console.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/program_arguments.h"
#include "platform/text_conversion.h"
#include "platform/utf8_path.h"
#include "tools/host/check_document.h"
#include "tools/host/check_install.h"
#include "tools/host/default_module.h"
#include "tools/host/module_info_report.h"
#include "tools/host/script_output.h"
#include "tools/host/script_player.h"
#include "tools/host/transcript.h"

namespace {

// The exit status for a command line that cannot be understood, kept apart from the 1 that a
// failed start of a play gives.
constexpr int kUsageStatus = 2;

// Shown at the end of the help and used nowhere else here, so a change to the script's statements
// has to be repeated in this text by hand.
const char* const kStatements =
    "A script has one statement a line (# starts a comment):\n"
    "  property \"TITLE\" \"VALUE\" an edit-time property of the instances created after it\n"
    "  editdata \"FILE\"          the next create takes its EDITDATA block from FILE\n"
    "                           (a path relative to the script's directory)\n"
    "  create, destroy          the instance (destroy may also stand in an event)\n"
    "  action N ARGS...         calls action N; expr N ARGS... evaluates expression N\n"
    "  on N ... end             an event: its steps run when condition N is generated\n"
    "  frame [K]                K frames (1)\n"
    "  wait N [MS] [COUNT]      frames until condition N came COUNT (1) times, at most MS\n"
    "                           (10000) milliseconds\n"
    "  sleep MS                 MS milliseconds of real time, with 60 frames a second\n";

// A script is a text a person wrote; anything larger is no script.
constexpr std::size_t kLargestScript = 16u << 20;

// A unique_ptr calls its deleter only for a non-null pointer, so a run without a transcript file
// closes nothing.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The script's text, or why it cannot be read, in the system's words.
platform::Outcome<std::string> ReadScript(const std::string& path) {
    const WideString widePath = platform::Utf8ToWide(path);
    std::string script;
    // The lambda appends each piece before it tests the size. A script that is too large therefore
    // ends up longer than the limit, which is how the test below recognises it.
    const platform::Outcome<void> read =
        platform::ReadRegularFile(widePath, [&script](std::string_view piece) {
            script.append(piece);
            // The limit itself is allowed: 16777216 bytes pass, one more does not.
            return script.size() <= kLargestScript;
        });
    // Tested before `read`, so that an oversized script gets this message whatever the reader
    // reports.
    if (script.size() > kLargestScript) {
        return platform::Fail("cannot read " + path + ": it is larger than a script may be (" +
                              std::to_string(kLargestScript) + " bytes)");
    }
    if (!read) {
        // The system's reason is preferred; when it has none to give, the reader's own stands in.
        const std::string why = platform::WhyFileIsNotReadable(widePath);
        return platform::Fail("cannot read " + path + ": " + (why.empty() ? read.reason() : why));
    }
    return script;
}

// Takes the module as an outcome, not a path, so that a failed search is reported through the
// transcript in the format asked for. Returns 1 when the transcript file, the module's path or the
// script is not to be had, and otherwise what PlayScript returns.
int Play(const std::string& scriptPath, const platform::Outcome<std::string>& module,
         host::PlayOptions options, host::TranscriptFormat format,
         std::optional<host::TraceShown> trace, const std::string& transcriptPath) {
    // Declared before the transcript, which is given its bare pointer: locals are destroyed in
    // reverse, so the file closes only after the transcript is gone.
    std::unique_ptr<std::FILE, FileCloser> copy;
    if (!transcriptPath.empty()) {
        // "wb" empties a file that is already there and keeps line ends as they are written.
        copy.reset(platform::OpenFile(platform::Utf8ToWide(transcriptPath), "wb"));
        if (copy == nullptr) {
            // Goes to stderr because no transcript exists yet at this point.
            std::fprintf(stderr, "kestrove-host: cannot write %s: %s\n", transcriptPath.c_str(),
                         platform::WhyOpenFileFailed().c_str());
            return 1;
        }
    }
    host::Transcript transcript(stdout, format, trace, copy.get());
    if (!module) {
        transcript.Error(module.reason());
        return 1;
    }
    options.modulePath = module.value();
    const platform::Outcome<std::string> script = ReadScript(scriptPath);
    if (!script) {
        transcript.Error(script.reason());
        return 1;
    }
    std::error_code ignored;
    // Made absolute first, because a bare "game.txt" has no parent path; played from /work it
    // gives /work, where the script's relative editdata files are then looked for. The error code
    // keeps a failure here from throwing.
    options.scriptDirectory =
        std::filesystem::absolute(platform::Utf8Path(scriptPath), ignored).parent_path();
    return host::PlayScript(script.value(), options, transcript);
}

// The module named with --module, or the one the rule finds.
platform::Outcome<std::string> ModuleToLoad(const std::string& named) {
    // A named path is taken as it stands, without a look at the disk; whether it loads is found
    // out later. An empty --module value counts as none given.
    return named.empty() ? host::DefaultModulePath(platform::WideToUtf8(platform::ExecutablePath()))
                         : platform::Outcome<std::string>(named);
}

}  // namespace

int main(int argc, char** argv) {
    // Held in a variable so that it lasts until main returns, through all output.
    const platform::Utf8Console console;
    CLI::App app(
        "Plays a game script with the KestroveGameAPI module, loaded through its "
        "exports as the Fusion runtime loads it, and writes what happened.",
        "kestrove-host");
    // KESTROVE_VERSION has to be a string literal, as the compiler joins it to the text before it.
    app.set_version_flag("--version", "kestrove-host " KESTROVE_VERSION);
    app.footer(std::string(host::kDefaultModuleRule) + "\n\n" + kStatements);

    // The parser keeps references to these variables and fills them during parse, so they must be
    // declared before the options and outlive that call. What they hold now is the default for an
    // option that is not given.
    host::PlayOptions options;
    std::string modulePath;
    std::string scriptPath;
    host::TranscriptFormat format = host::TranscriptFormat::JsonLines;
    std::string transcriptPath;
    app.add_option("--module", modulePath, "The module to load")->option_text("PATH");
    // A flag whose value, if any, follows an equals sign, so that "--trace
    // SCRIPT" still plays SCRIPT with every trace line; alone it gives "true".
    std::string traceShown;
    // Used twice: the check below accepts only these keys, and the lookup after parsing turns the
    // text into a choice. "true" is here for --trace on its own.
    const std::map<std::string, host::TraceShown> traceChoices = {
        {"true", host::TraceShown::All},
        {"all", host::TraceShown::All},
        {"warnings", host::TraceShown::Warnings},
        {"none", host::TraceShown::None}};
    CLI::Option* trace =
        app.add_flag("--trace", traceShown,
                     "The module's trace lines: all (--trace alone), only the warnings (every "
                     "line but the start and end of each call), or none. Without it the readable "
                     "form shows the warnings, JSON Lines none")
            ->check(
                [&traceChoices](const std::string& value) {
                    // For the parser an empty string means the value is accepted; any other string
                    // is the error to show.
                    return traceChoices.count(value) > 0
                               ? std::string()
                               : "takes all, warnings or none after an equals sign, not " + value;
                },
                "")
            ->option_text("[=all|warnings|none]");
    // The transformer replaces the name with its enum value before `format` is filled, and refuses
    // names not in the map.
    const std::map<std::string, host::TranscriptFormat> formats = {
        {"jsonl", host::TranscriptFormat::JsonLines},
        {"readable", host::TranscriptFormat::Readable}};
    app.add_option("--format", format,
                   "jsonl (default): JSON Lines, one object a line; readable: for people, with "
                   "the names of conditions and expressions")
        ->transform(CLI::CheckedTransformer(formats))
        ->option_text("jsonl|readable");
    app.add_option("--transcript", transcriptPath,
                   "Also write the JSON Lines transcript to FILE, whatever the format")
        ->option_text("FILE");
    app.add_option("--sleep-limit", options.sleepLimitMs,
                   "Each sleep lasts at most MS milliseconds, with its frames at the same pace: "
                   "for tests that play a script's pauses without their real time")
        ->check(CLI::NonNegativeNumber)
        ->option_text("MS");
    // Not marked as required, since the subcommands run without a script; its absence is tested
    // after parsing.
    app.add_option("SCRIPT", scriptPath, "The game script to play");

    CLI::App* info = app.add_subcommand(
        "info",
        "What the module tells the runtime about itself, and its build (version and the "
        "service's address), as one JSON object. ARGS are not read by the host; the module "
        "sees them on the process's command line.");
    // Separate from modulePath: a --module written before the subcommand's name belongs to playing
    // a script and is not read by info. check-document keeps its own in the same way.
    std::string infoModulePath;
    info->add_option("--module", infoModulePath, "The module to load")->option_text("PATH");
    // Without this the parser would reject the ARGS that are meant for the module.
    info->allow_extras();

    CLI::App* check = app.add_subcommand(
        "check-document",
        "Reads a definition document as the module does at Initialize, then starts the module "
        "with it to show every error box the module's own checks give");
    std::string documentPath;
    std::string checkModulePath;
    // Required only once check-document is chosen; a plain script run is not asked for it.
    check->add_option("FILE", documentPath, "The definition document")->required();
    check->add_option("--module", checkModulePath, "The module whose checks to run")
        ->option_text("PATH");

    CLI::App* install = app.add_subcommand(
        "check-install",
        "Before you build a game for players: says which build of the object the Fusion "
        "installation at FUSION_FOLDER holds, in Extensions and in Data/Runtime, and exits "
        "with status 1 when one of them is a build for a local service (or is missing)");
    std::string fusionFolder;
    install->add_option("FUSION_FOLDER", fusionFolder, "The Fusion installation folder")
        ->required();
    // None at all is allowed, because playing a script has no subcommand; two together are
    // refused.
    app.require_subcommand(0, 1);

    try {
        // The arguments as UTF-8 whatever the system's code page, without the
        // program's name, last first as the parser takes them.
        std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
        // An empty argument list has no program name to remove, and erasing from it would be
        // undefined.
        if (!arguments.empty()) {
            arguments.erase(arguments.begin());
        }
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
        // Thrown inside the try, so that a missing script is reported and given its status like
        // the parser's own errors.
        if (!*info && !*check && !*install && scriptPath.empty()) {
            throw CLI::RequiredError("SCRIPT");
        }
    } catch (const CLI::ParseError& error) {
        // Asking for help or the version also arrives here as an exception. exit() prints the text
        // and returns 0 for those, which is kept; every other code of the parser becomes 2.
        const int status = app.exit(error);
        return status == 0 ? 0 : kUsageStatus;
    }
    // Answered first and without ModuleToLoad: this command reads an installation folder and needs
    // no module path.
    if (*install) {
        return host::CheckInstall(fusionFolder, stdout);
    }
    if (*check) {
        // The outcome is handed over unopened, so a module that was not found is left to
        // CheckDocument to deal with.
        return host::CheckDocument(documentPath, ModuleToLoad(checkModulePath), stdout);
    }
    if (*info) {
        const platform::Outcome<std::string> module = ModuleToLoad(infoModulePath);
        if (!module) {
            // Written to stdout as a JSON object, so whoever reads the command's output gets JSON
            // on failure too.
            host::WriteLine(stdout, {{"error", module.reason()}});
            return 1;
        }
        return host::ReportModuleInfo(module.value(), stdout);
    }
    // An empty optional means --trace was not given, which differs from "none": the transcript
    // then goes by its format. "--trace=warnings" gives Warnings, and --trace alone gives "true"
    // and so All. at() finds its key because the check has already turned other values away.
    const std::optional<host::TraceShown> shown =
        trace->count() > 0 ? std::optional(traceChoices.at(traceShown)) : std::nullopt;
    return Play(scriptPath, ModuleToLoad(modulePath), options, format, shown, transcriptPath);
}
