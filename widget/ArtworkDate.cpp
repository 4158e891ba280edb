/*
 * Holds the process's one ArtworkDate and decides by comparing times whether artwork is loaded
 * again.
 */
#include "widget/ArtworkDate.h"

namespace widget {

namespace {
// Returns the pointer by reference, so that setShared can replace it.
std::shared_ptr<ArtworkDate>& installedDate() {
  static std::shared_ptr<ArtworkDate> date = std::make_shared<ArtworkDate>();
  return date;
}
}  // namespace

ArtworkDate& ArtworkDate::shared() {
  return *installedDate();
}

void ArtworkDate::setShared(std::shared_ptr<ArtworkDate> date) {
  installedDate() = date ? std::move(date) : std::make_shared<ArtworkDate>();
}

bool ArtworkDate::loadsArtworkAt(const std::optional<foundation::Date>& modificationDate) {
  // A time that stayed or went back loads nothing.
  if (modificationDate && lastImageModificationDate_ &&
      modificationDate->compare(*lastImageModificationDate_) !=
          foundation::ComparisonResult::Descending) {
    return false;
  }
  // Storing none forgets the old time, so a file that reappears loads even with an older date.
  lastImageModificationDate_ = modificationDate;
  return true;
}

}  // namespace widget
