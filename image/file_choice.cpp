// Choosing the files to load and the name to save under.
#include "image/file_choice.h"

#include <filesystem>

#include "gadgets/qz_file_requester.h"
#include "gadgets/qz_group.h"
#include "gadgets/requester.h"
#include "gadgets/typed_path.h"
#include "image/image_shell.h"
#include "objects/catalogue.h"
#include "platform/filesystem.h"
#include "platform/lists.h"

namespace qz {

namespace {

constexpr uint32_t kOptionsNameField = 0x4e00be;   // the options' slot for the name field
constexpr uint32_t kOptionsFormatName = 0x3e8002a;
constexpr uint32_t kOptionsReset = 0x3e80020;  // format name: list the formats, choose it
constexpr uint32_t kOptionsFormat = 0x3e8003e;
constexpr uint32_t kOptionsSaveBuffer = 7221;  // the picture the format objects are given
constexpr uint32_t kOkCancel = 2;
constexpr uint32_t kOkOnly = 1;
constexpr uint32_t kReplaceQuestion = 339;  // "The file already exists. Replace it?"
constexpr const char* kReadInPartQuestion =
    "The picture was read from this file only in part: saving replaces the whole file with what was read. "
    "Replace it?";
constexpr uint32_t kFormatRequesterWidth = 240;
constexpr uint32_t kFormatRequesterHeight = 360;
constexpr int32_t kFormatRequesterFirst = 0;  // the file-requester preference that asks the format first

Qz_ImageBase* liveBase() {
  Qz_ImageBase* base = Qz_GetImageBase();
  return base && base->useCount.load() > 0 ? base : nullptr;
}

// Where a requester starts: the folder last used for it while that is still
// there, else the folder of the picture it is about (a file of that path),
// else nothing, which the requester takes for the home folder.
std::string startingFolder(const std::string& lastUsed, const std::string& picture) {
  if (filereq::isExistingFolder(lastUsed)) return lastUsed;
  if (picture.empty() || picture.front() != '/') return {};
  const std::string folder = std::filesystem::path(picture).parent_path().string();
  return filereq::isExistingFolder(folder) ? folder : std::string();
}

// The file of the picture the commands act on, or empty.
std::string activePictureFile(Qz_ImageBase* base) {
  ObtainSemaphore(&base->semaphore);
  Qz_Image* active = base->activeImage;
  std::string name = active && active->name ? active->name : "";
  ReleaseSemaphore(&base->semaphore);
  return name;
}

// The format asked for on its own, before the name: OK makes the options'
// choice the format and gives the start name its extension. The options
// stay the caller's, for the file requester to show next. False when the
// user cancelled.
bool askFormatFirst(SaveTarget& target, std::string& startFile) {
  // The space under the options takes what a format with few gadgets
  // leaves of the window, so the buttons keep their place at its foot.
  Qz_Object* group = Qz_CreateObjects(0, kBuildVGroup, kBuildSpaceVWeighted, 0, kBuildClose, kBuildEnd);
  // Without room for the requester the file requester alone asks; it shows the formats too.
  if (!group) return true;
  Qz_DoMethod(group, kGroupAddHead, target.options);
  Qz_ImageBase* base = liveBase();
  const bool ok = Qz_ShowRequester(kQzSaveFormatTitle, group, 0, base ? base->screen : nullptr, 0,
                                   kRequesterTagDefaultWidth, kFormatRequesterWidth, kRequesterTagDefaultHeight,
                                   kFormatRequesterHeight) == 1;
  Qz_DoMethod(group, kGroupRemove, target.options);
  Qz_DisposeObject(group);
  if (!ok) return false;
  if (const char* chosen = reinterpret_cast<const char*>(Qz_DoMethod(target.options, kOptionsFormatName)))
    target.formatName = chosen;
  // A picture in no file yet gets no name of a dot and an extension alone.
  if (startFile.empty()) return true;
  std::string renamed(startFile.size() + 64, '\0');
  if (Qz_AutoChangeFileExtension(startFile.c_str(), renamed.data(), target.formatName.c_str(),
                                 uint32_t(renamed.size())))
    startFile = renamed.c_str();
  return true;
}

}  // namespace

SaveTarget::~SaveTarget() { Qz_DisposeObject(options); }

Qz_Image* loadChosenFiles(const char* secondName, Qz_Object* format, uint32_t flags, const TagItem* tags) {
  Qz_ImageBase* base = liveBase();
  FileRequest request;
  request.title = Qz_CatalogString(25);
  request.multiple = true;
  if (base) {
    request.folder = startingFolder(base->loadFolder, activePictureFile(base));
    request.name = base->lastLoaded;
  }
  const FileRequestResult chosen = requestFiles(request);
  if (!chosen.chosen) return nullptr;
  if (base) {
    base->loadFolder = chosen.folder;
    if (base->foldersFollow.load()) base->saveFolder = chosen.folder;
  }
  Qz_Image* last = nullptr;
  for (const std::string& name : chosen.names) {
    if (name.empty()) continue;
    if (base) base->lastLoaded = name;
    if (Qz_Image* image = Qz__LoadImageA(joinedPath(chosen.folder, name).c_str(), secondName, format, flags, tags))
      last = image;
  }
  return last;
}

std::string chooseFileToOpen(uint32_t title) {
  Qz_ImageBase* base = liveBase();
  FileRequest request;
  request.title = Qz_CatalogString(title);
  if (base) {
    request.folder = base->loadFolder;
    request.name = base->lastLoaded;
  }
  const FileRequestResult chosen = requestFiles(request);
  const std::string name = chosen.chosen && !chosen.names.empty() ? chosen.names.front() : std::string();
  if (name.empty()) return {};
  if (base) {
    base->loadFolder = chosen.folder;
    if (base->foldersFollow.load()) base->saveFolder = chosen.folder;
    base->lastLoaded = name;
  }
  return joinedPath(chosen.folder, name);
}

std::string saveStartFolder(const std::string& picture) {
  Qz_ImageBase* base = liveBase();
  return startingFolder(base ? base->saveFolder : std::string(), picture);
}

bool isSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

namespace {

// The question before a file the picture was read from only in part is written over.
bool askBeforeReplacingReadInPart(const std::string& path) {
  const std::string question = "\"" + path + "\"\n" + kReadInPartQuestion;
  return Qz_MessageBoxA("Quillantrix", question.c_str(), kOkCancel, nullptr) == 1;
}

}  // namespace

bool maySaveOverReadInPart(const std::string& path, const std::string& readInPart) {
  return !isSameFile(path, readInPart) || askBeforeReplacingReadInPart(path);
}

bool mayReplaceFile(const std::string& path, const std::string& readInPart) {
  if (!Qz_DoesFileExist(path.c_str())) return true;
  if (isSameFile(path, readInPart)) return askBeforeReplacingReadInPart(path);
  const std::string question = "\"" + path + "\"\n" + Qz_CatalogString(kReplaceQuestion);
  return Qz_MessageBoxA("Quillantrix", question.c_str(), kOkCancel, nullptr) == 1;
}

bool chooseSaveTarget(const std::string& startName, const char* formatName, QZIO_ImageBuffer* picture,
                      const std::string& readInPart, SaveTarget& target) {
  Qz_ImageBase* base = liveBase();
  target.formatName = formatName ? formatName : "";
  target.options = Qz_CreateObject("QZIOOptions");
  // Before the pop-up is filled: each format object it makes is given it.
  if (target.options) Qz_DoMethod(target.options, kOptionsSaveBuffer, reinterpret_cast<QzWord>(picture));
  // The pop-up starts filled, on the format the image would be saved in.
  if (target.options) Qz_DoMethod(target.options, kOptionsReset, target.formatName.c_str());
  std::string startFile = FilePart(startName.c_str());
  const int32_t requesterType = base ? base->fileRequesterChoice.load() : 0;
  if (target.options && requesterType == kFormatRequesterFirst && !askFormatFirst(target, startFile)) return false;
  FileRequest request;
  request.title = Qz_CatalogString(26);
  request.save = true;
  request.name = startFile;
  request.folder = saveStartFolder(startName);
  request.extra = target.options;
  for (;;) {
    if (target.options)
      request.nameField = reinterpret_cast<Qz_Object**>(Qz_DoMethod(target.options, kOptionsNameField));
    const FileRequestResult chosen = requestFiles(request);
    if (!chosen.chosen) return false;
    const std::string name = chosen.names.empty() ? std::string() : chosen.names.front();
    if (name.empty()) {
      Qz_MessageBoxA("Quillantrix", Qz_CatalogString(346), kOkOnly, nullptr);
      return false;
    }
    if (target.options) {
      if (const char* chosenFormat = reinterpret_cast<const char*>(Qz_DoMethod(target.options, kOptionsFormatName)))
        target.formatName = chosenFormat;
      target.format = reinterpret_cast<Qz_Object*>(Qz_DoMethod(target.options, kOptionsFormat));
    }
    if (base) {
      base->lastSaved = name;
      base->saveFolder = chosen.folder;
      if (base->foldersFollow.load()) base->loadFolder = chosen.folder;
    }
    target.path = joinedPath(chosen.folder, name);
    if (mayReplaceFile(target.path, readInPart)) return true;
    // Not that file: the requester again, as the user left it.
    request.folder = chosen.folder;
    request.name = name;
  }
}

}  // namespace qz
