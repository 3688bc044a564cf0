/*
 * Builds one EncodedStream per StreamFormat with its own codec, thread name and starting bitrate,
 * then hands each engine call to them in turn, so a run goes Begin, Push, End.
 */
#include "platform/audio/EncodedStreams.h"

#include "platform/audio/AacStreamEncoder.h"
#include "platform/audio/Mp3StreamEncoder.h"
#include "platform/audio/OpusStreamEncoder.h"

namespace tw {

namespace {

// The bitrates the encodings start with until the station sets its own.
constexpr int kLowKbps = 64;
constexpr int kAacKbps = 96;
constexpr int kOpusKbps = 64;

// The stream calls its factory at each opening, on the encoder thread, so changed settings get a
// fresh encoder. Both MP3 formats share one codec.
EncodedStream::EncoderFactory FactoryOf(StreamFormat f) {
  switch (f) {
    case StreamFormat::Aac:
      return [] { return std::make_unique<AacStreamEncoder>(); };
    case StreamFormat::Opus:
      return [] { return std::make_unique<OpusStreamEncoder>(); };
    case StreamFormat::Mp3:
    case StreamFormat::Mp3Low:
      break;
  }
  return [] { return std::make_unique<Mp3StreamEncoder>(); };
}

// EncodedStream keeps the bare pointer, so a name must outlive it, as a literal does.
const char* ThreadNameOf(StreamFormat f) {
  switch (f) {
    case StreamFormat::Mp3Low:
      return "tw-mp3low";
    case StreamFormat::Aac:
      return "tw-aac";
    case StreamFormat::Opus:
      return "tw-opus";
    case StreamFormat::Mp3:
      break;
  }
  return "tw-mp3";
}

}  // namespace

EncodedStreams::EncodedStreams() {
  for (const StreamFormat f : kStreamFormats) {
    auto stream = std::make_unique<EncodedStream>(FactoryOf(f), ThreadNameOf(f));
    EncodedStream::Settings s = stream->CurrentSettings();
    switch (f) {
      case StreamFormat::Mp3Low:
        s.kbps = kLowKbps;
        break;
      case StreamFormat::Aac:
        s.kbps = kAacKbps;
        break;
      case StreamFormat::Opus:
        s.kbps = kOpusKbps;
        break;
      // Stays at the 128 kbps that Settings starts with.
      case StreamFormat::Mp3:
        break;
    }
    stream->SetSettings(s);
    streams_[IndexOf(f)] = std::move(stream);
  }
}

void EncodedStreams::Begin(AudioFormat format, bool waitForRoom) {
  for (auto& s : streams_) {
    s->Begin(format, waitForRoom);
  }
}

// With waitForRoom, one full ring also delays the streams after it.
void EncodedStreams::Push(const float* interleaved, int frames) {
  for (auto& s : streams_) {
    s->Push(interleaved, frames);
  }
}

// Each End joins its thread before the next starts, so the waits add up.
void EncodedStreams::End() {
  for (auto& s : streams_) {
    s->End();
  }
}

}  // namespace tw
