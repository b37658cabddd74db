// The scanner program: an optional separate program, installed as
// Data/Scanferry beside Quillantrix (under its data root), that scans for
// it. It listens on a socket of its own, the hand-over socket's path with
// "-scanner" appended, for records in the hand-over's framing: tag 2024
// (acquire) or 2025 (select source), length 16, then the two request words
// (u64le each); it answers one byte 1 once it has taken a request. A scan
// it makes goes back over the hand-over socket as a "TWAI" record and opens
// as a new picture. When Quillantrix starts it, its environment names both
// sockets: QZ_SCANNER_SOCKET (where to listen) and QZ_HANDOVER_SOCKET
// (where to send scans).
#pragma once

#include <cstdint>
#include <string>

#include "host/qz_export.h"

namespace qz::scanner {

inline constexpr uint32_t kAcquire = 2024, kSelectSource = 2025;
inline constexpr const char* kProgram = "Data/Scanferry";
inline constexpr int kStartTries = 20;         // looks for the started program ...
inline constexpr int kStartTryWaitMs = 200;    // ... this long apart

enum class Answer { Taken, NotInstalled, NotAnswering };

// Where a scanner program serving this state root listens; "" when the
// hand-over socket has no usable path.
QZ_EXPORT std::string requestSocketPath(const std::string& stateRoot);

// Hands the request to the running scanner program; when none runs and
// `program` is an executable file, starts it (no arguments, none of our
// descriptors, default signal handling; it ends when this process ends)
// and tries again kStartTries times.
QZ_EXPORT Answer request(const std::string& stateRoot, const std::string& program, uint32_t message,
                         uint64_t wParam, uint64_t lParam);

}  // namespace qz::scanner
