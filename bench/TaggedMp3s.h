#pragma once

// The tagged MP3 files of the playlist benchmarks: one second of tone encoded once by ffmpeg,
// copied `count` times into folders of a thousand, each copy given its own ID3v2.3 tag by
// TagLib (Cyrillic titles, as a station's list holds them). Empty when ffmpeg fails.
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace tw::bench {

inline TagLib::String TagText(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return TagLib::String(utf8.constData(), TagLib::String::UTF8);
}

inline QStringList MakeTaggedMp3s(const QString& folder, int count) {
  QDir().mkpath(folder);
  const QString base = folder + QStringLiteral("/base.mp3");
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("sine=f=440:d=1"), QStringLiteral("-ac"),
                QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("32k"),
                QStringLiteral("-write_id3v2"), QStringLiteral("0"), base});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
    return {};
  }
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    const QString path = folder + QStringLiteral("/%1/track%2.mp3").arg(i / 1000).arg(i);
    if (i % 1000 == 0) {
      QDir().mkpath(folder + QStringLiteral("/%1").arg(i / 1000));
    }
    QFile::copy(base, path);
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle(TagText(QStringLiteral("Песня номер %1").arg(i)));
    tag->setArtist(TagText(QStringLiteral("Исполнитель %1").arg(i % 97)));
    tag->setAlbum(TagText(QStringLiteral("Альбом %1").arg(i % 13)));
    tag->setYear(1990 + static_cast<unsigned>(i % 30));
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    paths << path;
  }
  return paths;
}

}  // namespace tw::bench
