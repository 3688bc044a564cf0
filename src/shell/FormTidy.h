#pragma once

class QWidget;

namespace tw {

// Gives the forms of a settings page, or of another page laid out as a form (the file search,
// the converter), the look of one well-kept page, whatever built them (the form builder, a
// Designer file, another page's own code): fields keep their natural width or,
// for text and sliders, grow up to a width a line of text needs, so a wide screen does not
// stretch a port across the page; a button or a list on a row of its own keeps its width; and
// the labels of all the page's forms share one column, so the fields start in one line.
// Call it once the page is built; it looks at the QFormLayouts inside the page only.
class FormTidy {
 public:
  static void Apply(QWidget* page);
  // Caps a growing field that has a row of its own (a message line outside a form, say) at
  // the width such a row gets inside a tidied form.
  static void CapOwnRow(QWidget* field);
};

}  // namespace tw
