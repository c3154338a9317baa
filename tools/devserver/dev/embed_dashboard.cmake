# Writes OUTPUT, a C++ source defining DashboardAssets() with the text of each
# file of NAMES (separated by commas) in DIRECTORY as a raw string literal.
string(REPLACE "," ";" names "${NAMES}")
set(entries "")
foreach(name IN LISTS names)
    set(path "${DIRECTORY}/${name}")
    get_filename_component(extension "${path}" LAST_EXT)
    if(extension STREQUAL ".html")
        set(type "text/html; charset=utf-8")
    elseif(extension STREQUAL ".css")
        set(type "text/css; charset=utf-8")
    else()
        set(type "text/javascript; charset=utf-8")
    endif()
    file(READ "${path}" text)
    string(FIND "${text}" ")dashboard\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${path} holds the raw string delimiter )dashboard\"")
    endif()
    string(APPEND entries "    {\"${name}\", \"${type}\", R\"dashboard(${text})dashboard\"},\n")
endforeach()
file(WRITE "${OUTPUT}" "// Made by embed_dashboard.cmake from the files it names; not edited by hand.
#include \"tools/devserver/dev/dashboard_assets.h\"

namespace kestrove::devserver {

namespace {

const DashboardAsset kAssets[] = {
${entries}};

}  // namespace

std::span<const DashboardAsset> DashboardAssets() {
    return kAssets;
}

}  // namespace kestrove::devserver
")
