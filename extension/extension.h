// The object of one instance of KestroveGameAPI in a running frame: its
// configuration, the current answer, the request threads and the answer queue,
// and every action, condition and expression member that the runtime reaches
// through the dispatcher.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "extension/answer_kinds.h"
#include "extension/api_response.h"
#include "extension/exchange_watch.h"
#include "extension/request_description.h"
#include "platform/outcome.h"
#include "platform/text.h"
#include "platform/thread_runner.h"
#include "sdk/host_bridge.h"
#include "sdk/runtime.h"

// A consistent copy of the configuration strings, taken in one go by a request
// thread; the request is composed and signed from this one copy.
struct ConfigSnapshot {
    WideString baseUrl;
    WideString gameId;
    WideString privateKey;
    WideString username;   // percent-encoded
    WideString userToken;  // percent-encoded
    WideString guestName;  // percent-encoded
};

// How long destruction waits for the requests still in flight before it stops
// them. The HTTP client's time-outs alone would let one request hold the game
// for minutes (a connection the network drops, a service that trickles its
// answer); a request that the service takes within this while still reaches it.
inline constexpr std::chrono::seconds kDestructionWait{5};

// The stack each request thread reserves. The deepest path of a request
// (composing, signing, the HTTP client's exchange with its name lookup and
// sockets, reading a file) uses about 40 KB natively and about 70 KB under
// Wine; the rest is margin. The default would reserve 8 MB (Linux) or 1 MB
// (Windows) per request in flight, which a 32-bit game's 2 GB exhaust at about
// two thousand requests.
inline constexpr std::size_t kRequestStackBytes = 256 * 1024;
// How long a request thread that has finished waits for the next request
// before it ends: a game that sends request after request keeps its threads,
// and one that stops sending holds none for long.
inline constexpr std::chrono::seconds kIdleThreadWait{2};
// How long the first of those stays awake: a request sent from the event of
// an answer then costs the game no wake of a sleeping thread, which on some
// machines costs as much as starting one.
inline constexpr std::chrono::microseconds kIdleThreadSpin{200};

class Extension {
public:
    Extension(fusion::ObjectRecord* objectRecord, fusion::EditData* editData, void* createData);
    ~Extension();
    Extension(const Extension&) = delete;
    Extension& operator=(const Extension&) = delete;

    // --- Framework part (must stay first) ---
    fusion::RunHeader* runHeader;
    fusion::ObjectRecord* objectRecord;
    Edif::HostBridge bridge;

    // --- Configuration ---
    ConfigSnapshot Config() const;
    // A sign-in's identity, replaced in one update so that no request is
    // composed from one sign-in's name and another's token. An absent value
    // keeps what is stored (a credentials-file line that was not read).
    // `config` receives the pair stored afterwards, which the sign-in sends.
    void StoreIdentity(std::optional<WideString> encodedUsername,
                       std::optional<WideString> encodedUserToken, ConfigSnapshot& config);

    // Actions 2, 38, 39: run on the main thread, no request. The guest name and
    // the game ID are stored percent-encoded, the private key as given.
    void SetGuestName(const WideChar* text);
    void SetGameId(const WideChar* text);
    void SetPrivateKey(const WideChar* text);

    // --- Request pipeline ---
    WideString SignRequest(const WideString& pathAndQuery, const ConfigSnapshot& config) const;
    // Signs with `config`, the snapshot the request was composed from, and sends.
    // Never throws and never returns null.
    std::unique_ptr<ApiResponse> SendRequest(const WideString& pathAndQuery, RequestType type,
                                             const ConfigSnapshot& config);

    // --- Background requests and delivery ---
    // The one way a request starts. On a thread of its own it takes one
    // configuration snapshot, runs the description's preparation, composes,
    // signs and sends from that snapshot, and posts the answer with the
    // description's condition. `arguments` are copies of the action's own.
    void StartRequest(const RequestDescription& request, RequestArguments arguments);
    // Hands `work` over to a thread of its own, with a small stack, and returns
    // at once: the thread of every request, and of actions 30 and 33, which
    // send nothing. The main thread never starts or joins one itself. The
    // reason, with nothing run, when nothing could be handed over; `unstarted`
    // is told, on another thread, when no thread could be started for it.
    platform::Outcome<void> StartThread(
        std::function<void()> work,
        std::function<void(const std::string& reason)> unstarted = nullptr);
    void PostResponse(std::unique_ptr<ApiResponse> response, std::int32_t conditionId);
    std::int32_t DeliverResponses();
    bool RequestFinished();     // conditions 0 to 30
    bool AnyRequestFinished();  // condition 31
    // Request threads started and not yet joined; for tests and the load check.
    std::size_t ThreadCount() const { return runner.ThreadCount(); }

    // --- Reading the current answer ---
    // The current answer's parsed body when its kind is `type`, else null.
    const nlohmann::json* ReadAnswer(RequestType type) const;
    // Any kind.
    const nlohmann::json* ReadAnyAnswer() const;
    const WideChar* TextResult(const WideString& text);
    // UTF-8 text, widened straight into the runtime's copy.
    const WideChar* TextResult(std::string_view utf8);
    const WideChar* EmptyText();

    // General expressions 0-6, 56, 57.
    const WideChar* GetResponseJson();
    const WideChar* GetRequestTypeName();
    const WideChar* GetSuccess();
    const WideChar* GetMessage();
    const WideChar* GetUsername();
    const WideChar* GetUserToken();
    const WideChar* GetGuestName();
    const WideChar* GetGameId();
    const WideChar* GetPrivateKey();

    // --- Users and authentication: actions 0, 1, 3, 4; expressions 7-19 ---
    void Authenticate(const WideChar* username, const WideChar* userToken);
    void AuthenticateFromFile();
    void FetchUserByName(const WideChar* username);
    void FetchUserById(int userId);
    int GetUserCount();
    const WideChar* GetUserDeveloperName(int index);
    const WideChar* GetUserUsername(int index);
    int GetUserId(int index);
    const WideChar* GetUserDeveloperDescription(int index);
    const WideChar* GetUserAvatarUrl(int index, int pathNumber);
    const WideChar* GetUserDeveloperWebsite(int index);
    const WideChar* GetUserStatus(int index);
    const WideChar* GetUserType(int index);
    const WideChar* GetUserLastLoggedIn(int index);
    int GetUserLastLoggedInTimestamp(int index);
    const WideChar* GetUserSignedUp(int index);
    int GetUserSignedUpTimestamp(int index);

    // --- Sessions: actions 5-9 ---
    void OpenSession();
    void PingSession();
    void PingSessionWithStatus(const WideChar* status);
    void CheckSession();
    void CloseSession();

    // --- Friends and server time: actions 36, 37; expressions 46-55 ---
    void FetchFriends();
    void FetchTime();
    int GetFriendCount();
    int GetFriendId(int index);
    int GetTimeYear();
    int GetTimeMonth();
    int GetTimeDay();
    int GetTimeHour();
    int GetTimeMinute();
    int GetTimeSecond();
    int GetTimeTimestamp();
    const WideChar* GetTimeZone();

    // --- Data store: actions 20-29; expressions 42-45 ---
    void FetchGameData(const WideChar* key);
    void GetGameDataKeys(const WideChar* pattern);
    void RemoveGameData(const WideChar* key);
    void SetGameData(const WideChar* key, const WideChar* data);
    void UpdateGameData(const WideChar* key, const WideChar* value, const WideChar* operation);
    void FetchPlayerData(const WideChar* key);
    void GetPlayerDataKeys(const WideChar* pattern);
    void RemovePlayerData(const WideChar* key);
    void SetPlayerData(const WideChar* key, const WideChar* data);
    void UpdatePlayerData(const WideChar* key, const WideChar* value, const WideChar* operation);
    const WideChar* GetData();
    int GetDataKeyCount();
    const WideChar* GetDataKey(int index);
    const WideChar* GetUpdatedData();

    // --- Data store from files: actions 30-35 ---
    void WriteUnusedFileActionNote(const WideChar* first, const WideChar* second);  // 30, 33
    void SetGameDataFromFile(const WideChar* key, const WideChar* path);
    void UpdateGameDataFromFile(const WideChar* key, const WideChar* path,
                                const WideChar* operation);
    void SetPlayerDataFromFile(const WideChar* key, const WideChar* path);
    void UpdatePlayerDataFromFile(const WideChar* key, const WideChar* path,
                                  const WideChar* operation);

    // --- Scores: actions 10, 11, 13, 40; expressions 21-29 ---
    void AddScore(const WideChar* score, int sort, int tableId, const WideChar* extraData);
    void AddGuestScore(const WideChar* score, int sort, int tableId, const WideChar* extraData);
    void FetchScores(int tableId, int limit, int betterThan, int worseThan);
    void FetchScoresAsPlayer(int tableId, int limit, int betterThan, int worseThan);
    int GetScoreCount();
    const WideChar* GetScoreUser(int index);
    int GetScoreUserId(int index);
    const WideChar* GetScoreGuest(int index);
    const WideChar* GetScoreText(int index);
    int GetScoreSort(int index);
    const WideChar* GetScoreExtraData(int index);
    const WideChar* GetScoreStored(int index);
    int GetScoreStoredTimestamp(int index);

    // --- Score tables and ranks: actions 12, 14; expressions 20, 30-34 ---
    void FetchRank(int sort, int tableId);
    void FetchScoreTables();
    int GetRank();
    int GetTableCount();
    const WideChar* GetTableName(int index);
    int GetTableId(int index);
    const WideChar* GetTableDescription(int index);
    int GetTablePrimary(int index);

    // --- Trophies: actions 15-19; expressions 35-41 ---
    void FetchTrophy(int trophyId);
    void FetchAllTrophies();
    void FetchAchievedTrophies();
    void AchieveTrophy(int trophyId);
    void RevokeTrophy(int trophyId);
    int GetTrophyCount();
    const WideChar* GetTrophyTitle(int index);
    int GetTrophyId(int index);
    const WideChar* GetTrophyDescription(int index);
    const WideChar* GetTrophyDifficulty(int index);
    const WideChar* GetTrophyImageUrl(int index);
    const WideChar* GetTrophyAchieved(int index);

    // --- Fallbacks for numbers without a linked member ---
    void UnlinkedAction(int number);
    std::intptr_t UnlinkedCondition(int number);
    std::intptr_t UnlinkedExpression(int number);

private:
    // The body of a request thread started by StartRequest.
    void RunRequest(const RequestDescription& request, RequestArguments& arguments);
    // Waits for the request threads still at work, for kDestructionWait at
    // most, then stops the exchanges of those still running and says so in a
    // trace line. Main thread, at destruction.
    void StopRequestsStillRunning();
    // One configuration string copied, or replaced, under configMutex.
    WideString ConfigValue(const WideString& field) const;
    void Assign(WideString& field, WideString value);

    // Configuration strings: read by request threads and the main thread,
    // written by the main thread and the authentication workers. configMutex is
    // held for one copy or one assignment only.
    mutable std::mutex configMutex;
    WideString baseUrl;
    WideString gameId;
    WideString privateKey;
    WideString username;
    WideString userToken;
    WideString guestName;

    // A delivery in progress, told by the destructor that an event of it
    // destroyed the object; `outer` is a delivery the events of which started
    // this one.
    struct DeliveryWatch {
        bool destroyed;
        DeliveryWatch* outer;
    };

    // Main thread only. unstartedAnswers holds the answers without a body of
    // requests whose thread could not start, delivered first at the next frame.
    std::unique_ptr<ApiResponse> currentResponse;
    std::deque<std::unique_ptr<ApiResponse>> unstartedAnswers;
    DeliveryWatch* deliveryWatch = nullptr;

    // The exchanges of this object's requests, stopped together at destruction.
    ExchangeGroup exchanges;
    // The threads of this object's requests, started and joined off the main thread.
    platform::ThreadRunner runner{kRequestStackBytes, kIdleThreadWait, kIdleThreadSpin};
    // Request threads that have started and not yet ended their work, so that
    // destruction can wait for them; runningMutex guards the count.
    std::mutex runningMutex;
    std::condition_variable requestEnded;
    std::size_t requestsRunning = 0;

    // queueMutex guards responseQueue and nothing else. Request threads hold it
    // only to append; the main thread only try-locks it, to take the whole queue
    // out, and never holds it while the game's events run.
    std::mutex queueMutex;
    std::deque<std::unique_ptr<ApiResponse>> responseQueue;
};
