#pragma once

namespace tw {

class FormBuilder;
class NowPlayingAnnouncer;

// The controls of the now-playing announcements beside "Отправлять ID3 информацию": the three
// contents (RadioButton7, RadioButton8, RadioButton13), the own-text editors Edit14 .. Edit19
// and ComboBox1, the mixed mode's switches CheckBox56 .. CheckBox60, and "Отправить всем"
// (Button30). Each is bound to the announcer's state.
class NowPlayingTextControls {
 public:
  static void Add(FormBuilder& form, NowPlayingAnnouncer& announcer);
};

}  // namespace tw
