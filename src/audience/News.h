#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/Result.h"
#include "station/Observable.h"

namespace tw {

class ListenerServers;
class OperatorPrompt;
class StationFiles;
class StationSettings;

// The news of the page "Новости": the one-line announcement (NewsLine, the setting
// [Radio] MSGNews) and the last-news text in mini-HTML (LastNewsText) with the player build it
// is meant for (NewsBuild); LastNews.txt between runs; the stream's comment attribute, which
// carries the last announced news line. Main thread only.
class News : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultNewsBuild = 62;
  // The editor's text that means "no news".
  static constexpr const char16_t* kNoNews = u"nil";

  News(ListenerServers& listeners, StationSettings& settings, OperatorPrompt& prompt,
       const StationFiles& folder, QObject* parent = nullptr);
  ~News() override;

  Observable<QString>& NewsLine();                          // Edit4
  Observable<QString> LastNewsText{QStringLiteral("nil")};  // EditLastNews
  Observable<int> NewsBuild{kDefaultNewsBuild};             // SpinEdit7
  // HTMLabel2: the last news as mini-HTML; empty while the editor holds "nil".
  Observable<QString> Preview{QStringLiteral("<B>nil</B> - Новостей нет")};
  // The stream's comment attribute: the last announced news line ("" until one is). The
  // broadcast reads it at each start.
  Observable<QString> StreamComment;

  // "Объявить": the comment attribute and "NEWS" to every chat connection (nothing when empty).
  void Announce();
  // "Отправить": "@SRVCFG" with the last news and the build to every chat connection.
  void SendLastNews();
  // "Очистить": the editor and the preview emptied.
  void Clear();
  // "Загрузить": asks for a text file and puts its text into the editor.
  void LoadCommand();
  // "Сохранить": the editor's lines to LastNews.txt.
  void SaveCommand();
  // The save button: asks for a file and writes the editor's lines to it.
  void SaveAsCommand();

  // The editor's text from a file's bytes (line breaks as CR LF, a final one kept); false when
  // the file cannot be read.
  bool LoadFile(const QString& path);
  // The editor's lines, each followed by CR LF, to a file (replaced atomically).
  Result SaveFile(const QString& path) const;

  // Start-up: LastNews.txt when it exists. Exit: LastNews.txt, always.
  void LoadAtStart();
  void SaveAtExit();

  // The editor's text as lines (a final line break makes no empty line).
  static QStringList Lines(const QString& text);
  // Line breaks of any kind as CR LF.
  static QString WithCrLf(const QString& text);

 private:
  QString StationFile() const;

  ListenerServers& listeners_;
  StationSettings& settings_;
  OperatorPrompt& prompt_;
  const StationFiles& folder_;
  int lastNewsObserver_ = 0;
};

}  // namespace tw
