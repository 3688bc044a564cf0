#pragma once

#include <QString>

namespace tw {

// The entry texts of the event report, exactly as the operator reads them; the time prefix
// is added by EventReport. Each builder names the event it reports.
class ReportText {
 public:
  // Gated by a category switch.
  static QString TrackAdded(const QString& path);
  static QString PlaylistSorted();
  static QString FileNotFound(const QString& path);
  static QString FileMissingInCheck(const QString& path);
  static QString PlaylistLoaded();
  static QString ClientConnected(const QString& address);
  static QString ClientIdentified(const QString& nick, const QString& address,
                                  const QString& firstField);
  static QString ClientDisconnected(const QString& address);
  static QString ClientError(const QString& address, int errorCode);
  static QString RefusedMessage(const QString& nick, const QString& address, const QString& text);
  static QString ListenersChanged();
  static QString TrackRated(const QString& address, const QString& path, const QString& rating);
  static QString NextTrackRequest(const QString& address);
  static QString QualityRequest(const QString& address);
  static QString RadioStarted();
  static QString RadioStopped();
  static QString AddressUpdated(const QString& address);
  static QString FtpUpload(const QString& address, const QString& radioPort);
  static QString TrackRemoved();
  static QString PlaylistCleared();
  static QString PlaylistShuffled();
  static QString ClientVersion(const QString& version);
  static QString AddedToBanList(const QString& address);
  static QString PingTimeout(const QString& nick);
  static QString PollVote(const QString& address, int option, const QString& caption);
  // The option's number as the player sent it.
  static QString PollVote(const QString& address, const QString& option, const QString& caption);
  static QString FileCheckStarted();
  static QString FileCheckFinished();

  // Always appended.
  static QString ForcedStart(int count);
  static QString InvalidAudioFile();
  // The dead-air guard: the silence and the track it skipped, or the silence alone.
  static QString DeadAirSkipped(int seconds, const QString& path);
  static QString DeadAir(int seconds);
  static QString StreamError(const QString& message);
  static QString SocketError(const QString& address);
  static QString IcqConnected();
  static QString IcqDisconnected();
  static QString IcqError(const QString& message);
  static QString IcqConnectFailed();
  // The Icecast source connection; where is "host:port/mount", reason the server's or the
  // connection's own short text (never holding the password).
  static QString IcecastConnected(const QString& where);
  static QString IcecastLost(const QString& reason);
  static QString IcecastRefused(const QString& reason);
  static QString IcecastUnreachable(const QString& where, const QString& reason);
  static QString IcecastDisconnected();
  // Settings that cannot name a server: shown once, nothing is tried.
  static QString IcecastSettingsError(const QString& problem);
  // A command that ends the station or moves the playlist, from an address not on the
  // installation's admin list.
  static QString AdminCommandRefused(const QString& tag, const QString& address);

  // A line that came again and again, with how often it was not written.
  static QString Repeated(const QString& entry, int count);
  // What a peer sent, as a report line quotes it: at most kMaxQuoted characters, a longer
  // text cut there and ended with "…", so no peer can make a line of any length.
  static constexpr qsizetype kMaxQuoted = 256;
  static QString Quoted(const QString& text);

  // The text with every line break (CR LF, CR, LF and the Unicode line and paragraph
  // separators) replaced by one blank: outside input must not split one entry into several.
  static QString OneLine(const QString& text);
};

}  // namespace tw
