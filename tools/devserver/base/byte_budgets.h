// What the local service keeps of what comes to it from outside, in bytes.
// Any page in the developer's browser can send it requests, so every buffer
// that a request fills has a budget here, checked before it grows; a count
// alone (of headers, of faults) is no bound when each item may be megabytes.
// tools/devserver/README.md ("Limits") lists the same figures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrove::devserver {

inline constexpr std::size_t kKibibyte = 1024;
inline constexpr std::size_t kMebibyte = 1024 * kKibibyte;

// --- One request, checked as its head comes in, before the HTTP library parses it ---

// The request line, its line end included: the data store's values travel in
// the query, percent-encoded (a from-file action sends up to 500 000
// characters). Past it: 414. The HTTP library is built with the same limit.
inline constexpr std::size_t kMostRequestLineBytes = 4 * kMebibyte;
// The head past its request line: its header fields and the blank line. Past it: 431.
inline constexpr std::size_t kMostHeaderFieldBytes = 32 * kKibibyte;
// One header field, its line end included (the HTTP library's own limit). Past it: 431.
inline constexpr std::size_t kMostHeaderLineBytes = 8 * kKibibyte;
// Header fields, and parameters of the query (pieces between "&"): the HTTP
// library keeps each in an entry of a map of its own. Past them: 431 and 400.
inline constexpr std::size_t kMostHeaderFields = 100;
inline constexpr std::size_t kMostQueryParameters = 100;
// A request's body, which is read whole into memory. A larger one is refused
// before it is read: 413.
inline constexpr std::size_t kMostBodyBytes = 4 * kMebibyte;

// --- All requests together ---

// The heads that connections are still sending, together. Past it, the
// largest of them are refused (503), so that an ordinary request, a small
// head, is always read.
inline constexpr std::size_t kMostWaitingHeadBytes = 64 * kMebibyte;
// Requests being answered whose head and announced body take more than
// kSmallRequestBytes, together. Past it, a large request is refused (503)
// before a worker takes it. An answered request holds a few copies of its
// bytes at most (the head, the library's parse of it, the decoded query).
inline constexpr std::size_t kMostAnsweringBytes = 32 * kMebibyte;
inline constexpr std::size_t kSmallRequestBytes = 64 * kKibibyte;

// --- What the developer tools keep ---

// One entry of the request log, as the log counts memory: its texts are cut
// to their shares of it, and what was cut is counted.
inline constexpr std::size_t kMostLoggedEntryBytes = 96 * kKibibyte;
// The whole request log; the oldest entries go past it.
inline constexpr std::uint64_t kMostRequestLogBytes = 256 * kMebibyte;
// The queued faults, their bodies and their descriptions as queued.
inline constexpr std::uint64_t kMostQueuedFaultBytes = 64 * kMebibyte;

}  // namespace kestrove::devserver
