// What a path typed into the file requester's fields chooses: a folder to
// show, or a file in a folder.
#pragma once

#include <string>

#include "host/qz_export.h"

namespace qz::filereq {

struct TypedChoice {
  std::string folder;
  std::string name;  // the file in the folder; empty when the text named the folder alone
};

// The file-name field's text, from the folder shown: a name, a path from
// there ("sub/b.png", "../b.png") or a whole path ("/home/u/b.png"), each
// taken as it is. A text naming an existing folder chooses that folder.
QZ_EXPORT TypedChoice choiceOfTypedName(const std::string& folder, const std::string& typed);

// The path field's text: an existing folder is the folder; any other path
// (ending in a name) a file in its folder, which may be one to be made by a
// save, in a folder that may not exist. In folder-only mode it is the folder.
QZ_EXPORT TypedChoice choiceOfTypedPath(const std::string& typed, bool folderOnly);

// True when the path is an existing folder.
QZ_EXPORT bool isExistingFolder(const std::string& path);

}  // namespace qz::filereq
