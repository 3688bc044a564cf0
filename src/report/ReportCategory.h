#pragma once

#include <QString>
#include <array>

namespace tw {

// The 25 switchable kinds of report entries, in their layout order (left column top to
// bottom, then the right column).
enum class ReportCategory {
  TrackAdded,         // CheckBox27 "Добавление трека"
  PlaylistSorted,     // CheckBox35
  FileNotFound,       // CheckBox39
  PlaylistLoaded,     // CheckBox40
  UserConnected,      // CheckBox28
  UserDisconnected,   // CheckBox29 (off at start)
  ClientError,        // CheckBox30
  IncomingMessage,    // CheckBox31
  ListenersChanged,   // CheckBox37
  TrackRated,         // CheckBox32
  NextTrackRequest,   // CheckBox33
  QualityRequest,     // CheckBox34
  RadioStarted,       // CheckBox36
  RadioStopped,       // CheckBox38
  AddressUpdated,     // CheckBox46
  FtpUpload,          // CheckBox49
  TrackRemoved,       // CheckBox41
  PlaylistCleared,    // CheckBox42
  PlaylistShuffled,   // CheckBox43
  ClientVersion,      // CheckBox44
  AddedToBanList,     // CheckBox45
  PingTimeout,        // CheckBox74
  PollVote,           // CheckBox61
  FileCheckStarted,   // CheckBox47
  FileCheckFinished,  // CheckBox48
};

inline constexpr int kReportCategoryCount = 25;

struct ReportCategoryInfo {
  ReportCategory category;
  const char* objectName;  // the switch's widget name, e.g. "CheckBox27"
  const char16_t* caption;
  bool onAtStart;
  int column;  // 0 left, 1 right
};

// The table in layout order; index = int(category).
const std::array<ReportCategoryInfo, kReportCategoryCount>& ReportCategories();

}  // namespace tw
