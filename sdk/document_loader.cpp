/*
 * Finds the definition document, parses it and hands the tree to the module's SDK object, and also
 * picks the two-letter language code used in the search. ChooseLanguage has to run first for its
 * choice to count, because ModuleDocumentSources copies the code as it stands. LoadDocumentFrom
 * then works only from the sources it is given and records in documentFromDisk which kind of copy
 * it read.
 */
#include "sdk/document_loader.h"

#include <memory>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text_conversion.h"
#include "sdk/diagnostics.h"
#include "sdk/document/document_file.h"
#include "sdk/document/document_search.h"
#include "sdk/document/json_document.h"
#include "sdk/link_check.h"
#include "sdk/module_state.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

constexpr unsigned kLanguageStringId = 720;
constexpr std::size_t kLanguageStringMaxChars = 20;
// Matched as whole Windows locale identifiers, so only these exact values count: 3084, Canadian
// French, falls through to English.
constexpr int kFrenchLanguageId = 1036;
constexpr int kJapaneseLanguageId = 1041;

// Reads the number the way the C library's wide atoi does: leading blanks, a
// sign, digits up to the first non-digit.
long LeadingNumber(const WideString& text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == WIDE(' ') || (text[i] >= WIDE('\t') && text[i] <= WIDE('\r')))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == WIDE('+') || text[i] == WIDE('-'))) {
        negative = text[i] == WIDE('-');
        ++i;
    }
    long value = 0;
    // The bound is tested before each digit, so the value never passes 999999999 and fits a 32-bit
    // long; "1234567890" stops at 123456789.
    for (; i < text.size() && text[i] >= WIDE('0') && text[i] <= WIDE('9') && value < 100000000L;
         ++i) {
        value = value * 10 + (text[i] - WIDE('0'));
    }
    return negative ? -value : value;
}

void SetLanguageCode(const char* code) {
    languageCode[0] = code[0];
    languageCode[1] = code[1];
    languageCode[2] = '\0';
}

int ReportNotFound() {
    ErrorBox("Couldn't find JSON", "JSON file for %s not found on disk or in MFX resources",
             kProjectName);
    return -1;
}

}  // namespace

void ChooseLanguage() {
    WideString text;
    const WideString path(RunningApplicationPath(0));
    // Stays 0 when the string cannot be loaded, which selects "EN" below, as does text without a
    // leading number.
    long id = 0;
    if (platform::LoadFileStringResource(path, kLanguageStringId, kLanguageStringMaxChars, &text)) {
        id = LeadingNumber(text);
    }
    SetLanguageCode(id == kFrenchLanguageId ? "FR" : id == kJapaneseLanguageId ? "JP" : "EN");
}

DocumentSources ModuleDocumentSources() {
    DocumentSources sources;
    sources.modulePath = platform::ModulePath();
    sources.executablePath = platform::ExecutablePath();
    sources.languageCode = languageCode;
    sources.fileExists = &platform::IsExistingFile;
    sources.loadResource = [](std::string* bytes) {
        return platform::LoadModuleResource("EDIF", 102, bytes);
    };
    return sources;
}

int LoadDocumentFrom(fusion::ModuleInterface* moduleInterface, const DocumentSources& sources) {
    std::string bytes;
    // Without a fileExists function the disk search is skipped and the resource is the only
    // source.
    const std::optional<WideString> found =
        sources.fileExists
            ? FindDocumentOnDisk(sources.modulePath, DirectoryPart(sources.executablePath),
                                 sources.languageCode, sources.fileExists)
            : std::nullopt;
    if (found) {
        // A copy on disk wins even when it is broken: the author put it there to
        // be used, and silently falling back would hide the mistake.
        if (const platform::Outcome<void> read = ReadDocumentFile(*found, &bytes); !read) {
            // The exact reason goes only to the log; the error box that follows says no more than
            // that the document was not found.
            DebugLog(kLogWarning, "%s: the definition document %s %s.\n", kProjectName,
                     platform::WideToUtf8(*found).c_str(), read.reason().c_str());
            return ReportNotFound();
        }
        // Set before parsing, so the flag describes the copy that was read even if that copy then
        // fails to parse.
        documentFromDisk = true;
    } else {
        if (!sources.loadResource || !sources.loadResource(&bytes)) {
            return ReportNotFound();
        }
        documentFromDisk = false;
    }

    char error[json::kErrorBufferSize] = {};
    std::unique_ptr<json::Value> root = json::ParseDocument(bytes.c_str(), bytes.size(), error);
    if (root == nullptr) {
        ErrorBox("Error parsing JSON", "JSON file for %s couldn't be parsed:\n%s", kProjectName,
                 error);
        return -1;
    }
    // With an SDK object already present, the document must still parse, but the new tree is
    // dropped and the call succeeds without linking again.
    if (sdk == nullptr) {
        // Owned through the module-wide pointer until the module unloads.
        new SDK(moduleInterface, std::move(root));
        LinkHostedObject();
    }
    return 0;
}

int LoadDefinitionDocument(fusion::ModuleInterface* moduleInterface) {
    try {
        return LoadDocumentFrom(moduleInterface, ModuleDocumentSources());
    } catch (...) {
        // Only running out of memory gets here; there is nothing to show it with.
        return -1;
    }
}

}  // namespace Edif
