// Loading and saving when the caller names no file: the file requester asks
// the user, and the image base remembers the folders and names chosen.
#pragma once

#include <cstdint>
#include <string>

#include "image/qz_image.h"
#include "qzio/qzio.h"

namespace qz {

// Asks for files to open (several at once) and loads each in list order;
// the image of the last one, or NULL when cancelled or none loaded.
Qz_Image* loadChosenFiles(const char* secondName, Qz_Object* format, uint32_t flags, const TagItem* tags);

// Asks for one file to open, the requester titled by that catalogue string,
// starting in the load folder on the last file loaded; the chosen file is
// remembered as they are (the save folder follows when folders follow).
// Its path, or "" when cancelled.
std::string chooseFileToOpen(uint32_t title);

// Where a save goes once the user has chosen.
struct SaveTarget {
  std::string path;
  std::string formatName;
  Qz_Object* format = nullptr;   // the options' format object, owned by options
  Qz_Object* options = nullptr;  // the format options shown in the requester
  SaveTarget() = default;
  SaveTarget(const SaveTarget&) = delete;
  SaveTarget& operator=(const SaveTarget&) = delete;
  ~SaveTarget();
};

// Where a save requester starts: the folder last saved to while it is still
// there, else the folder of the picture's file (picture, a path), else ""
// (which the requester takes for the home folder).
std::string saveStartFolder(const std::string& picture);

// Asks for the name to save the image under, starting from the file part
// of startName in the save folder, and asks before replacing a file (as
// mayReplaceFile, readInPart the file the picture was read from in part). With
// the file-requester preference at 0 the format is asked for first, in a
// requester of its own, and the name takes its extension; cancelling either
// requester writes nothing. A refused replace asks again with the chosen
// name kept. The format options shown are given the picture, the buffer
// about to be written. False when nothing is to be written.
bool chooseSaveTarget(const std::string& startName, const char* formatName, QZIO_ImageBuffer* picture,
                      const std::string& readInPart, SaveTarget& target);

// True when no file is at path, or the user agrees to replace the one
// there; the question names it, and says so when it is readInPart, the
// file the picture was read from only in part.
QZ_EXPORT bool mayReplaceFile(const std::string& path, const std::string& readInPart = {});

// True unless path is readInPart, the file the picture was read from only
// in part, and the user declines to write over it when asked (naming it).
bool maySaveOverReadInPart(const std::string& path, const std::string& readInPart);

// True when both paths lead to one existing file.
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace qz
