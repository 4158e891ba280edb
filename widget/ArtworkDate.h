#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Date.h"

namespace widget {

// The artwork file's modification time at the poll's last load of the
// artwork. The process has one, shared by every controller's poll and none
// when the process starts: a second controller does not load again what the
// first one loaded.
class ArtworkDate {
 public:
  // The process's, as in place now.
  static ArtworkDate& shared();
  // Puts `date` in the process's place; null puts a new one there, with no
  // time yet, as at the process's start. Polls read the one in place.
  static void setShared(std::shared_ptr<ArtworkDate> date);

  // Whether a poll that found the artwork file at `modificationDate` (none:
  // no file, or none the read would take) loads the artwork: when the time
  // moved past the one kept, when none is kept, and while there is no file.
  // When it loads, the time found replaces the one kept.
  bool loadsArtworkAt(const std::optional<foundation::Date>& modificationDate);
  const std::optional<foundation::Date>& lastImageModificationDate() const {
    return lastImageModificationDate_;
  }

 private:
  std::optional<foundation::Date> lastImageModificationDate_;
};

}  // namespace widget
