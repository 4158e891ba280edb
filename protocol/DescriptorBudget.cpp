#include "protocol/DescriptorBudget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace protocol {

bool descriptorsAvailable(int count, int open) {
  // Counted by trying: the limit is on descriptor numbers, and says nothing
  // of how many are open below it.
  std::vector<foundation::FileDescriptor> taken;
  taken.reserve(static_cast<std::size_t>(count));
  while (static_cast<int>(taken.size()) < count) {
    int fd = ::fcntl(open, F_DUPFD_CLOEXEC, 0);
    if (fd < 0 && errno == EBADF) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    taken.emplace_back(fd);
  }
  return static_cast<int>(taken.size()) >= count;
}

}  // namespace protocol
