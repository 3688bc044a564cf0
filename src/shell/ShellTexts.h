#pragma once

namespace tw {

// Texts of the window frame that more than one view shows.
inline constexpr char16_t kApplicationTitle[] = u"Ostrel Tonwell Station";
inline constexpr char16_t kMainCaption[] = u"Ostrel Tonwell Station 0.7";
inline constexpr char16_t kProgramVersion[] = u"0.7";
inline constexpr char16_t kChatVersion[] = u"0.5.3";

}  // namespace tw
