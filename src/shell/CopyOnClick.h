#pragma once

class QLabel;

namespace tw {

// A single click on a read-only panel copies its text to the clipboard (the status panels,
// the counters and the information page's strip).
void CopyOnClick(QLabel* panel);

}  // namespace tw
