/*
 * Builds the program's shared controls and the accessibility glue behind them. A factory,
 * installed at most once, gives a QLabel that carries a value caption, and a QComboBox that has an
 * accessible name, interfaces that report a name and a value separately. Typed combo boxes, value
 * fields, characters-left lines and buttons are made ready for use. Permission helpers save a
 * control's own tooltip and description the first time a reason is added, so later calls rebuild
 * from those saved texts instead of stacking reasons. Record rows keep the record's identity under
 * kRecordRole, apart from the shown text.
 */
#include "platform/Controls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace brassmark {

namespace {

// Property name under which setValueCaption stores the caption; its mere presence on a QLabel is
// what makes captionedValues hand out a CaptionedValue.
const char* const kValueCaption = "valueCaption";

// Accessible interface for a captioned QLabel: the name comes from the stored caption and the
// value from the label's text; every other text kind is left to Qt. The static_cast in text()
// holds because the factory builds this only for objects of class QLabel.
class CaptionedValue final : public QAccessibleWidget {
public:
    explicit CaptionedValue(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override {
        const auto* label = static_cast<const QLabel*>(object());
        switch (kind) {
        case QAccessible::Name: return label->property(kValueCaption).toString();
        case QAccessible::Value: return label->text();
        default: return QAccessibleWidget::text(kind);
        }
    }
};

// A list box is named by its caption and its text is its value. (Qt names a list box by its text
// on Linux and leaves the caption to a relation, which not every screen reader follows.)
class NamedComboBox final : public QAccessibleWidget {
public:
    // Registers currentIndexChanged as a controlling signal of the box's interface.
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }
    QString text(QAccessible::Text kind) const override {
        const auto* box = static_cast<const QComboBox*>(object());
        switch (kind) {
        case QAccessible::Name:
            // The factory checks the name only when the interface is made, so a name cleared later
            // falls back to Qt's own naming here.
            return box->accessibleName().isEmpty() ? QAccessibleWidget::text(kind)
                                                   : box->accessibleName();
        case QAccessible::Value: return box->currentText();
        default: return QAccessibleWidget::text(kind);
        }
    }
    // The show-menu action is listed first; doAction answers it by opening the box's popup and
    // passes every other action to Qt.
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            static_cast<QComboBox*>(object())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Returns null for everything else so that Qt builds its own interface. A label qualifies only
// once it has the caption property, and a combo box only if it already has an accessible name when
// its interface is created.
QAccessibleInterface* captionedValues(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object && object->property(kValueCaption).isValid())
        return new CaptionedValue(static_cast<QLabel*>(object));
    if (className == QLatin1String("QComboBox") && object &&
        !static_cast<QWidget*>(object)->accessibleName().isEmpty())
        return new NamedComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

void installAccessibleNames() {
    // The static local's initialiser runs once, so the factory is registered exactly once however
    // often this is called; the comma expression yields the true that initialises it.
    static const bool installed = (QAccessible::installFactory(captionedValues), true);
    Q_UNUSED(installed);
}

// The box in which a list box is typed holds the focus, and a screen reader names it: it takes the
// list box's name (its caption) whenever the list box is shown or the box gets the focus, so that
// it is never heard by the text typed in it.
class TypedBoxName final : public QObject {
public:
    // Parented to the box, so it is deleted with it. The box must already be editable, because
    // lineEdit() is used at once; newTypedComboBox calls setEditable first for that reason. Both
    // the box and its line edit are filtered, so a Show or FocusIn on either one triggers the
    // copy.
    explicit TypedBoxName(QComboBox* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn) {
            QLineEdit* typed = box_->lineEdit();
            // The name is copied only when it differs, and not at all if the box has since lost
            // its line edit.
            if (typed && typed->accessibleName() != box_->accessibleName())
                typed->setAccessibleName(box_->accessibleName());
        }
        // The event is never consumed; the filter only watches.
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* box_;
};

} // namespace

// The order matters: setEditable must come before TypedBoxName, whose constructor needs the line
// edit. NoInsert and the removed completer keep the typed text exactly as entered.
QComboBox* newTypedComboBox(const char* objectName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(true);
    new TypedBoxName(box);
    installAccessibleNames();
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

QLineEdit* newValueField(const char* objectName, const QString& caption, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(objectName));
    field->setAccessibleName(caption);
    field->setReadOnly(true);
    // Out of the tab order, as a label is: the keyboard goes from input to input.
    field->setFocusPolicy(Qt::NoFocus);
    // The window's own colour tells the eye it cannot be typed in.
    QPalette shown = field->palette();
    // The Base colour is painted with the Window colour, so the field looks like the window behind
    // it.
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    field->setPalette(shown);
    field->setMinimumWidth(40);
    return field;
}

void setValueCaption(QLabel& label, const QString& caption) {
    installAccessibleNames();
    label.setProperty(kValueCaption, caption);
}

// Worked cases: 0 or any negative count gives "No characters left", 1 gives the singular, and 12
// gives "12 characters left".
QString charactersLeftText(int left) {
    if (left <= 0)
        return QStringLiteral("No characters left");
    return left == 1 ? QStringLiteral("1 character left")
                     : QStringLiteral("%1 characters left").arg(left);
}

// The label is parented to the box's parent, not to the box; placing it in a layout is left to the
// caller. For a box named "txtName" the label is named "txtNameLeft".
QLabel* newCharactersLeft(QWidget* box, int limit) {
    auto* left = new QLabel(box->parentWidget());
    left->setObjectName(box->objectName() + QStringLiteral("Left"));
    left->setTextFormat(Qt::PlainText);
    left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->setForegroundRole(QPalette::PlaceholderText);
    // For a line edit `limit` is ignored and maxLength is used instead. A widget of any other type
    // gets a label that is never filled or updated.
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        const auto show = [left, line] {
            // Example: with maxLength 30 and 18 characters typed, the label reads "12 characters
            // left".
            left->setText(charactersLeftText(line->maxLength() - int(line->text().size())));
        };
        // Connected with the label as context, so the update stops if the label is deleted. The
        // first call fills the text at once.
        QObject::connect(line, &QLineEdit::textChanged, left, show);
        show();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
        // Blanks at the end are the padding of a stored text, not characters typed.
        const auto show = [left, text, limit] {
            const QString typed = text->toPlainText();
            qsizetype end = typed.size();
            // Only trailing spaces are dropped. Example: "ab  " has size 4 and end 2, so with a
            // limit of 10 the label reads 8 left.
            while (end > 0 && typed.at(end - 1) == u' ')
                --end;
            left->setText(charactersLeftText(limit - int(end)));
        };
        QObject::connect(text, &QPlainTextEdit::textChanged, left, show);
        show();
    }
    return left;
}

QPushButton* newButton(const char* objectName, const QString& caption,
                       const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    // Every '&' is removed, so "&Print" is heard as "Print".
    button->setAccessibleName(accessibleName.isEmpty() ? QString(caption).remove(QLatin1Char('&'))
                                                       : accessibleName);
    // With autoDefault and default both off, Enter in a field or list never presses this button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

bool isEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Key_Return is the main keyboard's key and Key_Enter the keypad's.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isUpFront(const QWidget& window) {
    const QWidget* modal = QApplication::activeModalWidget();
    // With no modal widget active, a visible window counts as up front. Any other active modal
    // makes it false, even if that modal belongs to a different window.
    return window.isVisible() && (!modal || modal == &window);
}

void chooseEntry(QListWidget* list, const QString& entry) {
    // Only a null string is skipped; an empty but non-null string is still searched for.
    if (entry.isNull())
        return;
    const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
    // When several rows match, the first one is chosen.
    if (!found.isEmpty())
        list->setCurrentItem(found.first());
}

namespace {

// A control's own tooltip and description, kept the first time a reason is added to them.
const char* const kOwnToolTip = "ownToolTip";
const char* const kOwnDescription = "ownDescription";

// The own text is returned unchanged when the control is allowed or the reason is empty. An empty
// own text gives just the reason; otherwise the reason goes on a new line. Example: own "Prints
// the chart" with reason "Not allowed" gives the two joined by a line break.
QString withReason(const QString& own, bool allowed, const QString& reason) {
    return allowed || reason.isEmpty() ? own : own.isEmpty() ? reason : own + u'\n' + reason;
}

// The tooltip property alone marks that both originals were saved. Because the originals are read
// back on every call, repeated calls never pile up reasons, but a tooltip set elsewhere after the
// first call is replaced.
void explain(QWidget* control, bool allowed, const QString& reason) {
    if (!control->property(kOwnToolTip).isValid()) {
        control->setProperty(kOwnToolTip, control->toolTip());
        control->setProperty(kOwnDescription, control->accessibleDescription());
    }
    control->setToolTip(withReason(control->property(kOwnToolTip).toString(), allowed, reason));
    control->setAccessibleDescription(
        withReason(control->property(kOwnDescription).toString(), allowed, reason));
}

} // namespace

void setFieldEditable(QWidget* field, bool editable, const QString& reason) {
    // A combo box is only disabled here when it is made not editable; the true case does not touch
    // its enabled state.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setReadOnly(!editable);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        text->setReadOnly(!editable);
    else if (!editable && qobject_cast<QComboBox*>(field))
        field->setEnabled(false); // its list would change it even with its text read-only
    // The palette comes from the application's palette for the widget's class, not from the
    // field's current palette. Calling this with true therefore restores the default Base, and
    // repeated calls do not compound.
    QPalette shown = QApplication::palette(field);
    if (!editable)
        shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    field->setPalette(shown);
    explain(field, editable, reason);
}

void setAllowed(QWidget* control, bool allowed, const QString& reason) {
    control->setEnabled(allowed);
    explain(control, allowed, reason);
}

void addRecordRow(QListWidget* list, const QString& text, const QVariant& record) {
    auto* item = new QListWidgetItem(text, list);
    // The item is created with the list as its parent, so the list owns it.
    item->setData(kRecordRole, record);
}

QVariant selectedRecord(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QVariant() : selected.first()->data(kRecordRole);
}

// Rows are compared by QVariant equality in order, and the first match becomes current.
void chooseRecord(QListWidget* list, const QVariant& record) {
    if (!record.isValid())
        return;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(kRecordRole) == record) {
            list->setCurrentRow(row);
            return;
        }
}

} // namespace brassmark
