#pragma once

namespace tw {

// The kind of ban a refused player is told of ("Бан"); the station refuses every listed
// address alike, the player enforces the duration the tag names.
enum class BanKind {
  Normal = 0,   // "Обычный бан"
  OneDay = 1,   // "Бан на 1 день"
  Forever = 2,  // "Вечный бан"
};

}  // namespace tw
