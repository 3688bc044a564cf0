#pragma once

#include <QString>

namespace tw {

// The private fields the handlers of every facet share, with their start values.
struct WindowState {
  QString FtpHost;
  int FtpPort = 0;
  QString FtpUser;
  QString FtpPassword;
  QString GenreName;
  QString LastChatMessage;
  int NextTrackRequests = 0;
  int QualityRequests = 0;
  int SelectedClient = 0;
  int ListenerCount = 0;
  bool OperationRunning = false;
  QString PublishedIP = QStringLiteral("127.0.0.1");
  QString StationInfoLine;
  QString NowPlayingTag = QStringLiteral("#ID3");
  bool MicrophoneOn = false;
  bool StoppedByOperator = false;
};

}  // namespace tw
