#pragma once

namespace notification_center {

// What a widget tells the host after it was asked for fresh content.
enum class UpdateResult { NewData = 0, NoData = 1, Failed = 2 };

}  // namespace notification_center
