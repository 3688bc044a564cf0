#pragma once

class QHeaderView;

namespace tw {

// The least width that shows a column's caption whole in the header's font and every skin's
// margins: stored and designed widths were chosen for a smaller font.
int CaptionWidth(const QHeaderView* header, int section);

}  // namespace tw
