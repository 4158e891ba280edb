#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/FileDescriptor.h"
#include "protocol/Result.h"

class QSocketNotifier;

namespace protocol {

// The running player's end of the command socket, served from Qt's event
// loop. The socket file is 0600 in the private runtime directory, and a peer
// of another user is refused all the same (the kernel's record of who
// connected), so only the user's own handler can give orders. One instance
// per socket: a lock file beside it says which process answers there.
class CommandServer {
 public:
  // Carries out one command URL: an empty answer when it was done, else why not.
  using Handler = std::function<std::string(std::string_view url)>;
  // Tells the user what the server refused.
  using Reporter = std::function<void(const std::string& message)>;

  // A client that has not sent its line by then is dropped.
  static constexpr auto kClientPatience = std::chrono::seconds(2);
  static constexpr std::size_t kMaxClients = 16;

  // Listens at `path`, replacing a socket that no running instance holds;
  // fails when another instance holds it.
  static Result<std::unique_ptr<CommandServer>> listen(const std::string& path, Handler handler,
                                                       Reporter reporter);
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  const std::string& path() const { return path_; }

 private:
  struct Client;

  CommandServer(std::string path, FileDescriptor lock, FileDescriptor socket, ino_t inode,
                Handler handler, Reporter reporter);
  void acceptClients();
  void readFrom(std::uint64_t id);
  // Sends "ok" for an empty error, else the error, and closes.
  void reply(std::uint64_t id, const std::string& error);
  void drop(std::uint64_t id);

  std::string path_;
  FileDescriptor lock_;
  FileDescriptor socket_;
  ino_t inode_;  // the socket file's, so that only our own file is removed at the end
  Handler handler_;
  Reporter reporter_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
  std::uint64_t nextClient_ = 1;
};

}  // namespace protocol
