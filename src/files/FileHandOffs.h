#pragma once

#include <QString>
#include <functional>

namespace tw {

// Where the file pages send a file for the preview player and the converter. The station's
// local players fill the first two in; the converter fills the third once it is there, and
// until then it does nothing.
// Main thread only.
struct FileHandOffs {
  std::function<void(const QString& path)> playPreview;  // PlayPreview
  std::function<void()> stopPreview;                     // the preview player's stop
  std::function<void(const QString& path)> convert;      // to the converter, its page shown
  // Opening a file with its associated program. Unset, the window asks the desktop's opener;
  // tests set it to see the request without starting a program.
  std::function<void(const QString& path)> openInSystem;

  void PlayPreview(const QString& path) const {
    if (playPreview) {
      playPreview(path);
    }
  }
  void StopPreview() const {
    if (stopPreview) {
      stopPreview();
    }
  }
  void Convert(const QString& path) const {
    if (convert) {
      convert(path);
    }
  }
};

}  // namespace tw
