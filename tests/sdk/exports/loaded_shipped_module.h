// The built module, or a sandboxed copy of it with a document beside it,
// loaded and started by the stand-in runtime the way the runtime does it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tools/host/loaded_module.h"
#include "tools/host/module_sandbox.h"
#include "tools/host/observation.h"
#include "tools/host/stand_in_runtime.h"

namespace exports_test {

// The shipped definition document, marker line included.
std::string ShippedDocument();

class ModuleFixture : public testing::Test {
protected:
    void SetUp() override { host::ObservationLog::Clear(); }
    void TearDown() override {
        module.reset();
        sandbox.reset();
    }

    // Loads the built module, or a copy with `documents` (name, bytes) beside it.
    void Load(std::initializer_list<std::pair<std::string, std::string>> documents = {},
              bool runtime25 = true);
    host::LoadedModule& Module() { return *module; }
    host::StandInRuntime& Runtime() { return *runtime; }

    std::unique_ptr<host::StandInRuntime> runtime;
    std::unique_ptr<host::ModuleSandbox> sandbox;
    std::unique_ptr<host::LoadedModule> module;
};

}  // namespace exports_test
