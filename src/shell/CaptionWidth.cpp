#include "shell/CaptionWidth.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace tw {
namespace {

// Room beside a caption: the header's margins and frame in every skin.
constexpr int kCaptionPadding = 16;

}  // namespace

int CaptionWidth(const QHeaderView* header, int section) {
  const QAbstractItemModel* model = header->model();
  if (model == nullptr) {
    return 0;
  }
  const QString text = model->headerData(section, header->orientation()).toString();
  return header->fontMetrics().horizontalAdvance(text) + kCaptionPadding;
}

}  // namespace tw
