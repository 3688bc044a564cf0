#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/Result.h"

namespace tw {

// Where and as what a source connects to an Icecast 2 server.
struct ShoutTarget {
  // What the stream is: MPEG audio frames, or an Ogg stream (Opus) whose titles are its own
  // comments.
  enum class Content { Mp3, Ogg };
  Content content = Content::Mp3;
  QString host;
  int port = 8000;
  QString mount;
  QString user;
  QString password;
  bool isPublic = false;
  // The stream's headers, as listeners and directories see them.
  QString name;
  QString description;
  QString genre;
  QString url;
  int kbps = 128;
  int sampleRate = 44100;
  int channels = 2;
};

// One source connection to an Icecast 2 server over HTTP (libshout, MP3 or Ogg). libshout's own
// set-up and shut-down run once for the process, around the first and after the last use.
//
// What the connection sends and reports never holds the password: errors are libshout's short
// texts ("Login failed") or ours, the password is handed to libshout and wiped from our
// copy of its bytes.
//
// Every call is bounded: Open by kOpenTimeoutMs, SetSong by kTitleTimeoutMs, Send never waits
// and fails once the server has taken nothing for kSendTimeoutMs; Open and SetSong also end
// within about a second of their cancel flag being raised.
//
// Thread contract: one thread at a time uses a connection, and never the main thread: Open
// waits for the server and SetSong makes a request of its own. Open blocks SIGPIPE on the
// calling thread, so a server that goes away gives a write error rather than a signal.
class ShoutConnection {
 public:
  // Why an Open failed.
  enum class Failure {
    None,
    Unreachable,  // no connection (refused, no route, time-out)
    Refused,      // the server answered no (wrong user or password, mount taken)
  };
  // How long Open waits for the server's answer.
  static constexpr int kOpenTimeoutMs = 10000;
  // How long a title request may take, connect included: the stream waits meanwhile, and
  // Icecast drops a source that has sent nothing for 10 s.
  static constexpr int kTitleTimeoutMs = 5000;
  // A server that takes no byte of what is waiting for this long has stopped reading.
  static constexpr int kSendTimeoutMs = 10000;
  // What the server may leave unread before the connection counts as lost: 10 s of MP3 at
  // 320 kbit/s.
  static constexpr int kMaxBacklogBytes = 400 * 1024;

  ShoutConnection();
  ~ShoutConnection();
  ShoutConnection(const ShoutConnection&) = delete;
  ShoutConnection& operator=(const ShoutConnection&) = delete;

  // Connects as a source; cancelled is polled while waiting and ends the wait with a failure.
  Result Open(const ShoutTarget& target, const std::function<bool()>& cancelled, Failure* failure);
  bool IsOpen() const;
  // Queues the bytes and sends what the socket takes, never waiting for it; fails when the
  // connection is lost or the server has left kMaxBacklogBytes unread.
  Result Send(const QByteArray& bytes);
  // The stream's title ("song") as listeners see it: a request of its own to the server's
  // metadata page, with the source's credentials; cancel (when given) is polled meanwhile.
  Result SetSong(const QString& song, const std::atomic<bool>* cancel = nullptr);
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tw
