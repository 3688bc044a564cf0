#include "remote/RemoteControl.h"

#include "broadcast/RadioControl.h"
#include "platform/net/OscarClient.h"
#include "platform/net/OscarServer.h"
#include "platform/text/TextToInt.h"
#include "playlist/PlayableTrack.h"
#include "playlist/Playlist.h"
#include "remote/AddressPublisher.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/Statistics.h"
#include "station/TrackCommands.h"

namespace tw {
namespace {

// What a command word acts on.
struct Targets {
  RadioControl& radio;
  TrackCommands& tracks;
  Playlist& playlist;
  AddressPublisher* publisher;
};
using Command = void (*)(const Targets&);

// The command words in table order: label, the setting holding the word, the command.
struct Word {
  const char16_t* label;
  // A pointer to member, not a copy of the word: each use reads the setting as it stands, so an
  // edited word counts from the next message.
  Observable<QString> StationSettings::IcqSection::*word;
  Command command;  // null for help and add, which need the message itself
};

const Word kWords[] = {
    {u"Вызов справки:", &StationSettings::IcqSection::Chelp, nullptr},
    {u"Старт радио:", &StationSettings::IcqSection::Cstart,
     [](const Targets& t) { t.radio.StartRadio(); }},
    {u"Остановить радио:", &StationSettings::IcqSection::Cstop,
     [](const Targets& t) { t.radio.StopRadio(); }},
    {u"Следующий трек:", &StationSettings::IcqSection::Cnext,
     [](const Targets& t) { t.tracks.NextTrack(); }},
    {u"Предыдущий трек:", &StationSettings::IcqSection::Cprev,
     [](const Targets& t) { t.tracks.PreviousTrack(); }},
    {u"Отправить на FTP:", &StationSettings::IcqSection::Cftp,
     [](const Targets& t) {
       if (t.publisher != nullptr) {
         t.publisher->PublishAddress();
       }
     }},
    {u"Загрузить Playlist:", &StationSettings::IcqSection::Cplaylist,
     [](const Targets& t) { t.playlist.LoadDefaultPlaylist(); }},
    {u"Добавить файл:", &StationSettings::IcqSection::CAdd, nullptr},
};
// Row numbers in kWords that HandleMessage tests its index against. Moving or inserting rows means
// changing them too, or a null command gets called.
constexpr int kHelpWord = 0;
constexpr int kAddWord = 7;

// Blanks around a name and its case do not matter, and the order is kept: "MD5, xor" gives Md5,
// Xor. One unknown name refuses the whole list; so does an empty text, which splits into one empty
// name.
std::optional<QList<OscarServer::Method>> ParseMethods(const QString& text) {
  QList<OscarServer::Method> methods;
  for (const QString& part : text.split(u',')) {
    const QString name = part.trimmed().toLower();
    if (name == u"md5") {
      methods.append(OscarServer::Method::Md5);
    } else if (name == u"md5-plain") {
      methods.append(OscarServer::Method::Md5Plain);
    } else if (name == u"xor") {
      methods.append(OscarServer::Method::Xor);
    } else {
      return std::nullopt;
    }
  }
  return methods;
}

}  // namespace

RemoteControl::RemoteControl(StationSettings& settings, const InstallationSettings& installation,
                             EventReport& report, OperatorPrompt& prompt, Statistics& stats,
                             RadioControl& radio, TrackCommands& tracks, Playlist& playlist,
                             QObject* parent)
    : QObject(parent),
      settings_(settings),
      installation_(installation),
      report_(report),
      prompt_(prompt),
      stats_(stats),
      radio_(radio),
      tracks_(tracks),
      playlist_(playlist),
      client_(std::make_unique<OscarClient>()) {
  Menu.Observe([this](bool checked) { Choose(checked); });
  connect(client_.get(), &OscarClient::LoggedIn, this,
          [&report = report_] { report.AddAlways(ReportText::IcqConnected()); });
  connect(client_.get(), &OscarClient::LoggedOff, this,
          [&report = report_] { report.AddAlways(ReportText::IcqDisconnected()); });
  connect(client_.get(), &OscarClient::Failed, this, &RemoteControl::ReportError);
  connect(client_.get(), &OscarClient::ConnectionFailed, this,
          [&report = report_] { report.AddAlways(ReportText::IcqConnectFailed()); });
  connect(client_.get(), &OscarClient::MessageReceived, this, &RemoteControl::HandleMessage);
}

RemoteControl::~RemoteControl() = default;

void RemoteControl::ApplyAtStart() {
  const auto& icq = settings_.ICQ;
  if (!icq.UIN.Get().isEmpty()) {
    appliedUin_ = TextToInt(icq.UIN.Get());
  }
  if (!icq.Password.Get().isEmpty()) {
    appliedPassword_ = icq.Password.Get();
  }
}

void RemoteControl::Apply() {
  const auto& icq = settings_.ICQ;
  appliedUin_ = TextToInt(icq.UIN.Get());
  appliedPassword_ = icq.Password.Get();
}

void RemoteControl::Choose(bool checked) {
  if (!checked) {
    client_->Logoff();
    return;
  }
  if (appliedUin_ == 0 || appliedPassword_.isEmpty()) {
    prompt_.Error(QString::fromUtf16(kEnterAccount), 1);
    return;
  }
  Connect();
}

Result RemoteControl::ServerFromInstallation(OscarServer& server) const {
  const InstallationSettings& inst = installation_;
  if (inst.RemoteHost.isEmpty()) {
    return Result::Fail(
        QStringLiteral("не задан сервер: ключ Host раздела [Remote] в installation.ini"));
  }
  if (inst.RemotePort <= 0 || inst.RemotePort > 0xFFFF) {
    return Result::Fail(QStringLiteral("неверный ключ Port раздела [Remote] в installation.ini"));
  }
  const auto methods = ParseMethods(inst.RemoteLoginMethod);
  if (!methods) {
    return Result::Fail(
        QStringLiteral("неверный ключ LoginMethod раздела [Remote] в installation.ini"));
  }
  server.host = inst.RemoteHost;
  server.port = static_cast<quint16>(inst.RemotePort);
  server.tls = inst.RemoteTls;
  server.methods = *methods;
  return Result::Ok();
}

void RemoteControl::Connect() {
  OscarServer server;
  const Result found = ServerFromInstallation(server);
  if (!found) {
    // Nothing to connect to: the connection fails before a byte is sent, and the error says
    // which setting is missing.
    report_.AddAlways(ReportText::IcqConnectFailed());
    ReportError(found.error());
    return;
  }
  client_->SetServer(server);
  client_->Login(QString::number(appliedUin_), appliedPassword_);
}

void RemoteControl::ReportError(const QString& message) {
  report_.AddAlways(ReportText::IcqError(message));
  ++stats_.ErrorCount;
  stats_.NotifyChanged();
}

void RemoteControl::HandleMessage(const QString& text, const QString& sender) {
  auto& icq = settings_.ICQ;
  if (sender != icq.AdminUIN.Get() || icq.AdminUIN.Get().isEmpty()) {
    return;
  }
  for (int i = 0; i < int(std::size(kWords)); ++i) {
    const QString word = (icq.*kWords[i].word).Get();
    if (i == kAddWord) {
      AddFileByMessage(text, word, sender);
      continue;
    }
    if (text != word) {
      continue;
    }
    if (i == kHelpWord) {
      client_->SendMessage(sender, HelpReply());
    } else {
      kWords[i].command(Targets{radio_, tracks_, playlist_, publisher_});
    }
  }
}

// The add word, then one blank or tab, then the path: a file the playlist plays is added as
// the playlist's own "Добавить файлы..." adds one. Anything else (a missing file, a folder, a
// file of another kind: the account may be someone else's now) is refused in a reply.
void RemoteControl::AddFileByMessage(const QString& text, const QString& word,
                                     const QString& sender) {
  if (word.isEmpty() || text.size() <= word.size() + 1 || !text.startsWith(word)) {
    return;
  }
  const QChar separator = text[word.size()];
  if (separator != u' ' && separator != u'\t') {
    return;
  }
  const QString path = text.mid(word.size() + 1);
  Playlist& playlist = playlist_;
  if (!PlayableTrack::Is(path) || !playlist.AddFile(path)) {
    client_->SendMessage(sender, QString::fromUtf16(kNotAdded));
    return;
  }
  playlist.Refresh();
}

QString RemoteControl::HelpReply() const {
  const auto& icq = settings_.ICQ;
  QStringList lines;
  for (const Word& w : kWords) {
    lines.append(QString::fromUtf16(w.label) + u' ' + (icq.*w.word).Get());
  }
  return lines.join(u'\n');
}

}  // namespace tw
