// kestrove-host: the stand-in runtime as a program. Each subcommand is one job.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/process.h"
#include "platform/text_conversion.h"
#include "tools/host/check_document.h"
#include "tools/host/module_info_report.h"
#include "tools/host/script_player.h"
#include "tools/host/transcript.h"

namespace {

constexpr int kUsageStatus = 2;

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

// Where the build tree puts the module, seen from tools/host/ of the same tree.
std::string DefaultModulePath() {
    const std::filesystem::path program(platform::WideToUtf8(platform::ExecutablePath()));
    return (program.parent_path() / ".." / ".." / "module" / "KestroveGameAPI.mfx")
        .lexically_normal()
        .string();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int Play(const std::string& scriptPath, host::PlayOptions options, host::TranscriptFormat format,
         std::optional<host::TraceShown> trace, const std::string& transcriptPath) {
    std::unique_ptr<std::FILE, FileCloser> copy;
    if (!transcriptPath.empty()) {
        copy.reset(std::fopen(transcriptPath.c_str(), "wb"));
        if (copy == nullptr) {
            std::fprintf(stderr, "kestrove-host: cannot write %s\n", transcriptPath.c_str());
            return 1;
        }
    }
    host::Transcript transcript(stdout, format, trace, copy.get());
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        transcript.Error("cannot read " + scriptPath);
        return 1;
    }
    const std::string script((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    std::error_code ignored;
    options.scriptDirectory = std::filesystem::absolute(scriptPath, ignored).parent_path();
    return host::PlayScript(script, options, transcript);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Plays a game script with the KestroveGameAPI module, loaded through its "
        "exports as the Fusion runtime loads it, and writes what happened.",
        "kestrove-host");
    app.set_version_flag("--version", "kestrove-host " KESTROVE_VERSION);
    app.footer(std::string("The module defaults to ../../module/KestroveGameAPI.mfx from this "
                           "program's directory,\nwhere the build puts it.\n\n") +
               kStatements);

    host::PlayOptions options;
    options.modulePath = DefaultModulePath();
    std::string scriptPath;
    host::TranscriptFormat format = host::TranscriptFormat::JsonLines;
    std::string transcriptPath;
    app.add_option("--module", options.modulePath, "The module to load")->option_text("PATH");
    // A flag whose value, if any, follows an equals sign, so that "--trace
    // SCRIPT" still plays SCRIPT with every trace line; alone it gives "true".
    std::string traceShown;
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
                    return traceChoices.count(value) > 0
                               ? std::string()
                               : "takes all, warnings or none after an equals sign, not " + value;
                },
                "")
            ->option_text("[=all|warnings|none]");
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
    app.add_option("SCRIPT", scriptPath, "The game script to play");

    CLI::App* info = app.add_subcommand(
        "info",
        "What the module tells the runtime about itself, and its build (version and the "
        "service's address), as one JSON object. ARGS are not read by the host; the module "
        "sees them on the process's command line.");
    std::string infoModulePath = DefaultModulePath();
    info->add_option("--module", infoModulePath, "The module to load")->option_text("PATH");
    info->allow_extras();

    CLI::App* check = app.add_subcommand(
        "check-document", "Reads a definition document as the module does at Initialize");
    std::string documentPath;
    check->add_option("FILE", documentPath, "The definition document")->required();
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
        if (!*info && !*check && scriptPath.empty()) {
            throw CLI::RequiredError("SCRIPT");
        }
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : kUsageStatus;
    }
    if (*info) {
        return host::ReportModuleInfo(infoModulePath, stdout);
    }
    if (*check) {
        return host::CheckDocument(documentPath, stdout);
    }
    const std::optional<host::TraceShown> shown =
        trace->count() > 0 ? std::optional(traceChoices.at(traceShown)) : std::nullopt;
    return Play(scriptPath, options, format, shown, transcriptPath);
}
