#pragma once

#include <QByteArray>
#include <vector>

namespace tw::test {

// The comments of every Opus comment header in an Ogg stream, in order, and whether the
// stream is whole pages from its first byte to its last complete one.
struct OggTitles {
  std::vector<QByteArray> titles;  // the TITLE of each comment header ("" for none)
  int heads = 0;                   // identification headers seen
  bool pagesWhole = true;

  static OggTitles Parse(const QByteArray& ogg);
  // The titles with each run of one title as one.
  std::vector<QByteArray> Distinct() const;

 private:
  void Packet(const QByteArray& p);
};

}  // namespace tw::test
