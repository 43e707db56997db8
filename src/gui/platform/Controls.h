#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QEvent;
class QListWidget;
class QPushButton;
class QLabel;
class QLineEdit;
class QWidget;

namespace brassmark {

// An editable list box whose text is exactly what the user typed: typing never completes a
// listed entry (a new name may begin like a stored one) and never adds to the list.
QComboBox* newTypedComboBox(const char* objectName, QWidget* parent = nullptr);

// A value the user reads but does not type (the open system's name, its pin count): read-only
// text named by its caption, so that a screen reader announces both the caption and the value,
// as it does for an input. A label would offer only one of the two.
QLineEdit* newValueField(const char* objectName, const QString& caption, QWidget* parent = nullptr);

// The same for a value that must stay a label (a panel text that draws itself, a printed chart):
// screen readers are told the caption as its name and the label's text as its value.
void setValueCaption(QLabel& label, const QString& caption);

// A line under a text box of limited length saying how many characters are left to type
// ("12 characters left"), kept up to date as the box is typed in, so that the box never stops
// taking characters without a word. Named after the box ("txtDescription" gives
// "txtDescriptionLeft"). `box` is a QLineEdit (its maximum length is the limit) or a
// QPlainTextEdit held to `limit` characters (its blanks at the end, a stored text's padding, are
// not counted).
QLabel* newCharactersLeft(QWidget* box, int limit = 0);
// The words of that line for a number of characters left.
QString charactersLeftText(int left);

// A push button named `objectName`, heard by screen readers as `accessibleName` (by default its
// caption without the '&'). Enter in a box or a list never presses it behind the user's back.
QPushButton* newButton(const char* objectName, const QString& caption,
                       const QString& accessibleName = {}, QWidget* parent = nullptr);

// Whether the event is a press of Enter (either key), which the lists take as a double-click.
bool isEnterPress(const QEvent* event);

// Whether the window is shown with nothing of its own in front of it (a message, a question, a
// window it opened): then it may read its lists again when another program has changed the
// records, without pulling them from under the user's answer.
bool isUpFront(const QWidget& window);

// Chooses the entry of the list with exactly this text, as a list read again chooses what was
// chosen before; nothing when the list no longer holds it or the entry is null.
void chooseEntry(QListWidget* list, const QString& entry);

// A field the account may not change: read-only, shown in the window's colour as a value is,
// with the reason added to its own tooltip and as its accessible description, so that nothing
// typed there is dropped without a word. `editable` true undoes it.
void setFieldEditable(QWidget* field, bool editable, const QString& reason);

// A button the account may not use: disabled, the reason added to its own tooltip.
void setAllowed(QWidget* control, bool allowed, const QString& reason);

// ---- Lists whose rows are records
// A row shows its text and carries the identity of its record (a label matched whole, a row
// number) under kRecordRole, so that acting on a row never reads the record back from its text.
inline constexpr int kRecordRole = Qt::UserRole + 1;

// Appends a row showing `text` for the record `record`.
void addRecordRow(QListWidget* list, const QString& text, const QVariant& record);
// The record of the selected row; an invalid QVariant when no row is selected.
QVariant selectedRecord(const QListWidget* list);
// Chooses the row of the record, as a list read again chooses what was chosen before; nothing
// when the list no longer holds it or the record is invalid.
void chooseRecord(QListWidget* list, const QVariant& record);

} // namespace brassmark
