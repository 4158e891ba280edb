#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"

namespace appkit {

using WorkspaceLaunchOptions = unsigned;

// The handler gets no right to come to the front: the user stays where they are.
inline constexpr WorkspaceLaunchOptions kWorkspaceLaunchWithoutActivation = 512;
// Options of this desktop's own, for a URL opened while the same URL, for the
// same handler, still waits for its turn (handlers are started one at a
// time): it adds nothing, as a second "next" pressed in a burst
// (kWorkspaceLaunchDroppingRepeats), or it undoes the one waiting, as a
// second press of a toggle does (kWorkspaceLaunchCancellingRepeats).
inline constexpr WorkspaceLaunchOptions kWorkspaceLaunchDroppingRepeats = 1u << 24;
inline constexpr WorkspaceLaunchOptions kWorkspaceLaunchCancellingRepeats = 1u << 25;

// What a URL does to the same URL still waiting for its handler.
enum class RepeatedURL {
  Queued,   // it waits behind it, and both go
  Dropped,  // it adds nothing: only the one waiting goes
  Cancels,  // the two undo each other: neither goes
};

// One URL on its way to an application.
struct URLOpenRequest {
  foundation::URL url;
  // The application to use, by the name of its desktop entry without the
  // ".desktop" suffix; nullopt gives the default handler of the URL's scheme.
  std::optional<std::string> bundleIdentifier;
  // Whether the handler may raise its window.
  bool activates = true;
  RepeatedURL repeated = RepeatedURL::Queued;

  friend bool operator==(const URLOpenRequest&, const URLOpenRequest&) = default;
};

// Opens URLs in other applications through the desktop's associations.
class Workspace {
 public:
  // Hands one URL on; true when it is on its way (launched or queued).
  using Opener = std::function<bool(const URLOpenRequest&)>;

  // The process-wide workspace. It is never destroyed, so its launches may
  // still be finishing while the process winds down.
  static std::shared_ptr<Workspace> sharedWorkspace();

  // A workspace that opens through the desktop's handlers.
  Workspace();

  // Hands each URL on in order, every one of them even when an earlier one
  // fails; true when all of them are on their way. Event descriptors and launch
  // identifiers do not exist on this desktop: both are always null.
  bool openURLs(const std::vector<foundation::URL>& urls,
                const std::optional<std::string>& bundleIdentifier, WorkspaceLaunchOptions options,
                std::nullptr_t descriptor, std::nullptr_t launchIdentifiers);

  // Replaces how URLs are handed on (tests record them); an empty opener brings
  // back the desktop's handlers.
  void setOpener(Opener opener);

 private:
  Opener opener_;
};

}  // namespace appkit
