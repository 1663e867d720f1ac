// The translucent layer that a working grid lays over its window. One control shows through a hole in it and keeps
// the mouse; the rest of the window is out of reach until the work ends.
#pragma once

#include <QCursor>
#include <QPointer>

#include <QWidget>
#include <optional>

class TQGParentFrame;

class TQGOverlayFrame : public QWidget
{
    Q_OBJECT
public:
    /// Over the client area of the form; the control is the one that stays usable.
    TQGOverlayFrame(QWidget& form, QWidget& control);
    ~TQGOverlayFrame() override;

    /// Follows the form's size and cuts the hole anew; hides while the control cannot be used.
    void UpdateShadow();
    bool IsShown() const { return FIsVisible; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRegion Holes();

    QPointer<QWidget> FForm;
    QPointer<QWidget> FCtrl;
    bool FCursorTaken = false;
    std::optional<QCursor> FOwnCursor;  // the cursor that the control had of its own
    QPointer<TQGParentFrame> QGParentFrame;
    bool FIsVisible = false;
};
