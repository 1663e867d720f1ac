#pragma once

// What screens are assembled from besides inputs: the tool bar, the scroll box, the side drawer and the picture.

#include "touch/QVButton.h"

#include <QPixmap>
#include <QPointer>
#include <QScrollArea>

class QBoxLayout;

// The bar at the top of a form: its caption is the title. Dragging it moves a floating form.
class TQVToolBar : public TQVPanel
{
    Q_OBJECT

public:
    explicit TQVToolBar(const QString& title = {}, TQVStyle& style = Styles::ToolBar());

    // The button before the title: back, close or menu.
    TQVButton* AddLeadingButton(const QString& name, const QString& icon);
    // Buttons after the title, in reading order.
    TQVButton* AddButton(const QString& name, const QString& icon);
    void Add(QWidget* widget);

protected:
    void Restyle() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TQVPanel* FTitle;
    QBoxLayout* FRow;
};

// A column of widgets that scrolls under the finger. It asks for the height of its content.
class TQVScrollBox : public QScrollArea
{
    Q_OBJECT

public:
    explicit TQVScrollBox(QLayout* content = nullptr, int gap = Look::Gap);

    template <typename Widget>
    Widget* Add(Widget* widget)
    {
        Append(widget);
        return widget;
    }
    // Removes the widgets that were added. One of them may be the caller.
    void Clear();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    void Append(QWidget* widget);

    QBoxLayout* FColumn;
};

// A drawer that lies over its host, on the side where reading starts. A press beside it, or Escape, closes it and goes
// no further. While it is open the keys work in it, not on what lies under it.
class TQVSplitView : public QWidget
{
    Q_OBJECT

public:
    TQVSplitView(QWidget* host, QLayout* content, int width = 350);

    TQVPanel& Drawer() const { return *FDrawer; }
    bool Opened() const { return !isHidden(); }
    void SetOpened(bool opened);
    void Toggle() { SetOpened(!Opened()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<QWidget*> DrawerFocusChain() const;

    TQVPanel* FDrawer;
    QPointer<QWidget> FFocusBefore;
};

// Shows a picture as large as fits, and its icon while it has none.
class TQVImage : public TQVPanel
{
    Q_OBJECT

public:
    TQVImage();

    void SetPicture(const QPixmap& picture) { Change(FPicture, picture); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
};
