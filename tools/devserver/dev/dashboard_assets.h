// The dashboard's page, style sheet and script (dashboard/ beside this file),
// built into the program so that it needs nothing else at run time, and
// nothing from the network.
#pragma once

#include <span>
#include <string_view>

namespace kestrove::devserver {

struct DashboardAsset {
    std::string_view name;         // "dashboard.js"
    std::string_view contentType;  // null-terminated
    std::string_view text;
};

std::span<const DashboardAsset> DashboardAssets();

}  // namespace kestrove::devserver
