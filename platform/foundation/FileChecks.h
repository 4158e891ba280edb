#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Data.h"

// What the file manager and the held container both ask of what another
// program left for the widget to read.
namespace foundation::file_checks {

// A name of one entry in a directory: not empty, not "." or "..", no slash.
bool isSinglePathComponent(const std::string& name);

// The effective user; it never changes in this process.
uid_t effectiveUser();

// A directory no other user may list, enter or change: what the user's
// runtime directory is required to be, and so must the container within it.
bool isPrivateDirectory(const struct stat& info);

// A file only the user could have put there, and that can be read to its end
// without waiting on another device's server.
bool isReadableFile(const struct stat& file, dev_t directoryDevice);

// Opens `name` in the directory `directory` for reading, never following a
// link and never waiting for a writer; -1 when it cannot be opened.
int openForReading(int directory, const char* name);

// The whole content of the opened file, or none unless it is a readable file
// (above) of at most `maxLength` bytes. The descriptor stays open.
std::optional<Data> readOpenedFile(int fd, dev_t directoryDevice, std::size_t maxLength);

}  // namespace foundation::file_checks
