#include "stream/IcyInterleaver.h"

#include <utility>

#include "stream/IcyMetadataBlock.h"

namespace tw {

qsizetype IcyInterleaver::Plan::Bytes() const {
  qsizetype total = 0;
  for (int i = 0; i < count; ++i) {
    total += pieces[i].size();
  }
  return total;
}

IcyInterleaver::IcyInterleaver(int metaInt, QByteArray titleBlock)
    : metaInt_(metaInt > 0 ? metaInt : 0), untilBlock_(metaInt_), title_(std::move(titleBlock)) {}

void IcyInterleaver::SetTitle(const QByteArray& titleBlock) {
  title_ = titleBlock;
}

void IcyInterleaver::PrepareBlock() {
  if (blockReady_) {
    return;
  }
  // The choice is made when the block is planned and kept until its last byte is out: a
  // title that changes meanwhile goes into the next block.
  if (!titleSent_ || title_ != lastTitle_) {
    block_ = title_;
    lastTitle_ = title_;
    titleSent_ = true;
  } else {
    block_ = IcyMetadataBlock::Unchanged();
  }
  blockSent_ = 0;
  blockReady_ = true;
}

IcyInterleaver::Plan IcyInterleaver::Next(QByteArrayView mp3) {
  Plan plan;
  if (metaInt_ == 0) {
    plan.pieces[plan.count++] = mp3;
    return plan;
  }
  if (untilBlock_ > 0) {
    const qsizetype before = std::min(mp3.size(), untilBlock_);
    plan.pieces[plan.count++] = mp3.first(before);
    if (before < untilBlock_) {
      return plan;
    }
    mp3 = mp3.sliced(before);
  }
  PrepareBlock();
  plan.pieces[plan.count++] = QByteArrayView(block_).sliced(blockSent_);
  if (!mp3.isEmpty()) {
    plan.pieces[plan.count++] = mp3.first(std::min<qsizetype>(mp3.size(), metaInt_));
  }
  return plan;
}

qsizetype IcyInterleaver::Sent(qsizetype bytes) {
  if (metaInt_ == 0) {
    return bytes;
  }
  qsizetype mp3 = 0;
  while (bytes > 0) {
    if (untilBlock_ > 0) {
      const qsizetype n = std::min(bytes, untilBlock_);
      untilBlock_ -= n;
      mp3 += n;
      bytes -= n;
      continue;
    }
    if (!blockReady_) {
      break;  // more than was planned: nothing of it can be accounted for
    }
    const qsizetype n = std::min(bytes, block_.size() - blockSent_);
    blockSent_ += n;
    bytes -= n;
    if (blockSent_ == block_.size()) {
      blockReady_ = false;
      block_.clear();
      untilBlock_ = metaInt_;
    }
  }
  return mp3;
}

}  // namespace tw
