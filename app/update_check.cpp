/*
 * Asks the user first, then downloads a release description from the given host into the state
 * root's Data folder and parses its keyed values into a Description. When the announced release
 * number is above the program's own, it shows the description's readme and, on OK, downloads the
 * release file into the state root's Downloads folder and checks its size against the announced
 * one. Every path ends in a message box, which is placed over the screen only while the image base
 * is in use. The parsing helpers take the first occurrence of each key and treat a missing key as
 * 0 or empty.
 */
#include "app/update_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/download_file.h"
#include "image/qz_image.h"
#include "objects/qz_object.h"
#include "platform/paths.h"

namespace qz::update {
namespace {

constexpr const char* kTitle = "Update Quillantrix";
constexpr const char* kDescriptionPath = "/AutoUpdate/Win32/AutoUpdate.txt";
// Passed as the expected size when the description is fetched; the file that is then read is
// bounded separately by kMaxDescriptionBytes.
constexpr int32_t kDescriptionExpectedBytes = 4096;
// A description is a few lines; anything far larger is not one.
constexpr std::uintmax_t kMaxDescriptionBytes = 1 << 20;
// Host names are at most 253 bytes; paths beyond this are not ours.
constexpr size_t kMaxServerBytes = 253;
constexpr size_t kMaxObjectBytes = 2048;
// Kinds of message box; runCheck treats a box result of 1 as OK and any other result as Cancel.
constexpr uint32_t kBoxOk = 1;
constexpr uint32_t kBoxOkCancel = 2;

constexpr const char* kAskText =
    "\n\nDo you wish to check if an updated version of Quillantrix is available for download?\nIf you need to dial "
    "up to access the internet, please do so before pressing OK.\n\n";
constexpr const char* kNoUpdateText = "There are no updates to this version of Quillantrix at this time.";
constexpr const char* kNewerText =
    "There is a more recent version of Quillantrix available for download!\n\nReview the information about the new "
    "version below, and select OK to\ninstall it, or Cancel to abort.\n\nIMPORTANT:  Quillantrix will need to quit "
    "in order to perform the upgrade process.\nIf you have unsaved work, press Cancel and save your work first "
    "before performing the Auto Update.";
constexpr const char* kDownloadFailedText = "An error occurred  while downloading the update.";

// Where the value of key starts, or nothing when the key is absent.
std::optional<size_t> valueStart(std::string_view text, std::string_view key) {
  // find returns the first occurrence, so a key repeated later in the text is ignored.
  // "AU_Object:" cannot match inside "AU_ObjectSize:" because there the colon does not follow
  // "Object".
  const size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return at + key.size();
}

size_t skipSpace(std::string_view text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// A decimal number after the key, saturated to 32 bits; 0 when there is none.
int64_t readNumber(std::string_view text, std::string_view key, int64_t limit) {
  const auto start = valueStart(text, key);
  if (!start) return 0;
  size_t at = skipSpace(text, *start);
  bool negative = false;
  // Only one sign is taken; "--5" reads as 0, because the second '-' is not a digit.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  // Clamping at every step keeps value at or below limit, so value * 10 + 9 fits in 64 bits. With
  // limit INT32_MAX, "99999999999" ends at 2147483647; "12abc" gives 12.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), limit);
  return negative ? -value : value;
}

// One word after the key; empty when absent or longer than maxBytes, since
// a cut host or path would name something else.
std::string readWord(std::string_view text, std::string_view key, size_t maxBytes) {
  const auto start = valueStart(text, key);
  if (!start) return {};
  const size_t from = skipSpace(text, *start);
  size_t to = from;
  while (to < text.size() && !std::isspace(static_cast<unsigned char>(text[to]))) ++to;
  // With maxBytes 253, a 254-byte host gives an empty server, and fetchRelease then refuses to
  // download.
  if (to - from > maxBytes) return {};
  return std::string(text.substr(from, to - from));
}

QzWord box(const std::string& text, uint32_t kind) {
  Qz_ImageBase* base = Qz_GetImageBase();
  // Without a live image base (null, or useCount 0), the box gets no parent object.
  Qz_Object* over = base != nullptr && base->useCount.load() > 0 ? base->screen : nullptr;
  return Qz_MessageBoxA(kTitle, text.c_str(), kind, over);
}

std::optional<std::string> readDescription(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // A missing file sets error. An empty file passes and parses to release 0, which runCheck
  // reports as no update.
  if (error || size > kMaxDescriptionBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text(size, '\0');
  // A short read fails the stream, so a file that shrank after file_size was taken is rejected
  // rather than padded with zero bytes.
  if (!in.read(text.data(), std::streamsize(size))) return std::nullopt;
  return text;
}

bool hasSize(const std::string& path, int64_t bytes) {
  struct stat info {};
  // Only a regular file of exactly the announced length counts.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && int64_t(info.st_size) == bytes;
}

// Fetches the release into the state root; true when it arrived whole and
// exactly as large as announced (anything else is removed).
bool fetchRelease(const Description& d, const std::string& target) {
  // The download call takes the size as int32_t, so announced sizes above INT32_MAX are refused
  // before the cast. A missing AU_ObjectSize leaves 0, which is refused here.
  if (d.server.empty() || d.object.empty() || d.objectBytes <= 0 || d.objectBytes > INT32_MAX) return false;
  if (Qz__DownloadFile(d.server.c_str(), d.object.c_str(), target.c_str(), "", int32_t(d.objectBytes)) != 1)
    return false;
  // A file announced as 1048576 bytes that arrives as 1000 bytes is deleted, and the caller shows
  // the download error.
  if (hasSize(target, d.objectBytes)) return true;
  std::filesystem::remove(target);
  return false;
}

std::string unreachableText(const std::string& host) {
  return "The newest release could not be looked up: " + host +
         " did not answer with its description.\nCheck the network connection, or try again later.";
}

std::string completeText(const std::string& target, const std::string& readme) {
  return "Download Complete!\nThe new version of Quillantrix has been saved as:\n" + target +
         "\n\nIt is not installed: install it from there when you are ready.\n\n" + readme;
}

}  // namespace

Description parseDescription(std::string_view text) {
  Description d;
  d.release = int32_t(readNumber(text, "AU_Release:", INT32_MAX));
  d.server = readWord(text, "AU_Server:", kMaxServerBytes);
  d.object = readWord(text, "AU_Object:", kMaxObjectBytes);
  d.objectBytes = readNumber(text, "AU_ObjectSize:", INT32_MAX);
  // The readme is everything after its key, including any later lines and any keys that follow it.
  if (const auto start = valueStart(text, "AU_Readme:")) d.readme = std::string(text.substr(*start));
  return d;
}

std::string releaseFileName(std::string_view objectPath) {
  const size_t slash = objectPath.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? objectPath : objectPath.substr(slash + 1);
  // "/dl/Setup-2.exe" gives "Setup-2.exe". "/dl/.cfg", "/dl/" (empty name) and "/dl/a b.exe"
  // (space) all give "Update.exe", so a saved name can never climb out of the Downloads folder.
  const bool plain = !name.empty() && name.front() != '.' && name.size() <= 255 &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
                     });
  return plain ? std::string(name) : "Update.exe";
}

int32_t runCheck(const std::string& host, int32_t ownRelease) {
  // Declining at the start is the only user choice that returns 0.
  if (box(kAskText, kBoxOkCancel) != 1) return 0;
  const std::string root = qz::stateRoot();
  std::error_code error;
  std::filesystem::create_directories(root + "/Data", error);
  const std::string descriptionFile = root + "/Data/AutoUpdate.txt";
  // The description always lands at the same path, replacing the one from any earlier check.
  if (Qz__DownloadFile(host.c_str(), kDescriptionPath, descriptionFile.c_str(), "", kDescriptionExpectedBytes) != 1) {
    box(unreachableText(host), kBoxOk);
    return 0;
  }
  const auto text = readDescription(descriptionFile);
  if (!text) {
    box(unreachableText(host), kBoxOk);
    return 0;
  }
  const Description d = parseDescription(*text);
  // A missing or negative AU_Release reads as 0 or below, and that is shown as no update. An equal
  // number is also treated as no update.
  if (d.release <= 0 || d.release <= ownRelease) {
    box(kNoUpdateText, kBoxOk);
    return 1;
  }
  if (box(std::string(kNewerText) + "\n\n" + d.readme, kBoxOkCancel) != 1) return 1;
  // A folder of its own, so no release name can land on the program's own files.
  std::filesystem::create_directories(root + "/Downloads", error);
  // For an AU_Object of "/dl/Setup.exe", the target is root + "/Downloads/Setup.exe".
  const std::string target = root + "/Downloads/" + releaseFileName(d.object);
  if (!fetchRelease(d, target)) {
    box(kDownloadFailedText, kBoxOk);
    return 1;
  }
  box(completeText(target, d.readme), kBoxOk);
  return 1;
}

}  // namespace qz::update

// Checks against descriptionHost() for the release number held in the image base.
extern "C" QZ_EXPORT int32_t Qz__ShowAutoUpdateRequester(void) {
  return qz::update::runCheck(qz::update::descriptionHost(), Qz_GetImageBase()->release);
}
