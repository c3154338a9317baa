/*
 * Keeps message boxes and trace lines in file-level vectors behind one mutex, because the observer
 * is a plain function with no object to carry state. An ObservedBoxes empties the vectors and
 * installs that function, and its destructor uninstalls it; readers get copies taken under the
 * lock. Two free helpers supply documents to the tests.
 */
#include "tests/sdk/document/observed_boxes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/observation.h"
#include "platform/text_conversion.h"

namespace document_test {
namespace {

std::mutex mutex;
std::vector<ObservedBox> boxes;
std::vector<std::string> traceLines;

void Observe(int kind, const WideChar* first, const WideChar* second) {
    const std::lock_guard<std::mutex> lock(mutex);
    // Every other kind is filed as a trace line, and its second text is dropped.
    if (kind == static_cast<int>(platform::Observed::MessageBox)) {
        boxes.push_back({platform::WideToUtf8(first), platform::WideToUtf8(second)});
    } else {
        traceLines.push_back(platform::WideToUtf8(first));
    }
}

}  // namespace

ObservedBoxes::ObservedBoxes() {
    // Clearing before installing drops what an earlier recorder left without losing anything
    // observed afterwards.
    Clear();
    platform::SetObserver(&Observe);
}

ObservedBoxes::~ObservedBoxes() {
    platform::SetObserver(nullptr);
}

std::vector<ObservedBox> ObservedBoxes::Boxes() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return boxes;
}

std::vector<std::string> ObservedBoxes::TraceLines() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return traceLines;
}

void ObservedBoxes::Clear() {
    const std::lock_guard<std::mutex> lock(mutex);
    boxes.clear();
    traceLines.clear();
}

std::unique_ptr<Edif::json::Value> ParseBody(std::string_view body) {
    const std::string document = std::string(kMarker) + std::string(body);
    char error[Edif::json::kErrorBufferSize] = {};
    auto root = Edif::json::ParseDocument(document.data(), document.size(), error);
    // Non-fatal, since ASSERT macros need a void function; the caller still receives the null.
    EXPECT_NE(root, nullptr) << error;
    return root;
}

std::string ShippedDocument() {
    std::ifstream file(KESTROVE_DOCUMENT_PATH, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing " << KESTROVE_DOCUMENT_PATH;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace document_test
