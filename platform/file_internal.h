// Helpers shared by the platform's file calls; not part of the interface.
#pragma once

#include <sys/types.h>

#include <string>

namespace qz::detail {

// Copies the bytes (and permission bits) of the regular file src into dst,
// which is created or truncated. False on any failure.
bool copyFileContents(const std::string& src, const std::string& dst);

// Makes the file open as `to` hold exactly the bytes of the file open as
// `from` (both read and written from their starts, whatever their offsets),
// cut to that length and flushed to the disk. False on any failure (errno
// says why); `to` may then hold part of each.
bool overwriteWith(int to, int from);

// Where a write to path lands: path itself, or, when its last part is a
// symbolic link, the end of the chain of links (a relative link read from
// the folder of the link that holds it). A dangling link lands on the file
// it names, which does not exist yet. Empty, errno set, when the chain
// cannot be followed (ELOOP: it goes round or is longer than the system
// follows).
std::string linkTarget(const std::string& path);

// The process's file-creation mask, read without changing it.
mode_t currentUmask();

// Makes the folder and each missing folder above it (the mask's
// permissions); folders that exist are left as they are.
void makeFolders(const std::string& path);

// Before a file in the state root's Data/Prefs or ImageDatabase is written,
// its folders are made: a fresh state root has neither yet. Paths elsewhere
// are left alone.
void makeStateFolders(const std::string& normalisedPath);

}  // namespace qz::detail
