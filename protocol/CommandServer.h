#pragma once

#include <sys/types.h>

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/ReportThrottle.h"
#include "protocol/Result.h"

class QSocketNotifier;

namespace protocol {

// The running player's end of the command socket, served from Qt's event
// loop. The socket file is 0600 in the private runtime directory, and a peer
// of another user is refused all the same (the kernel's record of who
// connected), so only the user's own handler can give orders. One instance
// per socket: a lock file beside it says which process answers there.
//
// Each connection is served on its own, with a short deadline for its line:
// silent peers, however many, cost a descriptor each for that long and hold
// up no one else.
class CommandServer {
 public:
  // A file as the kernel knows it. Held open (the lock) or bound (the
  // socket), ours cannot be freed, so its number cannot go to another file.
  struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
  };

  // Carries out one command URL: an empty answer when it was done, else why not.
  using Handler = std::function<std::string(std::string_view url)>;
  // Tells the user what the server refused.
  using Reporter = std::function<void(const std::string& message)>;

  // A client that has not sent its line by then is dropped.
  static constexpr auto kClientPatience = std::chrono::seconds(2);
  // Past this many waiting clients, a newcomer takes the place of the one
  // that has waited longest: a real handler sends its line at once.
  static constexpr std::size_t kMaxClients = 64;
  // With fewer descriptors than this left, a newcomer takes the place of
  // the client that has waited longest.
  static constexpr int kDescriptorReserve = 8;
  // Out of descriptors, the server waits this long before it tries again,
  // rather than being woken by the waiting connection at once, forever.
  static constexpr auto kDescriptorBackoff = std::chrono::milliseconds(100);

  // How long a lock that is taken may take to be given back before the
  // instance holding it counts as running.
  static constexpr auto kLockPatience = std::chrono::milliseconds(250);

  // Listens at `path`, replacing a socket that no running instance holds;
  // fails when another instance holds it.
  static Result<std::unique_ptr<CommandServer>> listen(const std::string& path, Handler handler,
                                                       Reporter reporter);
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  const std::string& path() const { return path_; }

  // Whether the socket file and the lock file at their paths are still the
  // ones this server made and holds. Not so once the runtime directory was
  // removed (and perhaps made anew, with another instance in it): this one
  // is then an orphan nobody can reach, and must write nothing more.
  bool holdsItsPlace() const;

 private:
  struct Client;

  CommandServer(std::string path, foundation::FileDescriptor lock, FileIdentity lockFile,
                foundation::FileDescriptor socket, FileIdentity socketFile, Handler handler,
                Reporter reporter);
  void acceptClients();
  // Makes room: the client that has waited longest goes, served if its line
  // has come by now.
  void evictOldest();
  // Stops listening for a while; the peers wait in the kernel's queue.
  void backOff();
  void readFrom(std::uint64_t id);
  // Sends "ok" for an empty error, else the error, and closes.
  void reply(std::uint64_t id, const std::string& error);
  void drop(std::uint64_t id);

  std::string path_;
  foundation::FileDescriptor lock_;
  FileIdentity lockFile_;
  foundation::FileDescriptor socket_;
  FileIdentity socketFile_;  // so that only our own socket file is removed at the end
  Handler handler_;
  ReportThrottle reports_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer backoff_;
  std::map<std::uint64_t, std::unique_ptr<Client>> clients_;  // oldest first
  std::uint64_t nextClient_ = 1;
};

}  // namespace protocol
