#pragma once

#include <QAbstractButton>

namespace brassmark {

// One cell of the page view: a flat button that shows a key picture (CellIcons) and carries
// the cell's tool tip.
class KeyCell : public QAbstractButton {
    Q_OBJECT
public:
    KeyCell(int index, QWidget* parent = nullptr);
    int index() const { return index_; }
    // The picture shown: a cell state or one of the extra pictures of CellIcons.
    int picture() const { return picture_; }
    void setPicture(int picture);
    QSize sizeHint() const override;
    // The size of a cell for a font, so that the grid around the cells can be laid out from it.
    static QSize sizeFor(const QFontMetrics& metrics);
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // An arrow key pressed on the cell; the page view moves the focus on through the grid.
    void arrowPressed(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int index_;
    int picture_;
};

} // namespace brassmark
