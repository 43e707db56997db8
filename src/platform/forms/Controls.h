#pragma once

class QComboBox;
class QWidget;

namespace brassmark {

// An editable list box whose text is exactly what the user typed: typing never completes a
// listed entry (a new name may begin like a stored one) and never adds to the list.
QComboBox* newTypedComboBox(const char* objectName, QWidget* parent = nullptr);

} // namespace brassmark
