#pragma once

// The base of every screen and dialog: a borderless window that fills the screen, or floats over the dimmed one
// beneath it. A form has no Qt parent; whoever creates it owns it.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QSizeGrip;

class TQVForm : public QDialog
{
    Q_OBJECT

public:
    TQVForm();
    ~TQVForm() override;

    // True when the form was closed with accept().
    bool ShowModal();

    // Makes the form a rounded card in the middle of the screen. A height of 0 fits the content. Call it before
    // showing.
    void SetFloating(QSize size, bool sizeable = true);
    bool IsFloating() const { return FFloatingSize.has_value(); }
    void SetColor(const QColor& color);
    bool IsLandscape() const { return width() >= height(); }

    // Locks every input, and every check or radio button that holds data. Switching it off frees only those.
    void SetReadOnlyMode(bool on);

    void setVisible(bool visible) override;
    void done(int result) override;

    bool Fade = false;

protected:
    // Runs InitStyle, unless it has run. Showing the form does so; a constructor that needs it sooner calls this.
    void EnsureStyle();
    virtual void InitStyle() {}
    // Also called for the form's first size.
    virtual void OrientationChanged(bool /*landscape*/) {}
    // Where a floating form of this size opens within `area`.
    virtual QRect FloatingBounds(QSize size, const QRect& area) const;

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();
    void FadeTo(qreal opacity);

    QPointer<QWidget> FOwner;
    QPointer<QWidget> FScrim;
    QSizeGrip* FGrip = nullptr;
    std::optional<QSize> FFloatingSize;
    std::optional<bool> FLandscape;
    std::vector<std::function<void()>> FUnlockers;
    bool FStyled = false;
};

// The corner radius of a floating form.
inline constexpr int FloatingRadius = 20;

// Darkens a window under something that lies over it.
void PaintScrim(QPainter& painter, const QWidget& window);
// The screen that a window stands on: the nearest form beneath it that does not float, else the display.
QRect ScreenBounds(const QWidget* window);

// Commits the edit that has the focus in the widget's window. False when that brought up a dialog: the user has
// something to look at first, and the tap that asked for the commit should go no further.
bool CommitPendingEdit(const QWidget& widget);
bool IsEnter(const QKeyEvent& event);
