// The data-store requests the load tests send: a key and a value per request,
// the value naming its request so that an answer given to the wrong request
// shows, and what the service has seen of them.
#pragma once

#include <map>
#include <string>

#include "platform/text.h"
#include "tests/faults/local_service.h"

namespace reliability {

// Actions and conditions of the game's data store.
constexpr int kFetchGameData = 20;
constexpr int kSetGameData = 23;
constexpr int kFetchCondition = 13;
constexpr int kSetCondition = 16;
constexpr int kAnyCondition = 31;
constexpr int kGetData = 42;
constexpr int kGetSuccess = 2;
constexpr int kGetMessage = 3;

constexpr char kSetPath[] = "/api/game/v1_2/data-store/set/";

std::string Key(int i);
std::string Value(int i);
WideString Wide(const std::string& ascii);

// The keys of the requests to `path` the service has answered (or is
// answering: it logs each one just before its answer goes out), each with how
// often it came.
std::map<std::string, int> KeysSeen(LocalService& service, const std::string& path);

}  // namespace reliability
