// The service's base URL ("http://" host [":" port]), fixed when the module is
// built. The module links base_url.cpp, compiled with KESTROVE_BASE_URL; test
// programs that link the client code directly provide their own definition.
#pragma once

#include "platform/text.h"

const WideString& ServiceBaseUrl();
