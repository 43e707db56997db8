/*
 * Creates an editable combo box whose text stays as typed: NoInsert keeps Return from adding an
 * entry, and with no completer a stored name is never filled in.
 */
#include "platform/forms/Controls.h"

#include <QComboBox>
#include <QLatin1String>

namespace brassmark {

QComboBox* newTypedComboBox(const char* objectName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

} // namespace brassmark
