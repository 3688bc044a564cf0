#pragma once

#include <QString>
#include <QtGlobal>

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
  quint64 SelectedClient = 0;  // the listener row (its Id) of the private message panel
  int ListenerCount = 0;
  bool OperationRunning = false;
  QString PublishedIP = QStringLiteral("127.0.0.1");
  QString StationInfoLine;
  QString NowPlayingTag = QStringLiteral("#ID3");
  bool MicrophoneOn = false;
  bool StoppedByOperator = false;
};

}  // namespace tw
