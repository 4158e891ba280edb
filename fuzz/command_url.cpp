// Arbitrary text through the player's command parser: a command or a refusal
// with a reason, never both, and a seek only to a finite fraction of the track.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/CommandURL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const protocol::ParsedCommand parsed = protocol::parseCommandURL(url);
  if (parsed.command.has_value() == !parsed.error.empty()) std::abort();
  if (parsed.command && size > protocol::kMaxCommandURLLength) std::abort();
  if (parsed.command && parsed.command->kind == protocol::CommandKind::Seek) {
    const double f = parsed.command->fraction;
    if (!std::isfinite(f) || f < 0.0 || f > 1.0) std::abort();
  }
  return 0;
}
