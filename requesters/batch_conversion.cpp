/*
 * Converts a list of image files into one format and one folder. outputPaths first fixes every
 * target path, so that no output lands on a source or on another output. convertFiles then loads
 * and saves each file in turn, asks the progress callback before each one and collects failures.
 * failureReport turns the count written and those failures into the closing message. Qz__Identity
 * is the shared key that makes two spellings of one path collide in the set of taken paths.
 */
#include "requesters/batch_conversion.h"

#include <filesystem>
#include <set>

#include "image/image_shell.h"
#include "image/qz_image.h"
#include "qzio/qzio.h"

namespace qz::batch {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kQuiet = 4;  // the library shows no boxes; the loop goes on
constexpr const char* kReadInPart = "the file is damaged and was read only as far as it could be";

// The same file, however the path is written.
std::string Qz__Identity(const fs::path& path) {
  std::error_code error;
  // weakly_canonical resolves links and dot segments for the part of the path that exists, so
  // "a/../b.png" and "b.png" in one directory give the same key. When it fails, the lexical form
  // is used, which folds dot segments but not links.
  const fs::path canonical = fs::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : canonical).string();
}

// name.ext -> name (n).ext; a leading dot is part of the name.
std::string Qz__Numbered(const std::string& fileName, int n) {
  const size_t dot = fileName.find_last_of('.');
  // dot > 0 keeps a leading dot in the stem, so ".profile" becomes ".profile (2)". "photo.tar.gz"
  // splits at the last dot and becomes "photo.tar (2).gz".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
  const std::string extension = hasExtension ? fileName.substr(dot) : "";
  return stem + " (" + std::to_string(n) + ")" + extension;
}

std::string Qz__WithFormatExtension(const std::string& fileName, const char* formatName) {
  // The buffer is the name plus 64 zero bytes of room for a longer extension. When the library
  // refuses, the name is kept unchanged.
  std::string target(fileName.size() + 64, '\0');
  if (!Qz_AutoChangeFileExtension(fileName.c_str(), target.data(), formatName, uint32_t(target.size())))
    return fileName;
  // The library writes a C string, so the string is cut back to its terminator, dropping the
  // unused zero padding.
  target.resize(std::char_traits<char>::length(target.c_str()));
  return target;
}

// Why a file did not load: the library's result, or no memory for the
// picture when the library read it and the picture could not be made.
std::string Qz__LoadProblem(uint32_t result) {
  const uint32_t code = result == 0 || result == kQzioSuccess ? kQzioNoMemory : result;
  return std::string("not loaded: ") + QZIO_ErrorText(code);
}

std::string Qz__SaveProblem(uint32_t result, const std::string& target) {
  // Only the target's file name is given, since every target sits in the one folder passed to
  // outputPaths.
  std::string text = "not saved as " + fs::path(target).filename().string();
  // Refused before the library was asked: the format does not write files.
  const uint32_t code = result == 0 || result == kQzioSuccess ? kQzioCannotSave : result;
  return text + ": " + QZIO_ErrorText(code);
}

}  // namespace

std::vector<std::string> outputPaths(const std::vector<std::string>& sources, const std::string& folder,
                                     const std::function<std::string(const std::string&)>& rename) {
  std::set<std::string> taken;
  // Every source is taken before any target is chosen, so a target cannot land on a later source
  // either.
  for (const std::string& source : sources) taken.insert(Qz__Identity(source));
  std::vector<std::string> out;
  for (const std::string& source : sources) {
    const std::string fileName = rename(fs::path(source).filename().string());
    fs::path target = fs::path(folder) / fileName;
    // Each try is built from the renamed fileName, not from the last try. Example: for sources
    // /d/a.png and /d/a.jpg converted to PNG in /d, the first gives "a (2).png" because /d/a.png
    // is its own source. The second renames to a.png, skips past "a (2).png", and gets "a
    // (3).png".
    for (int n = 2; taken.count(Qz__Identity(target)); ++n) target = fs::path(folder) / Qz__Numbered(fileName, n);
    // The chosen target joins the taken set, so a later source with the same renamed name is
    // numbered past it.
    taken.insert(Qz__Identity(target));
    out.push_back(target.string());
  }
  return out;
}

uint32_t convertFiles(const std::vector<std::string>& sources, const std::string& folder, const char* formatName,
                      Qz_Object* format, const Progress& progress, std::vector<Failure>* failures) {
  const auto rename = [formatName](const std::string& name) { return Qz__WithFormatExtension(name, formatName); };
  // Targets are decided from the whole source list before anything is written.
  const std::vector<std::string> targets = outputPaths(sources, folder, rename);
  const uint32_t count = uint32_t(sources.size());
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string text = "Converting " + fs::path(sources[i]).filename().string() + " (" + std::to_string(i + 1) +
                             " out of " + std::to_string(count) + ")";
    // A false answer stops before file i is loaded. Only files finished before that count as
    // written. The text shows i + 1, so the first file reads "1 out of n".
    if (progress && !progress(i, count, text)) break;
    uint32_t loadResult = 0;
    // The library writes its result code through this tag. It stays 0 if never set, which
    // Qz__LoadProblem reports as no memory.
    const TagItem loadTags[] = {{kQzioTagResult, reinterpret_cast<QzWord>(&loadResult)}, {TAG_DONE, 0}};
    std::string damage;  // what opening the file would tell of it
    // damage is filled in only when the file was read in part. After a successful save, a
    // non-empty damage adds an inPart entry.
    Qz_Image* image = qz::loadImageFile(sources[i].c_str(), nullptr, kQzLoadPlain | kQuiet, loadTags, damage);
    if (!image) {
      if (failures) failures->push_back({sources[i], Qz__LoadProblem(loadResult)});
      continue;
    }
    uint32_t saveResult = 0;
    if (qz::saveToFile(image, targets[i].c_str(), formatName, format, kQuiet | kQzSaveKeepName, &saveResult)) {
      ++written;
      // A file read in part still counts as written. Its entry carries the fixed in-part reason,
      // not the damage text.
      if (failures && !damage.empty()) failures->push_back({sources[i], kReadInPart, true});
    } else if (failures) {
      failures->push_back({sources[i], Qz__SaveProblem(saveResult, targets[i])});
    }
    // The image is disposed after each loaded file, whether or not it saved, so pictures do not
    // pile up across the batch.
    Qz_DisposeObject(&image->object);
  }
  return written;
}

std::string failureReport(uint32_t written, uint32_t count, const std::vector<Failure>& failures) {
  // The verb follows count: written 0 and count 1 gives "0 of 1 file was converted."
  std::string text = std::to_string(written) + " of " + std::to_string(count) +
                     (count == 1 ? " file was" : " files were") + " converted.";
  // Those passed over first, then those written in part, each under its heading.
  for (const bool inPart : {false, true}) {
    std::string lines;
    size_t listed = 0;
    for (const Failure& failure : failures) {
      if (failure.inPart != inPart) continue;
      lines += "\n" + fs::path(failure.source).filename().string() + ": " + failure.reason;
      ++listed;
    }
    // A group with no entries adds neither a heading nor lines.
    if (listed == 0) continue;
    if (inPart)
      text += listed == 1 ? "\nThis one was converted only in part:" : "\nThese were converted only in part:";
    else
      text += listed == 1 ? " This one could not be:" : " These could not be:";
    text += lines;
  }
  return text;
}

}  // namespace qz::batch
