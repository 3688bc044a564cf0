/*
 * Holds the station's news in observable values, sends them to the chat connections and moves the
 * last-news text to and from files. Loading runs from bytes through Windows-1251 decoding and CR
 * LF breaks into LastNewsText, whose observer then derives Preview. Saving cuts the same text into
 * lines and hands them to LineFile. The commands put file prompts and failure boxes around
 * LoadFile and SaveFile, which the start and exit steps share.
 */
#include "audience/News.h"

#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "platform/text/Cp1251.h"
#include "platform/text/LineFile.h"
#include "platform/text/RegularFile.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/StationFiles.h"

namespace tw {

using namespace Qt::StringLiterals;

News::News(ListenerServers& listeners, StationSettings& settings, OperatorPrompt& prompt,
           const StationFiles& folder, QObject* parent)
    : QObject(parent),
      listeners_(listeners),
      settings_(settings),
      prompt_(prompt),
      folder_(folder) {
  lastNewsObserver_ = LastNewsText.Observe([this](const QString& text) {
    Preview.Set(text == QStringView(kNoNews) ? QString() : text);
  });
}

News::~News() {
  LastNewsText.Unobserve(lastNewsObserver_);
}

Observable<QString>& News::NewsLine() {
  return settings_.Radio.MSGNews;
}

QString News::StationFile() const {
  return folder_.FilePath(u"LastNews.txt"_s);
}

void News::Announce() {
  const QString line = NewsLine().Get();
  // An empty line also leaves StreamComment at the line announced before.
  if (line.isEmpty()) {
    return;
  }
  StreamComment.Set(line);
  listeners_.Chat().SendToAll(Arcp::News(line));
}

void News::SendLastNews() {
  listeners_.Chat().SendToAll(Arcp::LastNews(LastNewsText.Get(), QString::number(NewsBuild.Get())));
}

void News::Clear() {
  LastNewsText.Set(QString());
  Preview.Set(QString());
}

void News::LoadCommand() {
  const QString path = prompt_.OpenFileName(QString(), u"TXT (*.txt)"_s);
  if (!path.isEmpty() && !LoadFile(path)) {
    prompt_.FailureBox(u"Cannot open file \""_s + path + u"\""_s);
  }
}

void News::SaveCommand() {
  if (const Result saved = SaveFile(StationFile()); !saved) {
    prompt_.FailureBox(saved.error());
  }
}

void News::SaveAsCommand() {
  const QString path = prompt_.SaveFileName(QString(), u"Текстовый документ (*.txt)"_s, u"txt"_s);
  if (path.isEmpty()) {
    return;
  }
  if (const Result saved = SaveFile(path); !saved) {
    prompt_.FailureBox(saved.error());
  }
}

QString News::WithCrLf(const QString& text) {
  QString t = text;
  // Pairs go first: turning a lone CR into LF before this would make two breaks of one CR LF.
  // "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
  t.replace(u"\r\n"_s, u"\n"_s);
  t.replace(u'\r', u'\n');
  t.replace(u"\n"_s, u"\r\n"_s);
  return t;
}

QStringList News::Lines(const QString& text) {
  QStringList lines = WithCrLf(text).split(u"\r\n"_s);
  // "a\r\nb\r\n" splits into "a", "b" and "", and the last part is dropped. An empty text gives
  // one empty part and so ends as no lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();  // the break after the last line ends it; it starts no new one
  }
  return lines;
}

bool News::LoadFile(const QString& path) {
  const std::optional<QByteArray> bytes = RegularFile::Read(path);
  // Returning before the Set keeps the editor's text when the read fails.
  if (!bytes) {
    return false;
  }
  LastNewsText.Set(WithCrLf(Cp1251::Decode(*bytes)));
  return true;
}

Result News::SaveFile(const QString& path) const {
  return LineFile::Write(path, Lines(LastNewsText.Get()));
}

void News::LoadAtStart() {
  const QString path = StationFile();
  LoadFile(path);  // missing, unreadable or not a regular file: the editor keeps "nil"
}

void News::SaveAtExit() {
  if (const Result saved = SaveFile(StationFile()); !saved) {
    prompt_.FailureBox(saved.error());
  }
}

}  // namespace tw
